// Recognising, totalling and listing packages; masks; damaged directories.
#include <gtest/gtest.h>

#include "base/testing/testing.h"
#include "engine/package/mask.h"
#include "engine/package/package_reader.h"
#include "engine/package/tests/package_test_support.h"
#include "engine/package/zip_format.h"

namespace package {
namespace {

using testing_package::BuildPackage;
using testing_package::Item;
using testing_package::LayoutOf;
using testing_package::Put16At;
using testing_package::Put32At;
using testing_support::TempDir;

const std::vector<Item> kItems = {
    {"Common\\Bin\\prog.exe", std::string(1000, 'p')},
    {"Common\\Bin\\_setup.dir", "[Directory]\r\n"},
    {"User\\readme.txt", "hello"},
    {"User\\Empty\\", ""},
};

// Only two names pass. "_setup.dat" passes. "A.EXE\\_setup.dat" passes because the ".exe" test is
// case-sensitive. The rejected list also covers "text.dat", whose first three bytes look like a
// local header but which holds no valid directory, a two-byte "short.dat", and "none.dat", which
// is never written.
TEST(PackageReader, RecognisesPackages) {
  TempDir dir;
  const std::string zip = BuildPackage(kItems);
  dir.Write("_setup.dat", zip);
  dir.Write("setup", zip);                  // no "." in the path
  dir.Write("tool.exe.dat", zip);           // ".exe" anywhere in the path
  dir.Write("a.exe\\_setup.dat", zip);      // ... also in a folder name
  dir.Write("A.EXE\\_setup.dat", zip);      // the test is case-sensitive
  dir.Write("text.dat", "PK\x03 not a zip");
  dir.Write("short.dat", "PK");
  PackageReader reader(base::Env::Default());
  EXPECT_TRUE(reader.IsPackage(dir / "_setup.dat"));
  EXPECT_TRUE(reader.IsPackage(dir / "A.EXE\\_setup.dat"));
  // For each rejected path, all three entry points must agree: IsPackage says no, and both
  // EnumerateMembers and ExtractMember return kNotPackage without invoking the callback.
  for (const char* p : {"setup", "tool.exe.dat", "a.exe\\_setup.dat", "text.dat", "short.dat", "none.dat"}) {
    EXPECT_FALSE(reader.IsPackage(dir / p)) << p;
    int calls = 0;
    EXPECT_EQ(reader.EnumerateMembers(dir / p, "*.*", [&](int32_t, const ZipEntryInfo&) { ++calls; }),
              kNotPackage)
        << p;
    // ExtractMember accepts null for all three callbacks, so a rejection here comes from the
    // package check, not from the arguments.
    EXPECT_EQ(reader.ExtractMember(dir / p, dir / "out", "*.*", nullptr, nullptr, nullptr), kNotPackage);
    EXPECT_EQ(calls, 0);
  }
  // An empty path, a null listing callback or an empty output folder gives kBadArguments. This
  // holds even for the valid "_setup.dat", so argument checks come before the package check.
  EXPECT_EQ(reader.EnumerateMembers("", "*.*", [](int32_t, const ZipEntryInfo&) {}), kBadArguments);
  EXPECT_EQ(reader.EnumerateMembers(dir / "_setup.dat", "*.*", nullptr), kBadArguments);
  EXPECT_EQ(reader.ExtractMember("", dir / "out", "*.*", nullptr, nullptr, nullptr), kBadArguments);
  EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", "", "*.*", nullptr, nullptr, nullptr), kBadArguments);
}

// PackageTotals returns the unpacked total and writes the packed total through the pointer. For
// anything that is not a readable package, both figures fall back to the file's size.
TEST(PackageReader, TotalsOfPackagesAndOtherFiles) {
  TempDir dir;
  // Stored: the packed total is the same 1018 bytes (packages whose totals
  // differ are in fixtures_test.cpp, with the figures of their writers).
  const std::string zip = BuildPackage(kItems, 0);
  dir.Write("_setup.dat", zip);
  dir.Write("text.dat", "just some text");
  std::string damaged = zip;
  // Dropping the last 5 bytes breaks the end record, so the directory cannot be found even though
  // every member is intact.
  damaged.resize(damaged.size() - 5);  // the end record is cut
  dir.Write("damaged.dat", damaged);
  PackageReader reader(base::Env::Default());
  int64_t packed = -1;
  EXPECT_EQ(reader.PackageTotals(dir / "_setup.dat", &packed), 1000 + 13 + 5);
  EXPECT_EQ(packed, 1000 + 13 + 5);
  // Not a package, or no readable directory: the file's size for both.
  EXPECT_EQ(reader.PackageTotals(dir / "text.dat", &packed), 14);
  EXPECT_EQ(packed, 14);
  EXPECT_EQ(reader.PackageTotals(dir / "damaged.dat", &packed), int64_t(damaged.size()));
  EXPECT_EQ(packed, int64_t(damaged.size()));
  // Cannot be opened: 0.
  EXPECT_EQ(reader.PackageTotals(dir / "missing.dat", &packed), 0);
  EXPECT_EQ(packed, 0);
}

TEST(PackageReader, EnumeratesMatchingMembersThenTheSummary) {
  TempDir dir;
  // Packed sizes of 250 and 13 bytes written into the directory (listing
  // does not decode), so that ratio and totals are known figures.
  std::string zip = BuildPackage(kItems);
  // LayoutOf gives the offsets of each local header, central header, data block, the directory and
  // the end record. The Put calls below patch fields at those offsets.
  const auto layout = LayoutOf(zip);
  // Only the central packed sizes change. Listing reads the directory and never the data, so the
  // patched figures come back as written.
  Put32At(&zip, layout.central[0] + zip::central::kPackedSize, 250);
  Put32At(&zip, layout.central[1] + zip::central::kPackedSize, 13);
  dir.Write("_setup.dat", zip);
  PackageReader reader(base::Env::Default());
  struct Seen {
    int32_t code;
    ZipEntryInfo entry;
  };
  std::vector<Seen> seen;
  // The mask matches case-insensitively: "common\\BIN\\*.*" selects both "Common\\Bin" members and
  // neither "User" entry. The return value counts the matching members, while the callback runs
  // once more for a summary.
  const int32_t n = reader.EnumerateMembers(dir / "_setup.dat", "common\\BIN\\*.*",
                                            [&](int32_t code, const ZipEntryInfo& e) {
                                              seen.push_back({code, e});
                                            });
  ASSERT_EQ(n, 2);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_STREQ(seen[0].entry.Name, "Common\\Bin\\prog.exe");
  EXPECT_EQ(seen[0].code, 0);
  EXPECT_EQ(seen[0].entry.Size, 1000u);
  // Method 8 comes from the headers that BuildPackage writes when called without the second
  // argument, unlike the stored packages elsewhere.
  EXPECT_EQ(seen[0].entry.Method, 8);
  EXPECT_EQ(seen[0].entry.Attributes, 0x20u);
  // DateTime packs the date in the high 16 bits and the time in the low 16 bits. The date holds
  // year-since-1980 at bit 25, month at bit 21 and day at bit 16. The time holds hour at bit 11,
  // minute at bit 5 and seconds halved in the low bits.
  EXPECT_EQ(seen[0].entry.DateTime, (40u << 25 | 1u << 21 | 2u << 16) | (3u << 11 | 4u << 5 | 3u));
  EXPECT_EQ(seen[0].entry.PackedSize, 250u);
  // 100 - 250 * 100 / 1000 = 75.
  EXPECT_EQ(seen[0].entry.Ratio, 75);
  EXPECT_STREQ(seen[1].entry.Name, "Common\\Bin\\_setup.dir");
  // The summary: package path, totals of the matching members.
  const ZipEntryInfo& s = seen[2].entry;
  // The summary comes last and is marked by code 2 rather than the 0 of member records.
  EXPECT_EQ(seen[2].code, 2);
  EXPECT_EQ(s.NameString(), dir / "_setup.dat");
  // The totals cover only the two matching members: 1000 + 13 sizes and 250 + 13 packed.
  EXPECT_EQ(s.Size, 1013u);
  EXPECT_EQ(s.PackedSize, 263u);
  EXPECT_EQ(s.Ratio, 74);  // 100 - 263 * 100 / 1013 = 100 - 25.96
  // The summary's date and attributes are all ones and its method is 0, rather than any member's
  // values.
  EXPECT_EQ(s.DateTime, 0xFFFFFFFFu);
  EXPECT_EQ(s.Attributes, 0xFFFFFFFFu);
  EXPECT_EQ(s.Method, 0);

  // TFileInfo records the copy run keeps, in a list that owns them.
  TFileList list;
  // With "*.*" all four entries match, the folder entry included. Only code-0 records are kept, so
  // the summary never enters the list.
  reader.EnumerateMembers(dir / "_setup.dat", "*.*", [&](int32_t code, const ZipEntryInfo& e) {
    if (code == 0) list.Add(TFileInfo::FromEntry(e));
  });
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Items(2)->FileName, "User\\readme.txt");
  EXPECT_EQ(list.Items(2)->Size, 5);
  EXPECT_EQ(list.Items(2)->Code, 0);
  // Deleting the first item shifts the rest down by one, so the former second item is now at index
  // 0.
  list.Delete(0);
  EXPECT_EQ(list.Items(0)->FileName, "Common\\Bin\\_setup.dir");
}

// Each case is checked with MatchesMask. When the mask has no wildcards, the case is also checked
// with MaskKey equality, so the exact-name key and the matcher must fold case and dots
// identically. For example, "a.ex" does not match "a.exe", but "a." and "a" match because both
// extensions are empty.
TEST(PackageReader, DosMasks) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  const Case cases[] = {
      {"Common\\Bin\\a.exe", "*.*", true},
      {"Common\\Bin\\README", "*.*", true},         // no extension
      {"User\\Empty\\", "*.*", true},               // a folder
      {"Common\\Bin\\a.exe", "common\\bin\\A.EXE", true},
      {"Common\\Bin\\a.exe", "Common\\Bin\\a.ex", false},
      {"Common\\Bin\\a.exe", "Common\\Bin\\a", false},
      {"Common\\Bin\\a", "Common\\Bin\\a.", true},  // an empty extension either way
      {"Common\\Bin\\a.exe", "*.exe", true},
      {"Common\\Bin\\a.exe.bak", "*.exe", false},   // the extension is the last one
      {"Common\\Bin\\a.exe.bak", "*a.exe.*", true},
      {"Common\\Bin\\a.exe", "Common\\*", false},   // "*" alone leaves the extension empty
      {"Common\\Bin\\a.exe", "Common\\*.*", true},
      {"Common\\Bin\\ab.txt", "Common\\Bin\\a?.txt", true},
      {"Common\\Bin\\a.txt", "Common\\Bin\\a?.txt", false},
      {"Common\\v1.2\\notes", "Common\\v1.2\\notes", true},  // a dot in a folder name
      {"Common\\v1.2\\notes", "*.2\\notes", true},    // "*" runs over folders and dots
      {"\xCF\xE0\xEF\xEA\xE0\\\xF4\xE0\xE9\xEB.TXT", "\xEF\xE0\xEF\xEA\xE0\\*.txt", true},  // Cyrillic case
      {"Common\\Bin\\_setup.dir", "*_setup.dir", true},
  };
  for (const Case& c : cases) {
    // The streamed name and mask identify the failing case in the output.
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
    if (!HasWildcards(c.mask)) {
      EXPECT_EQ(MaskKey(c.name) == MaskKey(c.mask), c.match) << c.name << " ~ " << c.mask;
    }
  }
}

