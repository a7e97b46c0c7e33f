// setup.exe under faults, as a process under Wine: damaged and hostile
// packages through the whole unattended run, the installer killed in the
// middle of the copy and started again, and a close request confirmed
// while it copies. The heavy cases (a package of 65,535 members, the most
// one holds, a member of 2 GB, a full disk on a small volume) are DISABLED_ here and run by
// `make robust` (tools/robust), which also provides the small volume.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/strings.h"
#include "base/text.h"
#include "engine/package/tests/package_test_support.h"
#include "engine/package/zip_format.h"
#include "engine/package/zip_writer.h"
#include "launcher/tests/setup_exe_fixture_win.h"

// windows.h names a function of its own so.
#undef AnsiToOem

namespace {

using launcher_testing::FilesUnder;
using launcher_testing::ReadAll;
using launcher_testing::SetupExe;
using package::testing_package::BuildPackage;
using package::testing_package::Item;
using package::testing_package::LayoutOf;
using package::testing_package::Put16At;
using package::testing_package::Put32At;

const char kSuffix[] = " Продолжение работы невозможно.";

std::string Text(size_t n, const std::string& seed) {
  std::string s;
  for (size_t i = 0; s.size() < n; ++i) s += seed + " " + std::to_string(i) + "\r\n";
  s.resize(n);
  return s;
}

// A file of zeros that is never stored anywhere: the source of the large
// members.
class Zeros : public base::ReadableFile {
 public:
  explicit Zeros(uint64_t size) : size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    *got = offset >= size_ ? 0 : static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    std::memset(buf, 0, *got);
    return true;
  }

 private:
  uint64_t size_;
};

// Writes a package into the distribution: members given as bytes, and
// members of zeros given by size.
struct PackageSpec {
  std::vector<Item> items;
  std::vector<std::pair<std::string, uint64_t>> zeros;  // after the items
};
void WritePackage(const std::string& path, const PackageSpec& spec) {
  auto out = base::Env::Default().OpenWrite(path);
  ASSERT_TRUE(out);
  package::ZipWriter zip(*out, 6);
  uint32_t dos = 0;
  ASSERT_TRUE(package::ParseDosDateTime("2020-01-02 03:04:06", &dos));
  for (const Item& it : spec.items) {
    ASSERT_TRUE(zip.AddBytes({base::AnsiToOem(it.name), dos, 0x20}, it.data)) << zip.Error();
  }
  for (const auto& [name, size] : spec.zeros) {
    Zeros data(size);
    ASSERT_TRUE(zip.AddFile({base::AnsiToOem(name), dos, 0x20}, data)) << zip.Error();
  }
  ASSERT_TRUE(zip.Finish()) << zip.Error();
  ASSERT_TRUE(out->Close());
}

// True when the file is `size` zero bytes.
bool AllZeros(const std::string& path, uint64_t size) {
  auto in = base::Env::Default().OpenRead(path);
  if (!in || in->Size() != size) return false;
  std::vector<char> buf(1 << 20);
  for (uint64_t at = 0; at < size;) {
    size_t got = 0;
    if (!in->ReadAt(at, buf.data(), buf.size(), &got) || got == 0) return false;
    for (size_t i = 0; i < got; ++i) {
      if (buf[i] != 0) return false;
    }
    at += got;
  }
  return true;
}

// ---- damaged and hostile packages ---------------------------------------------

// Central header fields (offsets in the record) and local header fields.
constexpr size_t kCentralFlags = 8, kCentralMethod = 10, kCentralPacked = 20, kCentralSize = 24,
                 kCentralOffset = 42, kLocalFlags = 6, kLocalMethod = 8;
constexpr size_t kEndDirectoryOffset = 16;

const std::vector<Item> kSound = {
    {"Common\\a.txt", "common a"},
    {"Common\\Bin\\b.dll", Text(20000, "b")},
    {"User\\c.txt", "user c"},
    {"User\\Docs\\d.txt", Text(3000, "d")},
};

