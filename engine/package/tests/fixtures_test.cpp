// Packages made by other writers: the archives of tests/fixtures (old PKZIP
// methods and negative cases, see its README) and the cases Python's zipfile
// wrote into tests/data (make_python_cases.py).
#include <gtest/gtest.h>

#include "base/testing/testing.h"
#include "engine/package/package_reader.h"
#include "engine/package/tests/package_test_support.h"

namespace package {
namespace {

using testing_package::AssemblePackage;
using testing_package::CaptureEnv;
using testing_package::Codes;
using testing_package::Crc;
using testing_package::Note;
using testing_package::RawDeflate;
using testing_package::RawMember;
using testing_package::Recorder;
using testing_support::TempDir;

std::string Fixture(const std::string& name) {
  return testing_support::SourceDir() + "engine\\package\\tests\\fixtures\\" + name;
}
std::string PythonCase(const std::string& name) {
  return testing_support::SourceDir() + "engine\\package\\tests\\data\\" + name;
}

// "тест.txt": stored in code page 866 (e2 a5 e1 e2), read as Windows-1251.
const std::string kTestTxt = "\xF2\xE5\xF1\xF2.txt";

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct MemberCase {
  std::string package;
  std::string member;
  int32_t result;  // 0, or the code the member fails with
  uint32_t size;
  uint32_t crc;
};

// The members as the fixtures' README lists them. Each is extracted alone,
// and the bytes written must have the listed size and CRC-32.
const MemberCase kFixtureMembers[] = {
    {"Zip.shrink.zip", "TECT.TXT", 0, 15498, 0x9bd160fa},
    {"Zip.shrink.zip", "TEST.EXE", 0, 45056, 0xcfb109c8},  // partial clears, 12-bit codes
    {"Zip.shrink.zip", "TEST.JPG", 0, 40372, 0x088814e3},
    {"SHRUNK.ZIP", "TEST1.XML", 0, 76, 0x393a497a},
    {"SHRUNK.ZIP", "TEST2.XML", 0, 81, 0xd19abf92},
    {"Zip.implode.zip", "EXE\\TEST.EXE", 0, 45056, 0xcfb109c8},  // 4K, 2 trees
    {"Zip.implode.zip", "JPG\\TEST.JPG", 0, 40372, 0x088814e3},
    {"Zip.implode.zip", kTestTxt, 0, 15498, 0x9bd160fa},  // 8K, 3 trees
    {"imploding-4Kdict-2trees.zip", "HEADER.TXT", 0, 818, 0x3222d8c7},
    {"imploding-8Kdict-3trees.zip", "LICENSE.TXT", 0, 11560, 0x495fc599},
    {"lorem-ipsum-implode.zip", "LOREM.TXT", 0, 144060, 0xb9034f7e},  // distance 8192
    {"Zip.reduce1.zip", "TECT.TXT", 0, 15498, 0x9bd160fa},
    {"Zip.reduce1.zip", "TEST.EXE", kUnsupportedMethod, 0, 0},
    {"Zip.reduce2.zip", "TEST.JPG", kUnsupportedMethod, 0, 0},
    {"Zip.reduce3.zip", "TEST.EXE", kUnsupportedMethod, 0, 0},
    {"Zip.reduce4.zip", "TEST.JPG", kUnsupportedMethod, 0, 0},
    {"Zip.deflate.pkware.zip", "Folder\\File.txt", kEncrypted, 0, 0},
    {"bzip2-zip.zip", "lots-of-as", kUnsupportedMethod, 0, 0},
};

void ExpectMember(const std::string& package, const MemberCase& c) {
  SCOPED_TRACE(c.package + " " + c.member);
  TempDir dir;
  std::vector<Note> notes;
  PackageReader reader(base::Env::Default());
  const int32_t n = reader.ExtractMember(package, dir.Path(), c.member, Recorder(&notes), nullptr, nullptr);
  const bool written = base::Env::Default().FileExists(dir / c.member);
  if (c.result == kOk) {
    EXPECT_EQ(n, 1);
    EXPECT_EQ(Codes(notes), (std::vector<int32_t>{kNotifyPackageTotals, kNotifyMemberBegin,
                                                  kNotifyMemberDone, kNotifySummary}));
    ASSERT_TRUE(written);
    const std::string data = dir.Read(c.member);
    EXPECT_EQ(data.size(), c.size);
    EXPECT_EQ(Crc(data), c.crc);
  } else {
    // A refused member ends the loop: notified with its code, not counted.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(Codes(notes), (std::vector<int32_t>{kNotifyPackageTotals, kNotifyMemberBegin,
                                                  c.result, kNotifySummary}));
    EXPECT_EQ(notes[2].entryCode, kNotifyMemberFailed);
    EXPECT_FALSE(written);
  }
}