// The cases are written straight into the central sizes of one-byte stored members. Listing never
// decodes the data, so Ratio is computed only from these patched figures.
TEST(PackageReader, RatioIsRoundedAndNeverWraps) {
  struct Case {
    uint32_t size, packed;
    uint8_t ratio;
  };
  const Case cases[] = {
      {1000, 250, 75}, {1000, 5, 100},   // 0.5 % rounds to the even 0
      {1000, 15, 98},                    // 1.5 % rounds to 2
      {0, 0, 0}, {0, 10, 0},             // no size: 0
      {100, 140, 0},                     // grew by packing: 0, not a wrapped byte
      {4000000000u, 1, 100},
  };
  TempDir dir;
  std::vector<Item> items;
  // There is one member per case, named "f0", "f1" and so on. The directory keeps them in this
  // order, so ratios[i] belongs to cases[i].
  for (size_t i = 0; i < std::size(cases); ++i) items.push_back({"f" + std::to_string(i), "x"});
  std::string zip = BuildPackage(items, 0);
  auto layout = LayoutOf(zip);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Both the size and the packed size of the i-th central header are overwritten. The local
    // headers keep their true values, which listing does not compare.
    Put32At(&zip, layout.central[i] + zip::central::kSize32, cases[i].size);
    Put32At(&zip, layout.central[i] + zip::central::kPackedSize, cases[i].packed);
  }
  dir.Write("_setup.dat", zip);
  std::vector<uint8_t> ratios;
  PackageReader reader(base::Env::Default());
  reader.EnumerateMembers(dir / "_setup.dat", "*.*", [&](int32_t code, const ZipEntryInfo& e) {
    if (code == 0) ratios.push_back(e.Ratio);
  });
  ASSERT_EQ(ratios.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ratios[i], cases[i].ratio) << cases[i].size << " / " << cases[i].packed;
  }
}

