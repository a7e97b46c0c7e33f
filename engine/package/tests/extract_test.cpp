// Extraction: the "..\" and destination rules, notifications, the before-
// extract callback, names that would leave the destination, damaged member
// data, I/O failures, progress and abort, re-entrancy and the directory
// cache; and a round trip through mkdist.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/strings.h"
#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "engine/package/member_io.h"
#include "engine/package/package_reader.h"
#include "engine/package/tests/package_test_support.h"
#include "engine/package/zip_format.h"
#include "tools/mkdist/mkdist.h"

namespace package {
namespace {

using testing::ElementsAre;
using testing_package::BuildPackage;
using testing_package::Codes;
using testing_package::FakeHost;
using testing_package::Item;
using testing_package::LayoutOf;
using testing_package::Note;
using testing_package::Put16At;
using testing_package::Put32At;
using testing_package::Recorder;
using testing_support::FaultEnv;
using testing_support::TempDir;
using Notes = std::vector<Note>;

base::Env& Env() { return base::Env::Default(); }

std::string Text(size_t n, char seed) {
  std::string s;
  for (size_t i = 0; s.size() < n; ++i) s += "line " + std::to_string(i) + " " + seed + "\r\n";
  s.resize(n);
  return s;
}

const std::vector<Item> kItems = {
    {"Common\\Bin\\a.exe", Text(3000, 'a')},
    {"Common\\Bin\\Sub\\b.dll", Text(100, 'b')},
    {"Common\\Profiles\\", ""},
    {"User\\c.txt", "user"},
};

class ExtractTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_.Write("_setup.dat", BuildPackage(kItems)); }
  std::string Package() const { return dir_ / "_setup.dat"; }
  int32_t Extract(const std::string& dest, const std::string& spec, Notes* notes = nullptr,
                  const BeforeExtractCallback& before = nullptr, ExtractHost* host = nullptr) {
    return reader_.ExtractMember(Package(), dest, spec, notes ? Recorder(notes) : nullptr, before, host);
  }

  TempDir dir_;
  PackageReader reader_{base::Env::Default()};
};

TEST_F(ExtractTest, DotDotSpecDropsTheFirstFolderLevel) {
  Notes notes;
  EXPECT_EQ(Extract(dir_ / "F", "..\\Common\\Bin\\a.exe", &notes), 1);
  EXPECT_EQ(dir_.Read("F\\Bin\\a.exe"), kItems[0].data);
  EXPECT_EQ(Codes(notes), (std::vector<int32_t>{kNotifyPackageTotals, kNotifyMemberBegin,
                                                kNotifyMemberDone, kNotifySummary}));
  // Totals of the whole package first, then the destination path, and the
  // totals of what matched last.
  EXPECT_EQ(notes[0].name, Package());
  EXPECT_EQ(notes[0].size, 3000u + 100 + 4);
  EXPECT_EQ(notes[0].entryCode, kNotifyPackageTotals);
  EXPECT_EQ(notes[1].name, dir_ / "F\\Bin\\a.exe");
  EXPECT_EQ(notes[1].size, 3000u);
  EXPECT_EQ(notes[1].attributes, 0x20u);
  EXPECT_EQ(notes[2].entryCode, kNotifyMemberDone);
  EXPECT_EQ(notes[3].name, Package());
  EXPECT_EQ(notes[3].size, 3000u);
  EXPECT_EQ(notes[3].dateTime, 0xFFFFFFFFu);
}