TEST(PackageFixtures, EveryMemberDecodesOrIsRefusedWithItsCode) {
  for (const MemberCase& c : kFixtureMembers) ExpectMember(Fixture(c.package), c);
}

TEST(PackageFixtures, AFailingMemberEndsAWholeExtraction) {
  // TECT.TXT decodes; the reduced TEST.EXE after it stops the loop, so
  // TEST.JPG is never tried.
  TempDir dir;
  std::vector<Note> notes;
  PackageReader reader(base::Env::Default());
  EXPECT_EQ(reader.ExtractMember(Fixture("Zip.reduce2.zip"), dir.Path(), "*.*", Recorder(&notes),
                                 nullptr, nullptr),
            1);
  EXPECT_EQ(Codes(notes),
            (std::vector<int32_t>{kNotifyPackageTotals, kNotifyMemberBegin, kNotifyMemberDone,
                                  kNotifyMemberBegin, kUnsupportedMethod, kNotifySummary}));
  EXPECT_TRUE(base::Env::Default().FileExists(dir / "TECT.TXT"));
  EXPECT_FALSE(base::Env::Default().FileExists(dir / "TEST.JPG"));
}

struct Listed {
  std::string name;
  uint32_t attributes;
  uint16_t method;
  uint32_t size, packed;
  uint8_t ratio;
};

// What the listing reports of packages other writers made. Sizes are the
// writers' own figures (the fixtures' README; Python's zipfile infolist()
// for tests/data); ratio = 100 - packed * 100 / size, rounded (halves to
// even).
TEST(PackageFixtures, NamesSizesAndAttributesAsWritten) {
  struct Case {
    std::string package;
    std::vector<Listed> members;
    uint32_t size, packed;  // totals
  };
  const Case cases[] = {
      // Made on Unix: no DOS attributes; "/" read as "\".
      {PythonCase("py_unix.zip"),
       {{"dir\\a.txt", 0, 8, 300, 12, 96}, {"dir\\sub\\", 0, 0, 0, 0, 0}, {"b.txt", 0, 0, 5, 5, 0}},
       305, 17},
      {Fixture("bzip2-zip.zip"), {{"lots-of-as", 0, 12, 42, 39, 7}}, 42, 39},
      // Made on MS-DOS: the attribute byte; a name flagged UTF-8 is read as
      // such; a member that grew by packing has ratio 0.
      {PythonCase("py_msdos.zip"),
       {{"RO.TXT", 0x21, 8, 110, 16, 85}, {"\xCF\xE0\xEF\xEA\xE0\\\xF4\xE0\xE9\xEB.txt", 0x20, 8, 5, 7, 0}},
       115, 23},
      {Fixture("Zip.implode.zip"),
       {{"EXE\\TEST.EXE", 0x20, 6, 45056, 19828, 56},
        {"JPG\\TEST.JPG", 0x20, 0, 40372, 40372, 0},
        {kTestTxt, 0x20, 6, 15498, 2942, 81}},
       100926, 63142},
      // 9 of 120 bytes: 7.5 % rounds to 8.
      {PythonCase("py_descriptor.zip"),
       {{"stream\\one.txt", 0x20, 8, 120, 9, 92}, {"stream\\two.txt", 0x20, 0, 3, 3, 0}}, 123, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package);
    PackageReader reader(base::Env::Default());
    std::vector<Listed> got;
    ZipEntryInfo summary{};
    EXPECT_EQ(reader.EnumerateMembers(c.package, "*.*",
                                      [&](int32_t code, const ZipEntryInfo& e) {
                                        if (code == 0) {
                                          got.push_back({e.Name, e.Attributes, e.Method, e.Size, e.PackedSize, e.Ratio});
                                        } else {
                                          summary = e;
                                        }
                                      }),
              int32_t(c.members.size()));
    ASSERT_EQ(got.size(), c.members.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(c.members[i].name);
      EXPECT_EQ(got[i].name, c.members[i].name);
      EXPECT_EQ(got[i].attributes, c.members[i].attributes);
      EXPECT_EQ(got[i].method, c.members[i].method);
      EXPECT_EQ(got[i].size, c.members[i].size);
      EXPECT_EQ(got[i].packed, c.members[i].packed);
      EXPECT_EQ(got[i].ratio, c.members[i].ratio);
    }
    EXPECT_EQ(summary.Size, c.size);
    EXPECT_EQ(summary.PackedSize, c.packed);
    int64_t packed = 0;
    EXPECT_EQ(reader.PackageTotals(c.package, &packed), c.size);
    EXPECT_EQ(packed, c.packed);
  }
}