// The member name is 5 + 300 = 305 characters. The callback receives only the first 259, without
// failing the listing.
TEST(PackageReader, LongNamesAreCut) {
  TempDir dir;
  const std::string name = "User\\" + std::string(300, 'n');
  dir.Write("_setup.dat", BuildPackage({{name, "x"}}));
  std::string seen;
  PackageReader reader(base::Env::Default());
  reader.EnumerateMembers(dir / "_setup.dat", "*.*", [&](int32_t code, const ZipEntryInfo& e) {
    if (code == 0) seen = e.Name;
  });
  EXPECT_EQ(seen, name.substr(0, 259));
}

// Damaged central directories: each gives its code, never a crash or a
// callback with garbage.
TEST(PackageReader, DamagedDirectories) {
  // l holds the offsets of the intact package, which each damage function uses on its own copy.
  const std::string good = BuildPackage(kItems);
  const auto l = LayoutOf(good);
  struct Case {
    const char* what;
    std::function<void(std::string*)> damage;
    int32_t code;
  };
  const Case cases[] = {
      {"end record cut off", [](std::string* z) { z->resize(z->size() - 1); }, kDamagedArchive},
      {"only the first header", [&](std::string* z) { z->resize(l.local[1]); }, kDamagedArchive},
      {"directory offset past the end",
       [&](std::string* z) { Put32At(z, l.endRecord + zip::end::kDirectoryOffset, 0x7FFFFFF0); },
       kDamagedArchive},
      {"directory overlapping the end record",
       [&](std::string* z) {
         // The stated directory size is one byte larger than the gap from the directory to the end
         // record, so the directory would end inside the record.
         Put32At(z, l.endRecord + zip::end::kDirectorySize, uint32_t(l.endRecord - l.directory + 1));
       },
       kDamagedArchive},
      {"more entries than the directory holds",
       [&](std::string* z) {
         // Both counts are raised together so they agree with each other, yet the directory holds
         // only four headers.
         Put16At(z, l.endRecord + zip::end::kEntries, 200);
         Put16At(z, l.endRecord + zip::end::kEntriesOnDisk, 200);
       },
       kDamagedArchive},
      {"end record counts fewer members than the directory holds",
       [&](std::string* z) {
         // A count of 3 agrees across both fields but leaves the fourth central header unclaimed.
         // The reader refuses this instead of listing three members.
         Put16At(z, l.endRecord + zip::end::kEntries, 3);
         Put16At(z, l.endRecord + zip::end::kEntriesOnDisk, 3);
       },
       kDamagedArchive},
      {"count and directory size both left short of the last member",
       [&](std::string* z) {
         Put16At(z, l.endRecord + zip::end::kEntries, 3);
         Put16At(z, l.endRecord + zip::end::kEntriesOnDisk, 3);
         // Count and size now describe exactly three headers, but the fourth header still lies
         // between the stated directory end and the end record.
         Put32At(z, l.endRecord + zip::end::kDirectorySize, uint32_t(l.central[3] - l.directory));
       },
       kDamagedArchive},
      {"entry counts that disagree",
       [&](std::string* z) { Put16At(z, l.endRecord + zip::end::kEntriesOnDisk, 3); }, kDamagedArchive},
      {"multi-disk archive", [&](std::string* z) { Put16At(z, l.endRecord + zip::end::kDiskNumber, 1); },
       kDamagedArchive},
      {"central signature broken", [&](std::string* z) { (*z)[l.central[2]] = 'X'; }, kDamagedArchive},
      {"name length beyond the directory",
       [&](std::string* z) { Put16At(z, l.central[3] + zip::central::kNameLength, 0xFFFF); },
       kDamagedArchive},
      {"comment length beyond the directory",
       [&](std::string* z) { Put16At(z, l.central[0] + zip::central::kCommentLength, 5000); },
       kDamagedArchive},
  };
  // Each case gets a fresh folder and copy. Listing and extraction must both return the case's
  // code before any callback, note or output folder appears, so validation happens before anything
  // is reported or written.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string zip = good;
    c.damage(&zip);
    dir.Write("_setup.dat", zip);
    PackageReader reader(base::Env::Default());
    int calls = 0;
    EXPECT_EQ(reader.EnumerateMembers(dir / "_setup.dat", "*.*", [&](int32_t, const ZipEntryInfo&) { ++calls; }),
              c.code);
    EXPECT_EQ(calls, 0);
    std::vector<testing_package::Note> notes;
    EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "out", "*.*",
                                   testing_package::Recorder(&notes), nullptr, nullptr),
              c.code);
    EXPECT_TRUE(notes.empty());
    EXPECT_FALSE(base::Env::Default().DirectoryExists(dir / "out"));
  }
}