TEST_F(ExtractTest, FullPathsWildcardsAndFolders) {
  // Destination with its trailing backslash, spec without "..\": full member
  // paths; folders are made level by level; a folder member writes nothing.
  EXPECT_EQ(Extract(dir_ / "out\\deep\\", "Common\\*.*"), 3);
  EXPECT_EQ(dir_.Read("out\\deep\\Common\\Bin\\Sub\\b.dll"), kItems[1].data);
  EXPECT_TRUE(Env().DirectoryExists(dir_ / "out\\deep\\Common\\Profiles"));
  EXPECT_FALSE(Env().FileExists(dir_ / "out\\deep\\User\\c.txt"));
  // No member matches: nothing done, the count is 0.
  Notes notes;
  EXPECT_EQ(Extract(dir_ / "out", "nothing.*", &notes), 0);
  EXPECT_EQ(Codes(notes), (std::vector<int32_t>{kNotifyPackageTotals, kNotifySummary}));
  // A member without a folder keeps its name under "..\".
  dir_.Write("flat.dat", BuildPackage({{"readme.txt", "r"}}));
  EXPECT_EQ(reader_.ExtractMember(dir_ / "flat.dat", dir_ / "flat", "..\\readme.txt", nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(dir_.Read("flat\\readme.txt"), "r");
}

TEST(ExtractLarge, MembersLargerThanEveryBufferComeOutWhole) {
  // Larger than the reader's read block and its output buffers: stored
  // noise, deflated text, and a stored member after a deflated one.
  std::string noise(700000, '\0');
  uint32_t x = 5;
  for (char& ch : noise) ch = char((x = x * 1664525 + 1013904223) >> 24);
  const std::vector<Item> items = {{"noise.bin", noise}, {"text.txt", Text(3000000, 't')}, {"again.bin", noise}};
  TempDir dir;
  dir.Write("_setup.dat", BuildPackage(items));
  PackageReader reader(base::Env::Default());
  EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "out", "*.*", nullptr, nullptr, nullptr), 3);
  for (const Item& it : items) EXPECT_TRUE(dir.Read("out\\" + it.name) == it.data) << it.name;
}

TEST_F(ExtractTest, BeforeExtractKeepsExistingFiles) {
  dir_.Write("F\\Bin\\a.exe", "existing");
  int asked = 0;
  std::string askedAbout;
  auto keep = [&](ZipEntryInfo& e) {
    ++asked;
    askedAbout = e.Name;
    return false;
  };
  Notes notes;
  // Skipped, yet counted and reported done, with method 9.
  EXPECT_EQ(Extract(dir_ / "F", "..\\Common\\Bin\\a.exe", &notes, keep), 1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(askedAbout, dir_ / "F\\Bin\\a.exe");
  EXPECT_EQ(dir_.Read("F\\Bin\\a.exe"), "existing");
  EXPECT_EQ(Codes(notes), (std::vector<int32_t>{kNotifyPackageTotals, kNotifyMemberBegin,
                                                kNotifyMemberSkipped, kNotifyMemberDone, kNotifySummary}));
  EXPECT_EQ(notes[2].method, kMethodSkipped);
  EXPECT_EQ(notes[3].method, kMethodSkipped);
  // Not asked when the file does not exist; asked and obeyed when it does.
  EXPECT_EQ(Extract(dir_ / "F", "..\\User\\c.txt", nullptr, keep), 1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(dir_.Read("F\\c.txt"), "user");
  EXPECT_EQ(Extract(dir_ / "F", "..\\Common\\Bin\\a.exe", nullptr, [](ZipEntryInfo&) { return true; }), 1);
  EXPECT_EQ(dir_.Read("F\\Bin\\a.exe"), kItems[0].data);
}

// Names that would leave the destination (or name a DOS device) are refused
// like a write error; nothing is created outside it, and the before-extract callback (which may
// delete files) is never asked about them.
TEST(ExtractEscape, NamesLeavingTheDestinationAreRefused) {
  const std::vector<std::string> kNames = {
      "..\\evil.txt",       "Common\\..\\..\\evil.txt", "\\evil.txt",      "\\\\server\\share\\evil.txt",
      "C:\\evil.txt",       "C:evil.txt",               "a\\..\\..\\evil", ".. \\evil.txt",
      "...\\evil.txt",      "a\\\\evil.txt",            "a\\.. .\\x",      std::string("a\0b", 3),
      "evil.txt:stream",    "Common\\..",             "Common\\CON",    "aux.txt",
      "Bin\\com1.log\\x",   "nul ",
  };
  for (const std::string& name : kNames) {
    SCOPED_TRACE(name);
    TempDir dir;
    dir.Write("_setup.dat", BuildPackage({{name, "evil"}, {"Common\\after.txt", "after"}}));
    Notes notes;
    bool asked = false;
    PackageReader reader(base::Env::Default());
    dir.Write("inside\\keep.txt", "k");
    const int32_t n = reader.ExtractMember(dir / "_setup.dat", dir / "inside\\dest", "*.*", Recorder(&notes),
                                           [&](ZipEntryInfo&) { return asked = true; }, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(asked);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[2].code, kWriteError);
    EXPECT_EQ(notes[2].entryCode, kNotifyMemberFailed);
    // The loop ended there; the folder around the destination is untouched.
    std::vector<base::DirEntry> top, inside;
    Env().ListDir(dir.Path(), &top);
    Env().ListDir(dir / "inside", &inside);
    EXPECT_EQ(top.size(), 2u);     // _setup.dat, inside
    EXPECT_EQ(inside.size(), 1u);  // keep.txt
  }
}

// Names are converted as the system's OemToCharBuffA does: the OEM box
// drawing characters and the like become their best-fit look-alikes, never
// '?' (which no file name may hold).
TEST(ExtractNames, OemCharactersWithoutAnAnsiCounterpartGetTheirBestFit) {
  TempDir dir;
  const std::string oem = "User\\\xC9\xCD\xBB \xB3\xFE\xF9\xFB \xC0\xC4\xD9.txt";
  dir.Write("_setup.dat", testing_package::AssemblePackage(
                              {{oem, zip::kMethodStored, "box", 3, testing_package::Crc("box")}}));
  PackageReader reader(base::Env::Default());
  std::vector<std::string> names;
  reader.EnumerateMembers(dir / "_setup.dat", "*.*", [&](int32_t code, const ZipEntryInfo& e) {
    if (code == 0) names.push_back(e.Name);
  });
  const std::string ansi = "User\\\xE3=\xAC \xA6\xA6\x95v L--.txt";
  EXPECT_THAT(names, ElementsAre(ansi));
  EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "out", "*.*", nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(dir.Read("out\\" + ansi), "box");
}

TEST(ExtractEscape, DotDotSpecCannotBeUsedToClimb) {
  // "..\" drops the first folder level of the member, never more.
  TempDir dir;
  dir.Write("_setup.dat", BuildPackage({{"Common\\..\\x.txt", "x"}}));
  PackageReader reader(base::Env::Default());
  Notes notes;
  EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "d", "..\\Common\\..\\x.txt", Recorder(&notes),
                                 nullptr, nullptr),
            0);
  EXPECT_EQ(notes[2].code, kWriteError);
  EXPECT_FALSE(Env().FileExists(dir / "x.txt"));
}