// Each damaged or hostile package ends the unattended run with its
// message and exit code 2, and no member stays in the chosen folders (the
// folders the wizard made for the run go as well).
TEST_F(SetupExe, DamagedAndHostilePackagesStopBeforeWriting) {
  const std::string package = dir_ / "dist\\_setup.dat";
  const std::string damaged =
      "Файл '" + package + "' испорчен или поврежден." + std::string(kSuffix);
  const struct {
    const char* name;
    std::vector<Item> items;
    std::function<void(std::string*)> damage;
    // The message; and what is left in the common folder ("" for
    // nothing) where a fault can only be found by decoding.
    std::string message;
    std::vector<std::string> left;
  } kCases[] = {
      {"cut in the middle of the data", kSound,
       [](std::string* z) { z->resize(LayoutOf(*z).data[1] + 100); }, damaged, {}},
      {"cut in the end record", kSound,
       [](std::string* z) { z->resize(z->size() - 7); }, damaged, {}},
      {"a local header's signature flipped", kSound,
       [](std::string* z) { (*z)[LayoutOf(*z).local[1]] ^= 0xFF; }, damaged, {}},
      {"packed size lies (past the directory)", kSound,
       [](std::string* z) {
         const auto l = LayoutOf(*z);
         Put32At(z, l.central[1] + kCentralPacked, static_cast<uint32_t>(l.directory));
       },
       damaged, {}},
      {"size lies", kSound,
       [](std::string* z) {
         const auto l = LayoutOf(*z);
         Put32At(z, l.central[1] + kCentralSize, 20001);
       },
       damaged, {}},
      {"local offset past the end", kSound,
       [](std::string* z) {
         Put32At(z, LayoutOf(*z).central[1] + kCentralOffset, static_cast<uint32_t>(z->size() + 100));
       },
       damaged, {}},
      {"local offset into the directory", kSound,
       [](std::string* z) {
         const auto l = LayoutOf(*z);
         Put32At(z, l.central[3] + kCentralOffset, static_cast<uint32_t>(l.directory));
       },
       damaged, {}},
      {"directory offset lies", kSound,
       [](std::string* z) {
         const auto l = LayoutOf(*z);
         Put32At(z, l.endRecord + kEndDirectoryOffset, static_cast<uint32_t>(l.directory + 1));
       },
       damaged, {}},
      {"unsupported method", kSound,
       [](std::string* z) {
         const auto l = LayoutOf(*z);
         Put16At(z, l.central[2] + kCentralMethod, 14);
         Put16At(z, l.local[2] + kLocalMethod, 14);
       },
       damaged, {}},
      {"encrypted member", kSound,
       [](std::string* z) {
         const auto l = LayoutOf(*z);
         Put16At(z, l.central[3] + kCentralFlags, 1);
         Put16At(z, l.local[3] + kLocalFlags, 1);
       },
       damaged, {}},
      {"a name climbing out of the folder",
       {{"Common\\a.txt", "a"}, {"Common\\..\\escaped.txt", "out"}, {"User\\c.txt", "c"}},
       nullptr, damaged, {}},
      {"a name with a drive",
       {{"Common\\a.txt", "a"}, {"User\\C:\\escaped.txt", "out"}, {"User\\c.txt", "c"}},
       nullptr, damaged, {}},
      {"duplicate names",
       {{"Common\\a.txt", "first"}, {"User\\c.txt", "c"}, {"Common\\A.TXT", "second"}},
       nullptr, damaged, {}},
      // A name no file can have ("?" is also what a UTF-8 name outside
      // Windows-1251 reads as); as a mask it also matches "ab.txt".
      {"a name with a character Windows refuses",
       {{"Common\\ab.txt", "ab"}, {"Common\\a?.txt", "q"}, {"User\\c.txt", "c"}},
       nullptr, damaged, {}},
      // Damage inside a member's data shows only when it is decoded: the
      // run fails there, and what it had installed before is undone.
      {"a data byte flipped", kSound,
       [](std::string* z) { (*z)[LayoutOf(*z).data[1] + 10] ^= 0x01; },
       "Ошибка при копировании файла (Common\\Bin\\b.dll)." + std::string(kSuffix), {}},
  };
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string zip = BuildPackage(c.items);
    if (c.damage) c.damage(&zip);
    dir_.Write("dist\\_setup.dat", zip);
    const std::string common = dir_ / ("c" + std::to_string(n) + "\\");
    const std::string user = dir_ / ("u" + std::to_string(n) + "\\");
    ++n;
    Start(Auto(common, user));
    EXPECT_EQ(AnswerBox("Ошибка"), c.message);
    EXPECT_EQ(WaitExit(), 2u);
    EXPECT_EQ(FilesUnder(common), c.left);
    EXPECT_EQ(FilesUnder(user), std::vector<std::string>{});
    EXPECT_FALSE(base::Env::Default().DirectoryExists(user));
    // Where the climbing names lead.
    EXPECT_FALSE(base::Env::Default().FileExists(dir_ / "escaped.txt"));
    EXPECT_FALSE(base::Env::Default().FileExists("C:\\escaped.txt"));
    EXPECT_TRUE(TempIsEmpty());
  }
}