// ZIP64 records, as writers add them past 65,535 members or 4 GB: the
// reader refuses such a package as a whole rather than read a part of it.
std::string AsZip64(std::string zip, uint64_t entries, bool markers) {
  // The lambda writes a 64-bit value as two little-endian 32-bit halves, low half first.
  auto append64 = [&](uint64_t v) {
    zip::Append32(&zip, uint32_t(v));
    zip::Append32(&zip, uint32_t(v >> 32));
  };
  zip::EndRecord end;
  // The end record is read from the last kSize bytes, which assumes the package has no comment.
  zip::ParseEndRecord(reinterpret_cast<const uint8_t*>(zip.data()) + zip.size() - zip::end::kSize, &end);
  // The old end record is removed. The ZIP64 record, its locator and a new end record are appended
  // in that order.
  zip.resize(zip.size() - zip::end::kSize);
  // This offset is where the ZIP64 record begins, which the locator below points to.
  const uint64_t record = zip.size();
  zip::Append32(&zip, 0x06064B50);  // ZIP64 end of central directory record
  append64(44);                     // its size after this field
  zip::Append16(&zip, 45);          // version made by, needed: 4.5
  zip::Append16(&zip, 45);
  zip::Append32(&zip, 0);  // this disk, the directory's disk
  zip::Append32(&zip, 0);
  // The entry count is written twice (this disk and total), followed by the directory's size and
  // offset copied from the old end record.
  append64(entries);
  append64(entries);
  append64(end.directorySize);
  append64(end.directoryOffset);
  zip::Append32(&zip, 0x07064B50);  // ZIP64 locator
  // The locator stores the disk holding the ZIP64 record, that record's offset, and a total disk
  // count of 1.
  zip::Append32(&zip, 0);
  append64(record);
  zip::Append32(&zip, 1);
  zip::Append32(&zip, zip::kEndRecordSignature);
  // The new end record has disk numbers 0.
  zip::Append16(&zip, 0);
  zip::Append16(&zip, 0);
  // Without markers the classic count is the real one when it fits. For example, 4 entries give 4,
  // while 65,536 entries give 0xFFFF either way.
  const uint16_t count = markers || entries > 0xFFFF ? 0xFFFF : uint16_t(entries);
  zip::Append16(&zip, count);
  zip::Append16(&zip, count);
  // With markers, the directory size and offset are also set to all ones, leaving only the ZIP64
  // record to give them.
  zip::Append32(&zip, markers ? 0xFFFFFFFFu : end.directorySize);
  zip::Append32(&zip, markers ? 0xFFFFFFFFu : end.directoryOffset);
  zip::Append16(&zip, 0);
  return zip;
}

