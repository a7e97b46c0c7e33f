// A member's DOS time on a reinstall, in time zones east and west of UTC:
// "Older" compares it with the existing file's time at full resolution, as
// local times; a written plain file takes it (the top end of the DOS years
// included); an impossible DOS date or time sets no time at all.
#include <gtest/gtest.h>

#include <optional>

#include "base/testing/testing.h"
#include "engine/copy/copy_run.h"
#include "engine/copy/tests/copy_test_support.h"
#include "engine/package/zip_format.h"

namespace engine {
namespace {

using testing_copy::Dos;
using testing_copy::Layout;
using testing_copy::Item;
using testing_copy::RecordingView;

constexpr base::FileTime kSecond = 10000000;

// The system's Env in a fixed time zone without daylight saving.
class ZoneEnv : public base::EnvWrapper {
 public:
  ZoneEnv(base::Env& target, int minutesEast)
      : base::EnvWrapper(target), offset_(int64_t(minutesEast) * 60 * kSecond) {}
  base::FileTime LocalToUtc(base::FileTime local) override { return local - offset_; }
  base::FileTime UtcToLocal(base::FileTime utc) override { return utc + offset_; }

 private:
  base::FileTime offset_;
};

// A DOS date and time from its fields as stored (seconds in two-second
// steps), impossible ones included.
uint32_t RawDos(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                unsigned twoSeconds) {
  return ((year - 1980) << 9 | month << 5 | day) << 16 | (hour << 11 | minute << 5 | twoSeconds);
}

// A member of the common section, and the local time of the file it finds
// (none: the file is new).
struct File {
  std::string name;
  uint32_t memberTime;
  std::optional<base::FileTime> existing;
};

// One reinstall in a folder whose descriptor says "Older".
void Reinstall(Layout& l, ZoneEnv& env, const std::vector<File>& files, bool prefetch) {
  std::vector<Item> members = {
      {"Common\\_setup.dir", "[Directory]\r\nOverride=Older\r\n"}, {"User\\u.txt", "u"}};
  for (const File& f : files) {
    members.push_back({"Common\\" + f.name, "new", f.memberTime});
    if (f.existing) {
      l.dir.Write("common\\" + f.name, "old");
      EXPECT_TRUE(env.SetModifiedTime(l.Common() + f.name, env.LocalToUtc(*f.existing)));
    }
  }
  l.WritePackage(members);
  RecordingView view;
  testing_support::RecordingLog log;
  package::PackageReader reader(env);
  TCopyRun copy(l.run, env, reader, view, log);
  copy.SetPrefetch(prefetch);
  view.run = &copy;
  copy.Prepare();
  EXPECT_TRUE(copy.Run());
}

base::FileTime ModifiedLocal(ZoneEnv& env, const std::string& path) {
  base::FileTime t = 0;
  EXPECT_TRUE(env.GetModifiedTime(path, &t)) << path;
  return env.UtcToLocal(t);
}

TEST(MemberTime, OlderComparesFullTimesAsLocalTimes) {
  const uint32_t member = Dos("2021-06-01 12:00:00");
  const base::FileTime at = base::DosDateTimeToFileTime(member);  // local
  const struct {
    const char* name;
    base::FileTime existing;  // local, from the member's time
    bool kept;
  } kCases[] = {
      {"second_later.dbf", kSecond, true},  // 12:00:01 is later than 12:00:00
      {"tick_later.dbf", 1, true},
      {"same.dbf", 0, false},
      {"second_earlier.dbf", -kSecond, false},
      {"hour_later.dbf", 3600 * kSecond, true},
      {"hour_earlier.dbf", -3600 * kSecond, false},
  };
  // East and west of UTC: a comparison of a local time with a UTC one
  // goes wrong one way or the other.
  for (int zone : {180, -300}) {
    for (bool prefetch : {false, true}) {
      SCOPED_TRACE(std::to_string(zone) + (prefetch ? " minutes, decoded ahead" : " minutes"));
      Layout l;
      ZoneEnv env(base::Env::Default(), zone);
      std::vector<File> files;
      for (const auto& c : kCases) files.push_back({c.name, member, at + c.existing});
      Reinstall(l, env, files, prefetch);
      for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(l.Read(l.Common() + c.name), c.kept ? "old" : "new");
        // A replaced file takes the member's time, read as local time.
        EXPECT_EQ(ModifiedLocal(env, l.Common() + c.name), c.kept ? at + c.existing : at);
      }
    }
  }
}

// The year field of a DOS date ends at 2107.
TEST(MemberTime, TheLastDosTimes) {
  const uint32_t last = RawDos(2107, 12, 31, 23, 59, 29);
  ASSERT_EQ(last, Dos("2107-12-31 23:59:58"));
  const base::FileTime at = base::DosDateTimeToFileTime(last);
  Layout l;
  ZoneEnv env(base::Env::Default(), 120);
  Reinstall(l, env,
                 {{"new.txt", last, std::nullopt},
                  {"later.txt", last, at + kSecond},
                  {"earlier.txt", last, at - kSecond},
                  {"early_member.txt", Dos("1980-01-01 00:00:00"), at}},
                 false);
  EXPECT_EQ(ModifiedLocal(env, l.Common() + "new.txt"), at);
  EXPECT_EQ(l.Read(l.Common() + "later.txt"), "old");
  EXPECT_EQ(l.Read(l.Common() + "earlier.txt"), "new");
  EXPECT_EQ(ModifiedLocal(env, l.Common() + "earlier.txt"), at);
  EXPECT_EQ(l.Read(l.Common() + "early_member.txt"), "old");
}

// A DOS date or time no clock shows sets no time: the file keeps the time
// of its writing. Under "Older" such a member has no time to be earlier
// than the existing file's, so it replaces it.
TEST(MemberTime, AnImpossibleDosTimeSetsNoTime) {
  const struct {
    const char* name;
    uint32_t dos;
  } kCases[] = {
      {"month0.txt", RawDos(2021, 0, 10, 12, 0, 0)},    {"month13.txt", RawDos(2021, 13, 10, 12, 0, 0)},
      {"day0.txt", RawDos(2021, 6, 0, 12, 0, 0)},       {"feb30.txt", RawDos(2021, 2, 30, 12, 0, 0)},
      {"feb29.txt", RawDos(2021, 2, 29, 12, 0, 0)},     {"apr31.txt", RawDos(2021, 4, 31, 12, 0, 0)},
      {"hour24.txt", RawDos(2021, 6, 10, 24, 0, 0)},    {"hour25.txt", RawDos(2021, 6, 10, 25, 0, 0)},
      {"minute60.txt", RawDos(2021, 6, 10, 12, 60, 0)}, {"minute61.txt", RawDos(2021, 6, 10, 12, 61, 0)},
      {"second60.txt", RawDos(2021, 6, 10, 12, 0, 30)}, {"second62.txt", RawDos(2021, 6, 10, 12, 0, 31)},
  };
  Layout l;
  ZoneEnv env(base::Env::Default(), -60);
  std::vector<File> files;
  for (const auto& c : kCases) files.push_back({c.name, c.dos, std::nullopt});
  // An existing file later than anything the member could mean.
  files.push_back({"older_rule.txt", RawDos(2021, 13, 10, 12, 0, 0),
                   base::DosDateTimeToFileTime(Dos("2100-01-01 00:00:00"))});
  const base::FileTime before = env.NowUtc() - 5 * kSecond;
  Reinstall(l, env, files, false);
  const base::FileTime after = env.NowUtc() + 5 * kSecond;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    base::FileTime t = 0;
    ASSERT_TRUE(env.GetModifiedTime(l.Common() + c.name, &t));
    EXPECT_GE(t, before);
    EXPECT_LE(t, after);
  }
  EXPECT_EQ(l.Read(l.Common() + "older_rule.txt"), "new");
  // A leap day is a day.
  EXPECT_TRUE(package::zip::IsValidDosDateTime(RawDos(2024, 2, 29, 23, 59, 29)));
  EXPECT_FALSE(package::zip::IsValidDosDateTime(RawDos(2100, 2, 29, 12, 0, 0)));
}

}  // namespace
}  // namespace engine