// ---- the installer killed, the run started again -----------------------------

// The profile list and database map image of the sample product: a
// package without them has the post-install run stop at a box.
std::vector<Item> ProfileMembers() {
  std::vector<Item> items;
  for (const char* name : {"Profiles.ini", "Profiles.~mp"}) {
    items.push_back({std::string("Common\\Profiles\\") + name,
                     ReadAll(testing_support::SourceDir() + "samples\\tarnel\\product\\Common\\Profiles\\" + name)});
  }
  return items;
}

constexpr uint64_t kBig = 128u << 20, kZero = 16u << 20;

// A package whose big member takes a while to write, in folders whose
// descriptors keep existing files ("Older": an existing file newer than
// its member stays; "Never").
PackageSpec KillPackage() {
  PackageSpec spec{{{"Common\\_setup.dir", "[Directory]\r\nOverride=Older\r\nForceDirectory=1\r\n"},
                    {"Common\\first.txt", "first"},
                    {"User\\_setup.dir", "[Directory]\r\nOverride=Never\r\nForceDirectory=1\r\n"},
                    {"User\\c.txt", "user c"}},
                   {{"Common\\Big\\big.bin", kBig}, {"User\\Big\\zero.bin", kZero}}};
  for (Item& it : ProfileMembers()) spec.items.push_back(std::move(it));
  return spec;
}

// The size of whatever is being written in a folder (0: nothing yet).
uint64_t BytesIn(const std::string& folder) {
  uint64_t total = 0;
  std::vector<base::DirEntry> entries;
  base::Env::Default().ListDir(folder, &entries);
  for (const base::DirEntry& e : entries) total += e.size;
  return total;
}

// Killed while it writes a member, the installer is started again over the
// same folders: the second run completes, and the trees are what a clean
// run installs (no part of a member kept for an installed file by
// "Older" or "Never", nothing left beside the files).
TEST_F(SetupExe, AKilledCopyCompletesWhenStartedAgain) {
  WritePackage(dir_ / "dist\\_setup.dat", KillPackage());
  const std::string common = dir_ / "Common\\", user = dir_ / "User\\";
  const std::string refCommon = dir_ / "RefCommon\\", refUser = dir_ / "RefUser\\";

  Start(Auto(common, user));
  ASSERT_TRUE(testing_support::PumpUntil(
      [&] {
        const uint64_t n = BytesIn(common + "Big\\");
        return n > (1u << 20) && n < (100u << 20);
      },
      60000))
      << "the big member was not caught while it was written";
  Kill();

  Start(Auto(common, user));
  ASSERT_EQ(WaitExit(120000), 0u);
  Start(Auto(refCommon, refUser));
  ASSERT_EQ(WaitExit(120000), 0u);

  EXPECT_EQ(FilesUnder(common), FilesUnder(refCommon));
  EXPECT_EQ(FilesUnder(user), FilesUnder(refUser));
  EXPECT_EQ(ReadAll(common + "first.txt"), "first");
  EXPECT_EQ(ReadAll(user + "c.txt"), "user c");
  EXPECT_TRUE(AllZeros(common + "Big\\big.bin", kBig));
  EXPECT_TRUE(AllZeros(user + "Big\\zero.bin", kZero));
}