// Damaged member data, with the code and the notification each must give;
// no file with wrong content stays behind.
// The package with an extra field of `n` bytes (an unknown tag) in the
// local header of member `member`; every offset after it moves on.
std::string WithLocalExtra(std::string zip, size_t member, uint16_t n) {
  const auto l = LayoutOf(zip);
  const size_t h = l.local[member];
  const uint16_t nameLength = uint16_t(uint8_t(zip[h + zip::local::kNameLength]) |
                                       uint8_t(zip[h + zip::local::kNameLength + 1]) << 8);
  std::string extra(n, '\x5A');
  extra[0] = '\xFE', extra[1] = '\xCA', extra[2] = char((n - 4) & 0xFF), extra[3] = char((n - 4) >> 8);
  Put16At(&zip, h + zip::local::kExtraLength, n);
  zip.insert(h + zip::local::kSize + nameLength, extra);
  for (size_t j = 0; j < l.central.size(); ++j) {
    const size_t c = l.central[j] + n;
    const uint32_t offset = testing_package::Get32At(zip, c + zip::central::kLocalHeaderOffset);
    if (offset > h) Put32At(&zip, c + zip::central::kLocalHeaderOffset, offset + n);
  }
  const size_t e = l.endRecord + n;
  Put32At(&zip, e + zip::end::kDirectoryOffset,
          testing_package::Get32At(zip, e + zip::end::kDirectoryOffset) + n);
  return zip;
}

TEST(ExtractExtra, LocalExtraFieldsOfAnyLengthBeforeTheData) {
  // A member decoded whole is read with its header in one go, with room
  // for a short extra field; a longer one reads on.
  const std::vector<Item> items = {{"a.txt", Text(30000, 'a')}, {"b.txt", Text(20000, 'b')}};
  for (const uint16_t n : {uint16_t{8}, uint16_t{60}, uint16_t{64}, uint16_t{65}, uint16_t{4000}}) {
    SCOPED_TRACE(n);
    TempDir dir;
    dir.Write("_setup.dat", WithLocalExtra(WithLocalExtra(BuildPackage(items), 0, n), 1, n));
    PackageReader reader(Env());
    ASSERT_EQ(reader.TestMembers(dir / "_setup.dat", "*.*", [](int32_t, const ZipEntryInfo&) {}), 0);
    EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "out", "*.*", nullptr, nullptr, nullptr), 2);
    for (const Item& it : items) EXPECT_TRUE(dir.Read("out\\" + it.name) == it.data) << it.name;
  }
}