TEST(PackageFixtures, PythonWrittenMembers) {
  const MemberCase cases[] = {
      {"py_unix.zip", "dir\\a.txt", 0, 300, Crc(Repeat("alpha ", 50))},
      {"py_unix.zip", "b.txt", 0, 5, Crc("bravo")},
      {"py_msdos.zip", "\xCF\xE0\xEF\xEA\xE0\\\xF4\xE0\xE9\xEB.txt", 0, 5, Crc("\xF2\xE5\xEA\xF1\xF2")},
      {"py_descriptor.zip", "stream\\two.txt", 0, 3, Crc("two")},  // sizes in a data descriptor
      // Local headers with ZIP64 sizes.
      {"py_zip64_local.zip", "Common\\big.txt", 0, 480, Crc(Repeat("zip64 local ", 40))},
      {"py_zip64_local.zip", "Common\\Bin\\small.dat", 0, 6, Crc("stored")},
      {"py_methods.zip", "good.txt", 0, 100, 0x4452cdec},
      {"py_methods.zip", "bzip2.txt", kUnsupportedMethod, 0, 0},
      {"py_methods.zip", "lzma.txt", kUnsupportedMethod, 0, 0},
  };
  for (const MemberCase& c : cases) ExpectMember(PythonCase(c.package), c);
}

// Members deflated by zlib itself at three levels, of sizes around the
// multiples of the reader's 64 KiB output buffer: zeros, and noise followed
// by zeros (the noise flushed as blocks of its own, as streaming writers do,
// so that the zeros get a block of their own). Where the tail compresses
// well, zlib has taken the last input byte while it still holds decoded
// output; such a member is sound and must decode. Each output is compared
// with the original bytes and zlib's CRC-32 of them.
TEST(PackageZlib, MembersEndingAroundTheOutputBufferDecode) {
  std::string noise(3 * 65536, '\0');
  uint32_t x = 7;
  for (char& ch : noise) ch = char((x = x * 1664525 + 1013904223) >> 24);
  std::vector<RawMember> members;
  std::vector<std::string> originals;
  for (int level : {1, 6, 9}) {
    for (size_t k : {1, 2, 3}) {
      for (int delta : {-1, 0, 1, 2, 10, 100, 258, 259, 1000, 4096}) {
        for (size_t noisy : {size_t(0), k * 65536 - 3000}) {
          const size_t size = k * 65536 + delta;
          std::vector<std::string> parts = {std::string(size - noisy, '\0')};
          if (noisy) parts.insert(parts.begin(), noise.substr(0, noisy));
          const std::string name = "L" + std::to_string(level) + "_" + std::to_string(k) + "x64K" +
                                   (delta < 0 ? "" : "+") + std::to_string(delta) + (noisy ? "_tail" : "_zeros");
          std::string data = noise.substr(0, noisy) + parts.back();
          members.push_back({name, 8, RawDeflate(parts, level), uint32_t(size), Crc(data)});
          originals.push_back(std::move(data));
        }
      }
    }
  }
  TempDir dir;
  dir.Write("_setup.dat", AssemblePackage(members));
  const std::string pkg = dir / "_setup.dat";
  CaptureEnv env;
  PackageReader reader(env);
  std::vector<std::string> failed;
  EXPECT_EQ(reader.TestMembers(pkg, "*.*",
                               [&](int32_t code, const ZipEntryInfo& e) {
                                 if (code != 0 && e.DateTime != 0xFFFFFFFFu) {
                                   failed.push_back(e.NameString() + ": " + DescribeCode(code));
                                 }
                               }),
            0);
  EXPECT_EQ(failed, std::vector<std::string>{});
  EXPECT_EQ(reader.ExtractMember(pkg, "X:\\out", "*.*", nullptr, nullptr, nullptr),
            int32_t(members.size()));
  for (size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE(members[i].name);
    const std::string& got = env.files["X:\\out\\" + members[i].name];
    EXPECT_EQ(got.size(), members[i].size);
    EXPECT_EQ(Crc(got), members[i].crc);
    EXPECT_TRUE(got == originals[i]);
  }
}

}  // namespace
}  // namespace package