// A close request confirmed while a member is written: the exit code is 1,
// and the install leaves nothing: no file, not the folders the wizard made
// for it, no journal.
TEST_F(SetupExe, CloseConfirmedDuringTheCopyExitsWithOne) {
  WritePackage(dir_ / "dist\\_setup.dat", KillPackage());
  const std::string common = dir_ / "Common\\", user = dir_ / "User\\";
  Start(Auto(common, user));
  ASSERT_TRUE(testing_support::PumpUntil([&] { return BytesIn(common + "Big\\") > (1u << 20); },
                                         60000));
  HWND main = WaitWindow("Установка 'Проба' [версия 2.0]");
  ASSERT_NE(main, nullptr);
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_NE(AnswerBox("Выход из программы установки", "Прервать"), "<no box>");
  EXPECT_EQ(WaitExit(60000), 1u);

  EXPECT_FALSE(base::Env::Default().DirectoryExists(common));
  EXPECT_FALSE(base::Env::Default().DirectoryExists(user));
  EXPECT_TRUE(FilesUnder(dir_ / "data\\").empty());
  EXPECT_TRUE(TempIsEmpty());
}

// ---- an upgrade killed, the trees restored by the next start ---------------------

// Every file under a folder with its size, CRC-32, time and attributes;
// every folder.
std::vector<std::string> TreeState(const std::string& root) {
  std::vector<std::string> out;
  for (const std::string& f : FilesUnder(root, "", true)) {
    if (f.back() == '\\') {
      out.push_back(f);
      continue;
    }
    WIN32_FILE_ATTRIBUTE_DATA d{};
    ::GetFileAttributesExW(base::Wide(root + f).c_str(), GetFileExInfoStandard, &d);
    const std::string data = ReadAll(root + f);
    char line[160];
    std::snprintf(line, sizeof line, " %zu %08x %08lx%08lx %lx", data.size(),
                  static_cast<unsigned>(package::testing_package::Crc(data)), d.ftLastWriteTime.dwHighDateTime,
                  d.ftLastWriteTime.dwLowDateTime, d.dwFileAttributes);
    out.push_back(f + line);
  }
  return out;
}

// The product of KillPackage installed, then an upgrade of it (members
// changed, new ones, a bigger big member) killed at points of its copy
// run, round after round; each time a new start of the installer, closed
// at its first page, finds the unfinished transaction and restores the
// trees: every file's bytes, time and attributes, no file or folder more.
// SETUP_KILL_ROUNDS sets the rounds (make robust runs many).
TEST_F(SetupExe, AKilledUpgradeIsUndoneByTheNextStart) {
  const std::string common = dir_ / "Common\\", user = dir_ / "User\\";
  PackageSpec first{{{"Common\\first.txt", "first"}, {"Common\\Bin\\a.exe", Text(50000, "a1")},
                     {"User\\c.txt", "user c"}},
                    {{"Common\\Big\\big.bin", 24u << 20}}};
  for (Item& it : ProfileMembers()) first.items.push_back(std::move(it));
  WritePackage(dir_ / "dist\\_setup.dat", first);
  Start(Auto(common, user));
  ASSERT_EQ(WaitExit(120000), 0u);
  const std::vector<std::string> commonBefore = TreeState(common), userBefore = TreeState(user);

  PackageSpec upgrade{{{"Common\\first.txt", "first, again"},
                       {"Common\\Bin\\a.exe", Text(60000, "a2")},
                       {"Common\\Bin\\new.dll", Text(30000, "n")},
                       {"Common\\Новая\\x.txt", "x"},
                       {"User\\c.txt", "user c, again"},
                       {"User\\Docs\\d.txt", Text(3000, "d")}},
                      {{"Common\\Big\\big.bin", 2 * kBig}, {"User\\Big\\zero.bin", 8u << 20}}};
  for (Item& it : ProfileMembers()) upgrade.items.push_back(std::move(it));
  WritePackage(dir_ / "dist\\_setup.dat", upgrade);

  const char* roundsText = std::getenv("SETUP_KILL_ROUNDS");
  const int rounds = roundsText ? std::atoi(roundsText) : 12;
  uint32_t seed = 12345;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Start(Auto(common, user));
    // The copy run has begun (its journal is there); then a while longer.
    ASSERT_TRUE(testing_support::PumpUntil(
        [&] { return !FilesUnder(dir_ / "data\\").empty() || ::WaitForSingleObject(pi_.hProcess, 0) == WAIT_OBJECT_0; },
        60000));
    seed = seed * 1103515245 + 12345;
    ::Sleep((seed >> 16) % 300);
    ASSERT_FALSE(FilesUnder(dir_ / "data\\").empty()) << "the copy run ended before it was killed";
    Kill();

    // The next start: restored before its first page, which is closed.
    Start("");
    HWND wizard = WaitWindow("Добро пожаловать", 60000);
    ASSERT_NE(wizard, nullptr);
    ::PostMessageW(wizard, WM_CLOSE, 0, 0);
    EXPECT_NE(AnswerBox("Выход из программы установки", "Прервать"), "<no box>");
    EXPECT_EQ(WaitExit(60000), 1u);

    EXPECT_EQ(TreeState(common), commonBefore);
    EXPECT_EQ(TreeState(user), userBefore);
    EXPECT_TRUE(FilesUnder(dir_ / "data\\").empty());
    if (::testing::Test::HasFailure()) break;
  }
}