TEST(ExtractFolders, AFolderGoneBetweenCallsIsMadeAgain) {
  // One reader, one call per member as the copy run makes them; the
  // member's folder is removed between the calls.
  struct NoKeeping : TargetKeeper {
    bool BeforeWrite(const std::string&, bool) override { return true; }
    void WriteFailed(const std::string&) override {}
  } keeper;
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "through a keeper" : "beside the target");
    TempDir dir;
    dir.Write("_setup.dat", BuildPackage({{"Sub\\a.txt", "a"}, {"Sub\\b.txt", "b"}}));
    PackageReader reader(Env());
    if (kept) reader.SetTargetKeeper(&keeper);
    ASSERT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "out", "Sub\\a.txt", nullptr, nullptr, nullptr), 1);
    base::DeleteFolderTree(Env(), dir / "out\\Sub");
    ASSERT_FALSE(Env().DirectoryExists(dir / "out\\Sub"));
    EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "out", "Sub\\b.txt", nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(dir.Read("out\\Sub\\b.txt"), "b");
  }
}

TEST(ExtractDamage, DamagedMembersGiveTheirCodes) {
  // A member decoded whole in memory and one streamed through the buffers
  // give the same codes.
  for (const size_t secondSize : {size_t{20000}, size_t{kWholeMemberLimit} + 5000}) {
    SCOPED_TRACE(secondSize);
    const std::vector<Item> items = {{"first.txt", Text(500, 'f')}, {"second.txt", Text(secondSize, 's')}};
    const std::string good = BuildPackage(items);
    const auto l = LayoutOf(good);
    const size_t c = l.central[1], h = l.local[1];
    struct Case {
      const char* what;
      std::function<void(std::string*)> damage;
      int32_t code;  // the member's result
    };
    const Case cases[] = {
        {"CRC differs", [&](std::string* z) { Put32At(z, c + zip::central::kCrc, 0x12345678); }, kCrcError},
        {"size claims less",
         [&](std::string* z) { Put32At(z, c + zip::central::kSize32, uint32_t(secondSize - 1)); }, kCrcError},
        {"size claims more", [&](std::string* z) { Put32At(z, c + zip::central::kSize32, 4000000000u); }, kCrcError},
        {"packed size past the end",
         [&](std::string* z) { Put32At(z, c + zip::central::kPackedSize, 0x7FFFFFFF); }, kDamagedArchive},
        {"packed size too small",
         [&](std::string* z) { Put32At(z, c + zip::central::kPackedSize, 10); }, kDamagedArchive},
        {"deflate data broken", [&](std::string* z) { (*z)[l.data[1]] = char(0xFF); (*z)[l.data[1] + 1] = char(0xFF); },
         kDamagedArchive},
        {"local signature broken", [&](std::string* z) { (*z)[h] = 'X'; }, kDamagedHeader},
        {"local header past the end",
         [&](std::string* z) { Put32At(z, c + zip::central::kLocalHeaderOffset, 0x7FFFFFF0); }, kDamagedHeader},
        {"local name length past the end",
         [&](std::string* z) { Put16At(z, h + zip::local::kNameLength, 0xFFFF); }, kDamagedArchive},
        {"method 12", [&](std::string* z) { Put16At(z, c + zip::central::kMethod, 12); }, kUnsupportedMethod},
        {"method 2 (reduced)", [&](std::string* z) { Put16At(z, c + zip::central::kMethod, 2); }, kUnsupportedMethod},
        {"encrypted", [&](std::string* z) { Put16At(z, c + zip::central::kFlags, 1); }, kEncrypted},
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      TempDir dir;
      std::string zip = good;
      k.damage(&zip);
      dir.Write("_setup.dat", zip);
      dir.Write("out\\second.txt", "old");
      PackageReader reader(base::Env::Default());
      Notes notes;
      const int32_t n = reader.ExtractMember(dir / "_setup.dat", dir / "out", "*.*", Recorder(&notes), nullptr, nullptr);
      EXPECT_EQ(dir.Read("out\\first.txt"), items[0].data);
      const bool fatal = k.code == kDamagedArchive || k.code == kDamagedHeader;
      if (fatal) {
        // The package is given up at once: no summary, -100.
        EXPECT_EQ(n, kFatal);
        EXPECT_EQ(Codes(notes), (std::vector<int32_t>{kNotifyPackageTotals, kNotifyMemberBegin, kNotifyMemberDone,
                                                      kNotifyMemberBegin, kFatal}));
        EXPECT_EQ(notes.back().entryCode, k.code);
      } else {
        EXPECT_EQ(n, 1);
        EXPECT_EQ(Codes(notes), (std::vector<int32_t>{kNotifyPackageTotals, kNotifyMemberBegin, kNotifyMemberDone,
                                                      kNotifyMemberBegin, k.code, kNotifySummary}));
        EXPECT_EQ(notes[4].entryCode, kNotifyMemberFailed);
      }
      // The file the member was to replace stays as it was, and nothing
      // partial or temporary is left beside it.
      EXPECT_EQ(dir.Read("out\\second.txt"), "old");
      std::vector<base::DirEntry> left;
      Env().ListDir(dir / "out", &left);
      EXPECT_EQ(left.size(), 2u);
    }
  }
}