TEST(PackageReader, Zip64PackagesAreRefused) {
  // 65,536 empty members: one more than the end record can count.
  std::vector<testing_package::RawMember> many;
  // 65,536 empty stored members, assembled raw, are one more than a 16-bit count can hold.
  for (int i = 0; i < 65536; ++i) many.push_back({"f" + std::to_string(i), zip::kMethodStored, "", 0, 0});
  const std::string big = testing_package::AssemblePackage(many);
  // A member whose sizes and offset are in a ZIP64 extra field (id 1).
  std::string member64 = BuildPackage(kItems, 0);
  {
    const auto l = LayoutOf(member64);
    // The third member, "User\\readme.txt", gets the extra field.
    const size_t c = l.central[2];
    const uint32_t size = testing_package::Get32At(member64, c + zip::central::kSize32);
    std::string extra;
    // Extra field id 1 with a 24-byte body holds three 64-bit values: size, packed size and local
    // header offset. The member is stored, so size appears twice.
    zip::Append16(&extra, 1);
    zip::Append16(&extra, 24);
    for (uint32_t v : {size, 0u, size, 0u, uint32_t(l.local[2]), 0u}) zip::Append32(&extra, v);
    // The central size, packed size and offset fields are set to all ones so that the extra
    // field's values take their place.
    for (size_t f : {zip::central::kSize32, zip::central::kPackedSize, zip::central::kLocalHeaderOffset}) {
      Put32At(&member64, c + f, 0xFFFFFFFFu);
    }
    Put16At(&member64, c + zip::central::kExtraLength, uint16_t(extra.size()));
    const size_t nameEnd =
        c + zip::central::kSize + zip::Get16(reinterpret_cast<const uint8_t*>(member64.data()) + c + zip::central::kNameLength);
    // The field is inserted right after the name. This lies inside the directory, so local offsets
    // and the directory offset stay valid, and only the directory size grows.
    member64.insert(nameEnd, extra);
    // The end record is still the last kSize bytes, because the package has no comment.
    const size_t end = member64.size() - zip::end::kSize;
    Put32At(&member64, end + zip::end::kDirectorySize,
            testing_package::Get32At(member64, end + zip::end::kDirectorySize) + uint32_t(extra.size()));
  }
  struct Case {
    const char* what;
    std::string zip;
  };
  const Case cases[] = {
      {"65,536 members, ZIP64 end record, count 0xFFFF", AsZip64(big, 65536, false)},
      {"65,536 members, every end record field at its ZIP64 mark", AsZip64(big, 65536, true)},
      {"four members, ZIP64 end record beside a true end record", AsZip64(BuildPackage(kItems), 4, false)},
      {"a member with a ZIP64 extra field", member64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("_setup.dat", c.zip);
    PackageReader reader(base::Env::Default());
    int calls = 0;
    auto count = [&](int32_t, const ZipEntryInfo&) { ++calls; };
    // Listing and testing must both refuse the package before any callback.
    EXPECT_EQ(reader.EnumerateMembers(dir / "_setup.dat", "*.*", count), kDamagedArchive);
    EXPECT_EQ(reader.TestMembers(dir / "_setup.dat", "*.*", count), kDamagedArchive);
    EXPECT_EQ(calls, 0);
    std::vector<testing_package::Note> notes;
    EXPECT_EQ(reader.ExtractMember(dir / "_setup.dat", dir / "out", "*.*", testing_package::Recorder(&notes),
                                   nullptr, nullptr),
              kDamagedArchive);
    EXPECT_TRUE(notes.empty());
    int64_t packed = 0;
    // PackageTotals falls back to the file size, as it does for any package whose directory it
    // will not read.
    EXPECT_EQ(reader.PackageTotals(dir / "_setup.dat", &packed), int64_t(c.zip.size()));
    EXPECT_FALSE(base::Env::Default().DirectoryExists(dir / "out"));
  }
}

TEST(PackageReader, EndRecordFoundBehindAComment) {
  TempDir dir;
  std::string zip = BuildPackage(kItems);
  // The comment holds a byte sequence shaped like an end record signature. The search for the end
  // record must skip it and settle on the true record.
  const std::string comment = "distribution 1.0 PK\x05\x06 (not a record)";
  // The comment length is set so that the true end record, followed by exactly this comment, fills
  // the file to its end.
  Put16At(&zip, zip.size() - zip::end::kSize + zip::end::kCommentLength, uint16_t(comment.size()));
  dir.Write("_setup.dat", zip + comment);
  PackageReader reader(base::Env::Default());
  // All four members are listed, so the reader found the real directory.
  EXPECT_EQ(reader.EnumerateMembers(dir / "_setup.dat", "*.*", [](int32_t, const ZipEntryInfo&) {}), 4);
}

}  // namespace
}  // namespace package