// ---- heavy cases, run by `make robust` ------------------------------------------

// Prints a figure for the campaign's report.
void Figure(const std::string& what, double value, const char* unit) {
  std::printf("[ figure ] %s: %.1f %s\n", what.c_str(), value, unit);
  std::fflush(stdout);
}

constexpr double kMb = 1024.0 * 1024.0;
// The copy run keeps its memory within this, whatever the package holds:
// the peak of a run over an extreme package above that of a tiny one.
constexpr uint64_t kCopyMemoryBound = 32u << 20;

class SetupExeHeavy : public SetupExe {
 protected:
  // Runs /auto into fresh folders; the time taken, and the peak figures.
  void RunAuto(const std::string& label, const std::string& common, const std::string& user,
               DWORD timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    Start(Auto(common, user));
    ASSERT_EQ(WaitExit(timeoutMs), 0u) << label;
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Figure(label + ": time", s, "s");
    Figure(label + ": peak working set", peakWorkingSet_ / kMb, "MB");
    Figure(label + ": peak committed bytes", peakPrivate_ / kMb, "MB");
  }
  // The peak working set of a run over a package of two tiny members.
  uint64_t BaselinePeak() {
    PackageSpec spec{ProfileMembers(), {}};
    spec.items.push_back({"User\\b.txt", "b"});
    WritePackage(dir_ / "dist\\_setup.dat", spec);
    RunAuto("tiny package", dir_ / "TinyCommon\\", dir_ / "TinyUser\\", 60000);
    return peakWorkingSet_;
  }
};