TEST(ExtractIo, WriteAndReadFailures) {
  TempDir dir;
  const std::string big = Text(200000, 'w');
  dir.Write("_setup.dat", BuildPackage({{"a\\big.txt", big}}));
  {
    // The destination folder cannot be made: a file is in the way.
    dir.Write("blocked\\a", "file");
    PackageReader reader(base::Env::Default());
    Notes notes;
    EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "blocked", "*.*", Recorder(&notes), nullptr, nullptr), 0);
    EXPECT_EQ(notes[2].code, kWriteError);
  }
  {
    // The disk fills up halfway: a write error, and the partial file goes.
    FaultEnv env(Env());
    env.DiskFull(100000);
    PackageReader reader(env);
    Notes notes;
    EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "full", "*.*", Recorder(&notes), nullptr, nullptr), 0);
    EXPECT_EQ(notes[2].code, kWriteError);
    EXPECT_FALSE(Env().FileExists(dir / "full\\a\\big.txt"));
  }
  {
    // Replacing a file: a full disk halfway, or a replacement the system
    // refuses, leaves the old file as it was and no new one beside it.
    for (const bool refuseMove : {false, true}) {
      SCOPED_TRACE(refuseMove ? "move refused" : "disk full");
      dir.Write("over\\a\\big.txt", "old content");
      FaultEnv env(Env());
      if (refuseMove) {
        env.Fail(testing_support::Op::kRename);
      } else {
        env.DiskFull(100000);
      }
      PackageReader reader(env);
      Notes notes;
      EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "over", "*.*", Recorder(&notes), nullptr, nullptr), 0);
      EXPECT_EQ(notes[2].code, kWriteError);
      EXPECT_EQ(dir.Read("over\\a\\big.txt"), "old content");
      std::vector<base::DirEntry> left;
      Env().ListDir(dir / "over\\a", &left);
      EXPECT_EQ(left.size(), 1u);
    }
    // Without a failure the new content takes the old file's place.
    PackageReader reader(Env());
    EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "over", "*.*", nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(dir.Read("over\\a\\big.txt"), big);
    std::vector<base::DirEntry> left;
    Env().ListDir(dir / "over\\a", &left);
    EXPECT_EQ(left.size(), 1u);
  }
  {
    // The package cannot be read while decoding: fatal, code -3.
    FaultEnv env(Env());
    PackageReader reader(env);
    int64_t packed = 0;
    reader.PackageTotals(dir / "_setup.dat", &packed);  // caches the directory
    env.ReadsFailAfter(2000);
    Notes notes;
    EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "unread", "*.*", Recorder(&notes), nullptr, nullptr),
              kFatal);
    EXPECT_EQ(notes.back().code, kFatal);
    EXPECT_EQ(notes.back().entryCode, kReadError);
    EXPECT_FALSE(Env().FileExists(dir / "unread\\a\\big.txt"));
  }
}

// A process killed while it writes a member must never leave part of it
// under the member's name: a later run would take it for an installed file
// and keep it where a descriptor says "Older" or "Never". While a member is
// decoded only a scratch file of its own lies beside the target (a new
// file, "<name>.~st" and eight hex digits); files that are there, whatever
// their names, are never replaced or removed: the package's own
// "big.txt.~0", a user's "big.txt.~1".
TEST(ExtractInterrupted, OnlyCompleteMembersLieUnderTheirNames) {
  TempDir dir;
  const std::string big = Text(300000, 'k');
  dir.Write("_setup.dat", BuildPackage({{"a\\big.txt", big}, {"a\\big.txt.~0", "a member"}}));
  dir.Write("out\\a\\big.txt.~1", "the user's");
  const std::string target = dir / "out\\a\\big.txt";
  int whileWritten = 0;
  bool targetSeen = false;
  FakeHost host;
  host.onDispatch = [&] {
    std::vector<base::DirEntry> entries;
    Env().ListDir(dir / "out\\a", &entries);
    for (const base::DirEntry& e : entries) {
      if (e.name.size() != 19 || e.name.compare(0, 11, "big.txt.~st") != 0) continue;
      ++whileWritten;
      if (Env().FileExists(target)) targetSeen = true;
    }
  };
  PackageReader reader(Env());
  EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "out", "*.*", nullptr, nullptr, &host), 2);
  EXPECT_GT(whileWritten, 0);
  EXPECT_FALSE(targetSeen);
  EXPECT_EQ(dir.Read("out\\a\\big.txt"), big);
  EXPECT_EQ(dir.Read("out\\a\\big.txt.~0"), "a member");
  EXPECT_EQ(dir.Read("out\\a\\big.txt.~1"), "the user's");
  std::vector<base::DirEntry> left;
  Env().ListDir(dir / "out\\a", &left);
  EXPECT_EQ(left.size(), 3u);
}

