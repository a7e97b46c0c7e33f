// The structure check: every way a package's records can disagree or
// reach past each other, names that collide on Windows or leave their
// folder, methods the reader cannot decode; packages of other writers and
// the reader's own fixtures pass; nothing is decoded.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "engine/package/package_reader.h"
#include "engine/package/tests/package_test_support.h"
#include "engine/package/zip_format.h"

namespace package {
namespace {

using testing_package::BuildPackage;
using testing_package::Get32At;
using testing_package::Item;
using testing_package::LayoutOf;
using testing_package::Put16At;
using testing_package::Put32At;
using testing_support::TempDir;

// Text returns exactly n bytes of numbered rows tagged with seed, cutting the last row short.
// Members get distinct, compressible contents.
std::string Text(size_t n, char seed) {
  std::string s;
  for (size_t i = 0; s.size() < n; ++i) s += "row " + std::to_string(i) + " " + seed + "\r\n";
  s.resize(n);
  return s;
}

// Check writes the package to a temporary folder and returns what CheckStructure reports for it,
// including the code and the member refused.
PackageReader::StructureCheck Check(const std::string& zip) {
  TempDir dir;
  dir.Write("_setup.dat", zip);
  PackageReader reader(base::Env::Default());
  return reader.CheckStructure(dir / "_setup.dat");
}

// Byte-level damage to a good package, with the code and the member each
// must be refused with.
TEST(PackageStructure, DamagedRecordsAreFoundWithoutDecoding) {
  const std::vector<Item> items = {{"Common\\first.txt", Text(700, 'f')},
                                   {"Common\\Bin\\second.txt", Text(5000, 's')},
                                   {"User\\third.txt", Text(300, 't')}};
  const std::string good = BuildPackage(items);
  const auto l = LayoutOf(good);
  // c and h are the central and local header offsets of the second member, which most cases
  // damage.
  const size_t c = l.central[1], h = l.local[1];
  // These names are the members expected in the results, with the reader's backslash separators.
  const std::string second = "Common\\Bin\\second.txt", third = "User\\third.txt";
  // Both headers of member i at once: a member consistent in itself.
  auto both16 = [&](std::string* z, size_t i, size_t central, size_t local, uint16_t v) {
    Put16At(z, l.central[i] + central, v);
    Put16At(z, l.local[i] + local, v);
  };
  auto both32 = [&](std::string* z, size_t i, size_t central, size_t local, uint32_t v) {
    Put32At(z, l.central[i] + central, v);
    Put32At(z, l.local[i] + local, v);
  };
  struct Case {
    const char* what;
    std::function<void(std::string*)> damage;
    int32_t code;
    std::string member;
  };
  const Case cases[] = {
      {"intact", [](std::string*) {}, kOk, ""},
      {"local name differs", [&](std::string* z) { (*z)[h + zip::local::kSize + 7] = 'X'; }, kDamagedHeader, second},
      {"local name longer",
       [&](std::string* z) { Put16At(z, h + zip::local::kNameLength, uint16_t(second.size() + 1)); },
       kDamagedHeader, second},
      {"local method differs", [&](std::string* z) { Put16At(z, h + zip::local::kMethod, 0); }, kDamagedHeader, second},
      {"local CRC differs", [&](std::string* z) { Put32At(z, h + zip::local::kCrc, 1); }, kDamagedHeader, second},
      {"local packed size differs",
       [&](std::string* z) { Put32At(z, h + zip::local::kPackedSize, Get32At(*z, h + zip::local::kPackedSize) - 1); },
       kDamagedHeader, second},
      {"local size differs", [&](std::string* z) { Put32At(z, h + zip::local::kSize32, 4999); }, kDamagedHeader, second},
      {"local sizes zero without a data descriptor",
       [&](std::string* z) {
         // Zero CRC and sizes are refused when the flags do not defer them to a data descriptor.
         // The next case sets that flag and passes.
         for (size_t f : {zip::local::kCrc, zip::local::kPackedSize, zip::local::kSize32}) Put32At(z, h + f, 0);
       },
       kDamagedHeader, second},
      {"local sizes zero, left to a data descriptor",
       [&](std::string* z) {
         for (size_t f : {zip::local::kCrc, zip::local::kPackedSize, zip::local::kSize32}) Put32At(z, h + f, 0);
         Put16At(z, h + zip::local::kFlags, zip::kFlagDataDescriptor);
       },
       kOk, ""},
      {"only the local header says encrypted",
       [&](std::string* z) { Put16At(z, h + zip::local::kFlags, zip::kFlagEncrypted); }, kDamagedHeader, second},
      {"local signature broken", [&](std::string* z) { (*z)[h] = 'X'; }, kDamagedHeader, second},
      {"local header past the end",
       [&](std::string* z) { Put32At(z, c + zip::central::kLocalHeaderOffset, 0x7FFFFFF0); }, kDamagedHeader, second},
      {"local header inside the directory",
       [&](std::string* z) { Put32At(z, c + zip::central::kLocalHeaderOffset, uint32_t(l.directory)); },
       kDamagedHeader, second},
      {"local header at another member's",
       [&](std::string* z) { Put32At(z, c + zip::central::kLocalHeaderOffset, uint32_t(l.local[0])); },
       kDamagedArchive, second},
      {"data runs into the next member",
       [&](std::string* z) {
         // The packed size is set so the second member's data ends one byte into the third
         // member's local header. The refusal is reported under the third member.
         both32(z, 1, zip::central::kPackedSize, zip::local::kPackedSize,
                uint32_t(l.local[2] - l.data[1] + 1));
       },
       kDamagedArchive, third},
      {"data runs into the directory",
       [&](std::string* z) {
         // The third member's data now ends one byte inside the directory.
         both32(z, 2, zip::central::kPackedSize, zip::local::kPackedSize, uint32_t(l.directory - l.data[2] + 1));
       },
       kDamagedArchive, third},
      {"local extra field runs into the directory",
       [&](std::string* z) { Put16At(z, l.local[2] + zip::local::kExtraLength, uint16_t(l.directory - l.data[2])); },
       kDamagedArchive, third},
      {"method 12 in both headers",
       [&](std::string* z) { both16(z, 1, zip::central::kMethod, zip::local::kMethod, 12); }, kUnsupportedMethod,
       second},
      {"method 2 (reduced) in both headers",
       [&](std::string* z) { both16(z, 1, zip::central::kMethod, zip::local::kMethod, 2); }, kUnsupportedMethod,
       second},
      {"encrypted in both headers",
       [&](std::string* z) { both16(z, 1, zip::central::kFlags, zip::local::kFlags, zip::kFlagEncrypted); },
       kEncrypted, second},
      {"directory damaged",
       [&](std::string* z) { Put32At(z, l.endRecord + zip::end::kDirectoryOffset, 1); }, kDamagedArchive, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::string zip = good;
    k.damage(&zip);
    const PackageReader::StructureCheck r = Check(zip);
    EXPECT_EQ(r.code, k.code) << DescribeCode(r.code);
    EXPECT_EQ(r.member, k.member);
  }
}

// Names that would land on one file on Windows, or outside the folder
// they are written to.
TEST(PackageStructure, NamesCollidingOrLeavingTheirFolder) {
  struct Case {
    std::vector<std::string> names;
    int32_t code;
    std::string member;  // the one refused
  };
  // Each case lists names in package order. Collisions are reported under the later name. A file
  // and a folder of the same name are reported under the member inside the folder, whichever comes
  // first. Names that would leave their folder or cannot be created give kWriteError.
  const Case cases[] = {
      {{"Common\\a.txt", "User\\a.txt", "Common\\Bin\\", "Common\\Bin\\a.txt"}, kOk, ""},
      {{"Common\\a.txt", "Common\\a.txt"}, kDamagedArchive, "Common\\a.txt"},
      {{"Common\\Bin\\A.txt", "common\\bIN\\a.TXT"}, kDamagedArchive, "common\\bIN\\a.TXT"},
      // Cyrillic letters fold too ("Файл" / "ФАЙЛ").
      {{"User\\\xD4\xE0\xE9\xEB.txt", "User\\\xD4\xC0\xC9\xCB.txt"}, kDamagedArchive, "User\\\xD4\xC0\xC9\xCB.txt"},
      {{"Common\\a.txt", "Common\\a.txt. "}, kDamagedArchive, "Common\\a.txt. "},
      {{"Common\\Bin\\", "Common\\bin\\"}, kDamagedArchive, "Common\\bin\\"},
      {{"Common\\Bin", "Common\\Bin\\"}, kDamagedArchive, "Common\\Bin\\"},
      {{"Common\\Bin", "Common\\BIN\\x.dll"}, kDamagedArchive, "Common\\BIN\\x.dll"},
      {{"Common\\Bin\\x.dll", "Common\\Bin"}, kDamagedArchive, "Common\\Bin\\x.dll"},
      {{"Common\\ok.txt", "..\\evil.txt"}, kWriteError, "..\\evil.txt"},
      {{"Common\\..\\..\\evil.txt"}, kWriteError, "Common\\..\\..\\evil.txt"},
      {{"\\evil.txt"}, kWriteError, "\\evil.txt"},
      {{"C:\\evil.txt"}, kWriteError, "C:\\evil.txt"},
      {{"Common\\a\\\\b.txt"}, kWriteError, "Common\\a\\\\b.txt"},
      {{"User\\CON"}, kWriteError, "User\\CON"},
      {{"Common\\.. \\x"}, kWriteError, "Common\\.. \\x"},
      // Characters no Windows file name may hold.
      {{"Common\\ok.txt", "Common\\wh?t.txt"}, kWriteError, "Common\\wh?t.txt"},
      {{"Common\\a*.txt"}, kWriteError, "Common\\a*.txt"},
      {{"User\\<b>.txt"}, kWriteError, "User\\<b>.txt"},
      {{"User\\a|b\\"}, kWriteError, "User\\a|b\\"},
      {{"Common\\\"q\".txt"}, kWriteError, "Common\\\"q\".txt"},
      {{"Common\\tab\there.txt"}, kWriteError, "Common\\tab\there.txt"},
      {{"Common\\\x01.txt"}, kWriteError, "Common\\\x01.txt"},
      {{"Common\\Bin\x1F\\a.txt"}, kWriteError, "Common\\Bin\x1F\\a.txt"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.names.front() + " ... " + k.names.back());
    std::vector<Item> items;
    // Names ending in a backslash become empty folder entries, and all others get four bytes of
    // data.
    for (const std::string& n : k.names) items.push_back({n, n.back() == '\\' ? "" : "data"});
    const PackageReader::StructureCheck r = Check(BuildPackage(items));
    EXPECT_EQ(r.code, k.code) << DescribeCode(r.code);
    EXPECT_EQ(r.member, k.member);
  }
}

// A name flagged UTF-8 with a character Windows-1251 lacks is read with a
// "?" in its place: refused before anything is written, as a name that
// cannot be created.
TEST(PackageStructure, AUtf8NameOutsideTheCodePageIsRefused) {
  // The name is three UTF-8 bytes inside an otherwise plain path.
  const std::string name = "Common\\\xE4\xB8\xAD.txt";  // U+4E2D
  std::string pkg = testing_package::AssemblePackage(
      {{"Common\\ok.txt", zip::kMethodStored, "ok", 2, testing_package::Crc("ok")},
       {name, zip::kMethodStored, "x", 1, testing_package::Crc("x")}});
  const auto l = LayoutOf(pkg);
  // The UTF-8 flag is set in both headers so they still agree and the refusal comes from the name
  // alone.
  Put16At(&pkg, l.central[1] + zip::central::kFlags, zip::kFlagUtf8Name);
  Put16At(&pkg, l.local[1] + zip::local::kFlags, zip::kFlagUtf8Name);
  const PackageReader::StructureCheck r = Check(pkg);
  EXPECT_EQ(r.code, kWriteError) << DescribeCode(r.code);
  // The missing character reads as "?", which counts as a wildcard no Windows name may hold, just
  // like "wh?t.txt" above.
  EXPECT_EQ(r.member, "Common\\?.txt");
}

// Packages of other writers (data descriptors, Unix and UTF-8 names, local
// headers with ZIP64 sizes, the legacy methods) pass; those holding a method the reader cannot decode,
// or an encrypted member, do not.
TEST(PackageStructure, PackagesOfOtherWritersPass) {
  struct Case {
    const char* file;
    int32_t code;
  };
  // Most fixtures pass. An encrypted member gives kEncrypted, while reduced, bzip2 and the methods
  // in "py_methods.zip" give kUnsupportedMethod.
  const Case cases[] = {
      {"tests/data/py_descriptor.zip", kOk},         {"tests/data/py_unix.zip", kOk},
      {"tests/data/py_msdos.zip", kOk},              {"tests/data/py_zip64_local.zip", kOk},
      {"tests/fixtures/SHRUNK.ZIP", kOk},
      {"tests/fixtures/Zip.shrink.zip", kOk},        {"tests/fixtures/Zip.implode.zip", kOk},
      {"tests/fixtures/imploding-4Kdict-2trees.zip", kOk}, {"tests/fixtures/imploding-8Kdict-3trees.zip", kOk},
      {"tests/fixtures/lorem-ipsum-implode.zip", kOk},     {"tests/fixtures/Zip.deflate.pkware.zip", kEncrypted},
      {"tests/data/py_methods.zip", kUnsupportedMethod}, {"tests/fixtures/Zip.reduce1.zip", kUnsupportedMethod},
      {"tests/fixtures/bzip2-zip.zip", kUnsupportedMethod},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    PackageReader reader(base::Env::Default());
    // Fixture paths are written with forward slashes and turned into backslashes before the reader
    // sees them.
    std::string path = testing_support::SourceDir() + "engine\\package\\" + k.file;
    std::replace(path.begin(), path.end(), '/', '\\');
    EXPECT_EQ(reader.CheckStructure(path).code, k.code);
  }
}

// Local headers that leave their sizes to a ZIP64 extra field (Python's
// force_zip64, for small members): its sizes are compared with the
// directory's as the header's own would be.
TEST(PackageStructure, LocalZip64SizesAreComparedWithTheDirectory) {
  std::string path = testing_support::SourceDir() + "engine\\package\\tests\\data\\py_zip64_local.zip";
  std::replace(path.begin(), path.end(), '/', '\\');
  std::string good;
  ASSERT_TRUE(base::ReadFileToString(base::Env::Default(), path, &good));
  const auto l = LayoutOf(good);
  // The first member's ZIP64 field: id, length, size, packed size.
  const std::string first = "Common/big.txt";
  // The extra field starts right after the local name, because the member is checked to carry no
  // other field before it.
  const size_t field = l.local[0] + zip::local::kSize + first.size();
  ASSERT_EQ(good.substr(l.local[0] + zip::local::kSize, first.size()), first);
  // Read little-endian, this is id 1 in the low half and a body length of 16 in the high half,
  // room for two 64-bit sizes.
  ASSERT_EQ(Get32At(good, field), 0x00100001u);
  // The header's own size field is all ones, which defers the size to the ZIP64 field.
  ASSERT_EQ(Get32At(good, l.local[0] + zip::local::kSize32), 0xFFFFFFFFu);
  auto put64 = [](std::string* z, size_t at, uint64_t v) {
    Put32At(z, at, uint32_t(v));
    Put32At(z, at + 4, uint32_t(v >> 32));
  };
  // The size sits at field + 4 and the packed size at field + 12. Only their low halves are read,
  // because the member is small.
  const uint64_t size = Get32At(good, field + 4), packed = Get32At(good, field + 12);
  struct Case {
    const char* what;
    std::function<void(std::string*)> change;
    int32_t code;
  };
  const Case cases[] = {
      {"as written", [](std::string*) {}, kOk},
      {"only the size marked", [&](std::string* z) { Put32At(z, l.local[0] + zip::local::kPackedSize, uint32_t(packed)); }, kOk},
      {"size differs", [&](std::string* z) { put64(z, field + 4, size + 1); }, kDamagedHeader},
      {"packed size differs", [&](std::string* z) { put64(z, field + 12, packed - 1); }, kDamagedHeader},
      {"size past 4 GB", [&](std::string* z) { put64(z, field + 4, size + (uint64_t(1) << 32)); }, kDamagedHeader},
      {"no ZIP64 field", [&](std::string* z) { Put16At(z, field, 0x7075); }, kDamagedHeader},
      {"a field too short for both sizes", [&](std::string* z) { Put16At(z, field + 2, 8); }, kDamagedHeader},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::string z = good;
    k.change(&z);
    const PackageReader::StructureCheck r = Check(z);
    EXPECT_EQ(r.code, k.code) << DescribeCode(r.code);
    // A refused member is reported with backslashes, although the file stores "Common/big.txt".
    EXPECT_EQ(r.member, k.code == kOk ? "" : "Common\\big.txt");
  }
}

// The check reads the directory and the local headers, never decodes: large
// members cost one read each of a bounded block, and the headers of small
// members lying close together share reads.
TEST(PackageStructure, ReadsHeadersInFewBoundedReads) {
  struct Case {
    int members;
    size_t size;
    int maxReads;  // besides the end record's
  } cases[] = {{20, 200000, 20},  // 4 MB of data, at most 1.3 MB read
               {300, 100, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    std::vector<Item> items;
    for (int i = 0; i < c.members; ++i) {
      items.push_back({"Common\\f" + std::to_string(i) + ".bin", Text(c.size, char('a' + i % 26))});
    }
    TempDir dir;
    // Stored members make the data's size on disk known, so the byte bound below is meaningful.
    const std::string zip = BuildPackage(items, 0);
    dir.Write("_setup.dat", zip);
    testing_support::FaultEnv env(base::Env::Default());
    PackageReader reader(env);
    // Listing first means the counters below measure only what CheckStructure adds on top of it.
    ASSERT_GT(reader.EnumerateMembers(dir / "_setup.dat", "*.*", [](int32_t, const ZipEntryInfo&) {}), 0);
    const uint64_t bytes = env.bytesRead;
    const int reads = env.Count(testing_support::Op::kRead);
    EXPECT_EQ(reader.CheckStructure(dir / "_setup.dat").code, kOk);
    // The check may add one read for the end record plus maxReads. With 300 small members that is
    // 1 + 2 reads in all.
    EXPECT_LE(env.Count(testing_support::Op::kRead) - reads, 1 + c.maxReads);
    // The allowance is 22 bytes for the end record plus 64 KiB per counted read. For 20 members
    // that is 22 + 20 * 65536, about 1.3 MB of the 4 MB stored.
    EXPECT_LE(env.bytesRead - bytes, 22u + uint64_t(c.maxReads) * 64 * 1024);
  }
}

}  // namespace
}  // namespace package