// As many members as a package holds (its directory counts them in 16
// bits; the reader takes no ZIP64 records), each a small file.
TEST_F(SetupExeHeavy, DISABLED_SmallMembersAsManyAsAPackageHolds) {
  const uint64_t baseline = BaselinePeak();
  constexpr int kMembers = 65535 - 3;  // and the profile list, map image, user file
  PackageSpec spec{ProfileMembers(), {}};
  spec.items.push_back({"User\\u.txt", "u"});
  for (int i = 0; i < kMembers; ++i) {
    spec.items.push_back({"Common\\d" + std::to_string(i / 1000) + "\\f" + std::to_string(i) + ".txt",
                          "member " + std::to_string(i)});
  }
  WritePackage(dir_ / "dist\\_setup.dat", spec);
  const std::string common = dir_ / "Common\\";
  RunAuto(std::to_string(kMembers + 3) + " members", common, dir_ / "User\\", 3600000);
  int wrong = 0;
  for (int i = 0; i < kMembers; ++i) {
    const std::string name = "d" + std::to_string(i / 1000) + "\\f" + std::to_string(i) + ".txt";
    if (ReadAll(common + name) != "member " + std::to_string(i) && ++wrong <= 5) {
      ADD_FAILURE() << name;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_LT(peakWorkingSet_, baseline + kCopyMemoryBound);
}

TEST_F(SetupExeHeavy, DISABLED_TwoGigabytesOfZeros) {
  const uint64_t baseline = BaselinePeak();
  constexpr uint64_t kSize = uint64_t(1) << 31;
  PackageSpec spec{ProfileMembers(), {{"Common\\zero.bin", kSize}}};
  spec.items.push_back({"User\\u.txt", "u"});
  WritePackage(dir_ / "dist\\_setup.dat", spec);
  const std::string common = dir_ / "Common\\";
  RunAuto("2 GB member", common, dir_ / "User\\", 3600000);
  EXPECT_TRUE(AllZeros(common + "zero.bin", kSize));
  EXPECT_LT(peakWorkingSet_, baseline + kCopyMemoryBound);
}

// The common folder on a small volume (ROBUST_SMALL_VOLUME, a drive root
// such as "T:\" that `make robust` maps to a 2 MB tmpfs) that holds an
// earlier installation: the new files fit the free space by their sizes
// (the wizard's check passes) but not by the volume's blocks, and a member
// that replaces a file runs out of space. The run stops with that member's
// message; the file it was to replace and the files after it are the old
// ones, the new files before it are gone, and nothing is left beside them.
TEST_F(SetupExeHeavy, DISABLED_DiskFullOnASmallVolume) {
  const char* volume = std::getenv("ROBUST_SMALL_VOLUME");
  ASSERT_TRUE(volume && *volume) << "ROBUST_SMALL_VOLUME names no volume (make robust maps one)";
  const std::string common = base::IncludeTrailingBackslash(volume) + "Common\\";
  base::Env& env = base::Env::Default();
  base::DeleteFolderTree(env, common);
  PackageSpec spec;
  for (int i = 0; i < 90; ++i) spec.items.push_back({"Common\\New\\g" + std::to_string(i) + ".txt", "new"});
  spec.items.push_back({"Common\\Many\\big.dat", Text(200000, "big")});
  // The earlier installation: 400 small files, one page each.
  for (int i = 0; i < 400; ++i) {
    const std::string name = "Many\\f" + std::to_string(i) + ".txt";
    ASSERT_TRUE(base::ForceDirectories(env, common + "Many"));
    ASSERT_TRUE(base::WriteStringToFile(env, common + name, "old"));
    spec.items.push_back({"Common\\" + name, "new"});
  }
  ASSERT_TRUE(base::WriteStringToFile(env, common + "Many\\big.dat", "old big"));
  spec.items.push_back({"User\\u.txt", "u"});
  WritePackage(dir_ / "dist\\_setup.dat", spec);

  Start(Auto(common, dir_ / "User\\"));
  EXPECT_EQ(AnswerBox("Ошибка", "OK", 120000),
            "Ошибка при копировании файла (Common\\Many\\big.dat)." + std::string(kSuffix));
  EXPECT_EQ(WaitExit(60000), 2u);
  EXPECT_EQ(ReadAll(common + "Many\\big.dat"), "old big");
  for (int i = 0; i < 400; ++i) EXPECT_EQ(ReadAll(common + "Many\\f" + std::to_string(i) + ".txt"), "old");
  // The new files went with the rest of the failed run.
  EXPECT_FALSE(env.DirectoryExists(common + "New"));
  for (const std::string& f : FilesUnder(common)) EXPECT_EQ(f.find(".~"), std::string::npos) << f;
  EXPECT_EQ(FilesUnder(common).size(), 401u);
  EXPECT_TRUE(TempIsEmpty());
  base::DeleteFolderTree(env, common);
}

}  // namespace