// The time rule: files written for the members it names take that time
// (set before they are closed); the others keep the time of their writing,
// and a time the system refuses changes nothing else.
TEST(ExtractTimes, TheRuleStampsTheFilesItNames) {
  TempDir dir;
  dir.Write("_setup.dat", BuildPackage({{"a.txt", "a"}, {"b.txt", "b"}}));
  const base::FileTime stamp = base::DosDateTimeToFileTime(0x50210000);  // 2020-01-01 00:00:00
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "set");
    FaultEnv env(Env());
    if (refused) env.Fail(testing_support::Op::kSetTime);
    PackageReader reader(env);
    reader.SetFileTimeRule([&](const ZipEntryInfo& e) -> std::optional<base::FileTime> {
      if (base::ExtractFileName(e.Name) == "a.txt") return stamp;
      return std::nullopt;
    });
    const std::string out = dir / (refused ? "refused" : "set");
    ASSERT_EQ(reader.ExtractMember(dir / "_setup.dat", out, "*.*", nullptr, nullptr, nullptr), 2);
    base::FileTime a = 0, b = 0;
    Env().GetModifiedTime(out + "\\a.txt", &a);
    Env().GetModifiedTime(out + "\\b.txt", &b);
    EXPECT_EQ(a == stamp, !refused);
    EXPECT_NE(b, stamp);
    EXPECT_EQ(dir.Read((refused ? "refused" : "set") + std::string("\\a.txt")), "a");
  }
}

TEST(ExtractProgress, PercentOfPackedBytesThenHundred) {
  TempDir dir;
  // Incompressible, so the packed size is well above 4096 * 10.
  std::string noise(60000, '\0');
  uint32_t x = 1;
  for (char& ch : noise) ch = char((x = x * 1664525 + 1013904223) >> 24);
  dir.Write("_setup.dat", BuildPackage({{"a.bin", noise}, {"b.txt", "tiny"}}));
  PackageReader reader(base::Env::Default());
  FakeHost host;
  EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "out", "*.*", nullptr, nullptr, &host), 2);
  // a.bin: 60000 stored bytes in 4096-byte refills, percent rounded down
  // (4096 * 100 / 60000 = 6.8 ...), 100 at the 15th; then the final 100.
  // b.txt: 100 at its only refill, and the final 100.
  EXPECT_EQ(host.progress,
            (std::vector<int>{6, 13, 20, 27, 34, 40, 47, 54, 61, 68, 75, 81, 88, 95, 100, 100, 100, 100}));
  // Messages: before each member and at every refill.
  EXPECT_EQ(host.dispatches, 2 + 15 + 1);
}

TEST(ExtractProgress, AMemberDecodedWholeReportsEveryRefill) {
  // Deflated text small enough to be decoded in memory in one go: its
  // progress and messages are those of 4096-byte refills all the same.
  TempDir dir;
  const std::string text = Text(400000, 'w');
  const std::string zip = BuildPackage({{"w.txt", text}});
  dir.Write("_setup.dat", zip);
  const uint32_t packed = testing_package::Get32At(zip, LayoutOf(zip).central[0] + zip::central::kPackedSize);
  ASSERT_GT(packed, 4096u * 3);
  ASSERT_LT(packed, kWholeMemberLimit);
  std::vector<int> want;
  for (uint64_t consumed = 0; consumed < packed;) {
    consumed = std::min<uint64_t>(packed, consumed + 4096);
    const int percent = static_cast<int>(consumed * 100 / packed);
    if (want.empty() || want.back() != percent) want.push_back(percent);
  }
  want.push_back(100);
  PackageReader reader(base::Env::Default());
  FakeHost host;
  EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "out", "*.*", nullptr, nullptr, &host), 1);
  EXPECT_EQ(host.progress, want);
  EXPECT_EQ(host.dispatches, 1 + static_cast<int>((packed + 4095) / 4096));
  EXPECT_TRUE(dir.Read("out\\w.txt") == text);
}

TEST(ExtractProgress, AbortByTheWindowOrTheKey) {
  TempDir dir;
  dir.Write("_setup.dat", BuildPackage({{"a.txt", Text(400000, 'a')}, {"b.txt", "b"}}));
  for (bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "key" : "window");
    PackageReader reader(base::Env::Default());
    FakeHost host;
    if (byKey) {
      host.keyHeld = true;
    } else {
      host.refuseCall = 1;  // the window answers 0xFFFF to the second value
    }
    Notes notes;
    const int32_t n = reader.ExtractMember(dir / "_setup.dat", dir / "out", "*.*", Recorder(&notes), nullptr, &host);
    EXPECT_EQ(n, kFatal);
    EXPECT_EQ(notes.back().code, kFatal);
    EXPECT_EQ(notes.back().entryCode, kAborted);
    EXPECT_FALSE(Env().FileExists(dir / "out\\a.txt"));
    EXPECT_FALSE(Env().FileExists(dir / "out\\b.txt"));
  }
}

TEST(ExtractReentry, ASecondExtractionWhileOneRunsIsRefused) {
  TempDir dir;
  dir.Write("_setup.dat", BuildPackage({{"a.txt", Text(50000, 'a')}, {"b.txt", "b"}}));
  FaultEnv env(Env());
  PackageReader reader(env);
  FakeHost host;
  std::vector<int32_t> nested;
  host.onDispatch = [&] {
    if (nested.size() < 2) {
      nested.push_back(reader.ExtractMember(dir / "_setup.dat", dir / "nested", "b.txt", nullptr, nullptr, nullptr));
    }
  };
  EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "out", "*.*", nullptr, nullptr, &host), 2);
  EXPECT_THAT(nested, ElementsAre(kBusy, kBusy));
  // Once the first has ended, the reader is free again.
  EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "after", "b.txt", nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(dir.Read("after\\b.txt"), "b");
}

TEST(ExtractReentry, AnExtractionSilentForThirtySecondsIsTakenForDead) {
  TempDir dir;
  dir.Write("_setup.dat", BuildPackage({{"a.txt", "a"}, {"b.txt", "b"}}));
  FaultEnv env(Env());
  PackageReader reader(env);
  std::vector<int32_t> nested;
  auto notify = [&](int32_t code, ZipEntryInfo&) {
    if (code != kNotifyMemberBegin) return;
    // A callback that runs long without dispatching (a modal box of its
    // own, say) and lets another extraction in.
    env.clockOffsetMs += nested.empty() ? kDeadExtractionMs - 1000 : kDeadExtractionMs + 1;
    nested.push_back(reader.ExtractMember(dir / "_setup.dat", dir / "nested", "b.txt", nullptr, nullptr, nullptr));
  };
  EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "out", "*.*", notify, nullptr, nullptr), 2);
  EXPECT_THAT(nested, ElementsAre(kBusy, 1));
  EXPECT_EQ(dir.Read("out\\b.txt"), "b");
  EXPECT_EQ(dir.Read("nested\\b.txt"), "b");
}

TEST(ExtractCache, OneCallPerMemberDoesNotReadTheDirectoryAgain) {
  TempDir dir;
  std::vector<Item> items;
  for (int i = 0; i < 300; ++i) items.push_back({"Common\\f" + std::to_string(i) + ".txt", "x"});
  const std::string zip = BuildPackage(items);
  dir.Write("_setup.dat", zip);
  FaultEnv env(Env());
  PackageReader reader(env);
  ASSERT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "out", "..\\Common\\f0.txt", nullptr, nullptr, nullptr), 1);
  const uint64_t first = env.bytesRead;
  EXPECT_GT(first, zip.size() - LayoutOf(zip).directory);
  env.bytesRead = 0;
  ASSERT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "out", "..\\Common\\f299.txt", nullptr, nullptr, nullptr), 1);
  EXPECT_LT(env.bytesRead, 200u);  // end record, local header, data
  EXPECT_EQ(env.Count(testing_support::Op::kOpenRead), 1);  // the package stays open

  // A reader given this one's directory (another thread's) opens the
  // package with a file of its own and does not read the directory either.
  FaultEnv otherEnv(Env());
  PackageReader other(otherEnv);
  other.ShareDirectoryOf(reader);
  ASSERT_EQ(other.ExtractMember(dir / "_setup.dat", dir / "other", "..\\Common\\f150.txt", nullptr, nullptr, nullptr), 1);
  EXPECT_LT(otherEnv.bytesRead, 200u);
  EXPECT_EQ(otherEnv.Count(testing_support::Op::kOpenRead), 1);
  EXPECT_EQ(dir.Read("other\\f150.txt"), "x");

  // A package replaced under the same name is read afresh, by both.
  dir.Write("_setup.dat", BuildPackage({{"Common\\f0.txt", "new content"}}));
  ASSERT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "out", "..\\Common\\f0.txt", nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(dir.Read("out\\f0.txt"), "new content");
  EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "out", "..\\Common\\f299.txt", nullptr, nullptr, nullptr), 0);
  PackageReader late(Env());
  late.ShareDirectoryOf(other);  // the old package's directory
  EXPECT_EQ(late.ExtractMember(dir / "_setup.dat", dir / "late", "..\\Common\\f299.txt", nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(late.ExtractMember(dir / "_setup.dat", dir / "late", "..\\Common\\f0.txt", nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(dir.Read("late\\f0.txt"), "new content");
}

// A distribution built by mkdist comes back out of the reader as it went in:
// Cyrillic names (code page 866 in the package), empty folders, contents,
// the descriptors, the copy run's "..\" extraction of each section.
TEST(ExtractMkdist, RoundTripThroughTheDistributionBuilder) {
  TempDir dir;
  const std::string cyr = "\xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0";  // "Программа"
  const std::vector<Item> files = {
      {"Common\\Bin\\" + cyr + ".exe", Text(70000, 'p')},
      {"Common\\Bin\\_setup.dir", "[Directory]\r\nOverride=Never\r\n"},
      {"Common\\Profiles\\Profiles.ini", "[Profiles]\r\n"},
      {"User\\" + cyr + "\\notes.txt", "notes"},
      {"User\\zero.txt", ""},
  };
  for (const Item& f : files) dir.Write("src\\" + f.name, f.data);
  Env().CreateDir(dir / "src\\User\\Empty");
  dir.Write("setup.ini",
            "[Common]\r\nProgram=P\r\nVersion=1\r\nDefaultFolder=D\r\nProgramFolder=F\r\n"
            "[Params]\r\nCommandLine=Bin\\p.exe\r\n");
  mkdist::Options o;
  o.source = dir / "src";
  o.description = dir / "setup.ini";
  o.output = dir / "dist";
  o.quiet = true;
  std::string errors;
  mkdist::Console console{[](std::string_view) {}, [&](std::string_view s) { errors += s; }};
  ASSERT_TRUE(mkdist::Build(o, Env(), console)) << errors;

  PackageReader reader(base::Env::Default());
  const std::string pkg = dir / "dist\\_setup.dat";
  ASSERT_TRUE(reader.IsPackage(pkg));
  std::vector<std::string> names;
  EXPECT_EQ(reader.EnumerateMembers(pkg, "*.*", [&](int32_t code, const ZipEntryInfo& e) {
              if (code == 0) names.push_back(e.Name);
            }),
            6);
  EXPECT_THAT(names, ElementsAre("Common\\Bin\\_setup.dir", "Common\\Bin\\" + cyr + ".exe",
                                 "Common\\Profiles\\Profiles.ini", "User\\zero.txt", "User\\Empty\\",
                                 "User\\" + cyr + "\\notes.txt"));
  // As the copy run does it: one call per member into its section folder.
  for (const std::string& name : names) {
    const std::string target = name.rfind("Common\\", 0) == 0 ? dir / "common" : dir / "user";
    EXPECT_EQ(reader.ExtractMember(pkg, target, "..\\" + name, nullptr, nullptr, nullptr), 1) << name;
  }
  for (const Item& f : files) {
    const bool common = f.name.rfind("Common\\", 0) == 0;
    const std::string rel = f.name.substr(f.name.find('\\') + 1);
    EXPECT_EQ(dir.Read((common ? "common\\" : "user\\") + rel), f.data) << f.name;
  }
  EXPECT_TRUE(Env().DirectoryExists(dir / "user\\Empty"));
  // Every member checks out.
  EXPECT_EQ(reader.TestMembers(pkg, "*.*", [](int32_t, const ZipEntryInfo&) {}), 0);
}

}  // namespace
}  // namespace package
