/*
 * Tests the file layer through Env::Default and the FaultEnv wrapper. It covers Windows-1251
 * names, positioned reads and modification times, tree deletion, rename, copy and move rules,
 * attributes, the temporary path, free space, folder creation and DOS date conversions. It also
 * checks that a failed RewriteFile leaves the file's bytes and attributes as they were. Each test
 * works inside its own TempDir, so its files go away even when an ASSERT returns early.
 */
#include "base/env.h"

#include <gtest/gtest.h>

#include "base/testing/fault_env.h"
#include "base/testing/testing.h"

namespace base {
namespace {

using testing_support::TempDir;

TEST(Env, FilesAndFoldersWithCyrillicNames) {
  TempDir dir;
  Env& env = Env::Default();
  const std::string folder = dir / "\xCF\xE0\xEF\xEA\xE0";  // "Папка"
  ASSERT_TRUE(env.CreateDir(folder));
  // Creating a folder that already exists reports false.
  EXPECT_FALSE(env.CreateDir(folder));
  EXPECT_TRUE(env.DirectoryExists(folder));
  // A folder does not count as a file for FileExists.
  EXPECT_FALSE(env.FileExists(folder));
  ASSERT_TRUE(WriteStringToFile(env, folder + "\\\xF4\xE0\xE9\xEB.txt", "abc"));
  std::vector<DirEntry> entries;
  ASSERT_TRUE(env.ListDir(folder, &entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "\xF4\xE0\xE9\xEB.txt");
  EXPECT_EQ(entries[0].size, 3u);
  EXPECT_FALSE(entries[0].attributes & kAttrDirectory);
  std::string data;
  ASSERT_TRUE(ReadFileToString(env, folder + "\\\xF4\xE0\xE9\xEB.txt", &data));
  EXPECT_EQ(data, "abc");
  // RemoveDir refuses a folder that still has content.
  EXPECT_FALSE(env.RemoveDir(folder));  // not empty
}

TEST(Env, ReadAtAndTimes) {
  TempDir dir;
  Env& env = Env::Default();
  dir.Write("f.bin", "0123456789");
  auto f = env.OpenRead(dir / "f.bin");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Size(), 10u);
  char buf[8];
  size_t got = 0;
  // From offset 7 of 10 bytes only 3 remain, so got is 3 although the buffer holds 8; a short read
  // still succeeds.
  ASSERT_TRUE(f->ReadAt(7, buf, sizeof buf, &got));
  EXPECT_EQ(std::string(buf, got), "789");
  // Reading past the end succeeds with zero bytes.
  ASSERT_TRUE(f->ReadAt(20, buf, sizeof buf, &got));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(env.OpenRead(dir / "missing"), nullptr);

  // The check is the round trip: the time set must read back as the same FileTime.
  const FileTime t = DosDateTimeToFileTime(0x5A8C6B2Du);
  ASSERT_TRUE(env.SetModifiedTime(dir / "f.bin", t));
  FileTime back = 0;
  ASSERT_TRUE(env.GetModifiedTime(dir / "f.bin", &back));
  EXPECT_EQ(back, t);
}

TEST(Env, DeleteFolderTreeRemovesEverything) {
  TempDir dir;
  Env& env = Env::Default();
  dir.Write("t\\a\\b\\c.txt", "x");
  dir.Write("t\\d.txt", "y");
  ASSERT_TRUE(env.CreateDir(dir / "t\\empty"));
  // A trailing backslash is accepted on the folder to delete.
  DeleteFolderTree(env, dir / "t\\");
  EXPECT_FALSE(env.DirectoryExists(dir / "t"));
  DeleteFolderTree(env, "C:");  // too short: left alone, no crash
}

TEST(Env, RenameCopyRemoveAndTempPath) {
  TempDir dir;
  Env& env = Env::Default();
  dir.Write("a.txt", "aaa");
  dir.Write("b.txt", "b");
  // RenameFile will not replace an existing target, while CopyFileTo does.
  EXPECT_FALSE(env.RenameFile(dir / "a.txt", dir / "b.txt"));  // the target exists
  EXPECT_TRUE(env.CopyFileTo(dir / "a.txt", dir / "b.txt"));   // replaces
  EXPECT_EQ(dir.Read("b.txt"), "aaa");
  EXPECT_TRUE(env.RenameFile(dir / "a.txt", dir / "c.txt"));
  EXPECT_FALSE(env.FileExists(dir / "a.txt"));
  dir.Write("d.txt", "ddd");
  EXPECT_TRUE(env.MoveOver(dir / "b.txt", dir / "d.txt"));  // replaces in one step
  EXPECT_FALSE(env.FileExists(dir / "b.txt"));
  EXPECT_EQ(dir.Read("d.txt"), "aaa");
  EXPECT_TRUE(env.MoveOver(dir / "d.txt", dir / "e.txt"));  // or just moves
  EXPECT_EQ(dir.Read("e.txt"), "aaa");
  uint64_t size = 0;
  EXPECT_TRUE(env.GetFileSize(dir / "c.txt", &size));
  EXPECT_EQ(size, 3u);
  EXPECT_FALSE(env.GetFileSize(dir.Path(), &size));  // a folder has none
  uint32_t attrs = 0;
  // SetAttributes replaces the whole set: setting kAttrArchive below clears read-only, and only
  // then does RemoveFile succeed.
  ASSERT_TRUE(env.SetAttributes(dir / "c.txt", kAttrReadOnly));
  ASSERT_TRUE(env.GetAttributes(dir / "c.txt", &attrs));
  EXPECT_TRUE(attrs & kAttrReadOnly);
  ASSERT_TRUE(env.SetAttributes(dir / "c.txt", kAttrArchive));
  EXPECT_TRUE(env.RemoveFile(dir / "c.txt"));
  EXPECT_FALSE(env.GetAttributes(dir / "c.txt", &attrs));
  // Removing a file that no longer exists reports false.
  EXPECT_FALSE(env.RemoveFile(dir / "c.txt"));

  std::string temp = env.TempPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_TRUE(env.DirectoryExists(temp));
  uint64_t free = 0;
  EXPECT_TRUE(env.FreeSpace(dir.Path(), &free));
  EXPECT_GT(free, 0u);
  // The drive root is the prefix up to and including the first backslash, e.g. "C:\\".
  EXPECT_EQ(env.DriveType(dir.Path().substr(0, dir.Path().find('\\') + 1)), DriveKind::kFixed);
}

TEST(Env, ForceDirectories) {
  TempDir dir;
  Env& env = Env::Default();
  // Works with or without a trailing backslash, and folders that already exist count as success.
  EXPECT_TRUE(ForceDirectories(env, dir / "x\\y\\z\\"));
  EXPECT_TRUE(env.DirectoryExists(dir / "x\\y\\z"));
  EXPECT_TRUE(ForceDirectories(env, dir / "x\\y"));
  EXPECT_TRUE(ForceDirectories(env, dir / "s/t.u/v/"));  // "/" separates as well
  EXPECT_TRUE(env.DirectoryExists(dir / "s\\t.u\\v"));
}

TEST(Env, DosAndDateTimeConversions) {
  // 2025-04-12 13:25:26 as a DOS date-time.
  const uint32_t dos = (uint32_t(2025 - 1980) << 25) | (4u << 21) | (12u << 16) | (13u << 11) |
                       (25u << 5) | (26u / 2);
  // DOS layout: years after 1980 from bit 25, month from bit 21, day from bit 16, hour from bit
  // 11, minute from bit 5, and seconds halved in the low bits (26 is stored as 13).
  FileTime t = DosDateTimeToFileTime(dos);
  EXPECT_EQ(FileTimeToDosDateTime(t), dos);
  double dt = FileTimeToDateTime(t);
  EXPECT_EQ(static_cast<int>(dt), 45759);  // days since 1899-12-30
  // The fraction of the day is 48326 / 86400 seconds.
  EXPECT_NEAR(dt - 45759, (13 * 3600 + 25 * 60 + 26) / 86400.0, 1e-9);
  EXPECT_EQ(DateTimeToFileTime(dt), t);
  EXPECT_EQ(FileTimeToDosDateTime(DateTimeToFileTime(1.0)), 0x00210000u);  // before 1980
}

// The shared fault-injecting Env: rules by call and path, a full disk, and
// the create that Windows refuses over a hidden or system file.
TEST(FaultEnv, FailsChosenCallsAndRunsOutOfSpace) {
  TempDir dir;
  // Wraps the default Env, so files really change on disk while faults are injected around the
  // calls.
  testing_support::FaultEnv env(Env::Default());
  using testing_support::Op;
  env.Fail(Op::kOpenWrite, "b.txt", 1, 1);  // the second open of b.txt only
  EXPECT_TRUE(WriteStringToFile(env, dir / "b.txt", "1"));
  EXPECT_FALSE(WriteStringToFile(env, dir / "b.txt", "2"));
  EXPECT_TRUE(WriteStringToFile(env, dir / "b.txt", "3"));
  EXPECT_TRUE(WriteStringToFile(env, dir / "a.txt", "x"));
  // The refused open is counted too: four open attempts in all.
  EXPECT_EQ(env.Count(Op::kOpenWrite), 4);
  EXPECT_TRUE(env.Saw(Op::kOpenWrite, "a.txt"));
  // The refused write left "1" in place, and the third write replaced it.
  EXPECT_EQ(dir.Read("b.txt"), "3");

  env.ClearFaults();
  // Files whose path contains "full" get room for 5 bytes in all.
  env.DiskFull(5, "full");
  auto f = env.OpenWrite(dir / "full.bin");
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->Write("1234", 4));
  // The second write fits one byte, fails, and leaves "12345" on disk.
  EXPECT_FALSE(f->Write("5678", 4)) << "the fifth byte fits, the rest does not";
  EXPECT_TRUE(f->Close());
  EXPECT_EQ(dir.Read("full.bin"), "12345");
  auto shared = env.OpenShared(dir / "full.bin", true);
  ASSERT_TRUE(shared);
  // Rewriting existing bytes needs no new space, but growing the file to 6 bytes does and fails.
  EXPECT_TRUE(shared->WriteAt(0, "abcde", 5)) << "overwriting takes no space";
  EXPECT_FALSE(shared->Truncate(6));
  shared.reset();
  EXPECT_EQ(dir.Read("full.bin"), "abcde");

  dir.Write("hidden.ini", "old");
  ASSERT_TRUE(env.SetAttributes(dir / "hidden.ini", kAttrHidden));
  // Creating over a hidden file is refused, and so is MoveOver onto it; an existing hidden file
  // still opens in place with its content intact.
  EXPECT_EQ(env.OpenWrite(dir / "hidden.ini"), nullptr);
  EXPECT_FALSE(env.MoveOver(dir / "a.txt", dir / "hidden.ini"));
  auto existing = env.OpenShared(dir / "hidden.ini", true);
  ASSERT_TRUE(existing) << "an existing hidden file opens as it is";
  existing.reset();
  // The hidden bit is cleared before the read-only part of the test.
  env.SetAttributes(dir / "hidden.ini", kAttrArchive);
  EXPECT_EQ(dir.Read("hidden.ini"), "old");

  // No write access to a read-only file, whoever runs the test.
  ASSERT_TRUE(env.SetAttributes(dir / "hidden.ini", kAttrReadOnly));
  // A read-only file refuses write access but allows read access.
  EXPECT_EQ(env.OpenShared(dir / "hidden.ini", true), nullptr);
  EXPECT_NE(env.OpenShared(dir / "hidden.ini", false), nullptr);
  env.SetAttributes(dir / "hidden.ini", kAttrArchive);

  // A file cut short under its reader.
  env.ShortReads(2, "hidden");
  std::string data;
  // Reads are cut to 2 bytes, yet ReadFileToString still reports success.
  EXPECT_TRUE(ReadFileToString(env, dir / "hidden.ini", &data));
  EXPECT_EQ(data, "ol");
  env.ClearFaults();
}

// A settings file is saved into itself: longer, shorter or new, and on any
// failure it keeps its bytes, its length and its attributes.
TEST(Env, RewriteFile) {
  using testing_support::Op;
  const std::string old = "[Common]\r\nVersion=1\r\n";
  // A null fault means the save must succeed and leave the new data; with a fault it must fail and
  // leave the old bytes.
  struct Case {
    const char* what;
    std::string data;
    void (*fault)(testing_support::FaultEnv& env);  // nullptr: none
  } cases[] = {
      {"longer", old + "Extra=2\r\n", nullptr},
      {"shorter", "[Common]\r\n", nullptr},
      {"same size", "[Common]\r\nVersion=9\r\n", nullptr},
      {"empty", "", nullptr},
      {"longer, disk full", old + old, [](testing_support::FaultEnv& e) { e.DiskFull(0); }},
      {"longer, disk full in the middle", std::string(5000, 'x'),
       [](testing_support::FaultEnv& e) { e.DiskFull(100); }},
      {"longer, write refused", old + old,
       [](testing_support::FaultEnv& e) { e.Fail(Op::kWrite); }},
      {"shorter, write refused", "x", [](testing_support::FaultEnv& e) { e.Fail(Op::kWrite); }},
      {"shorter, cut refused", "x", [](testing_support::FaultEnv& e) { e.Fail(Op::kTruncate); }},
      {"old bytes unreadable", "x", [](testing_support::FaultEnv& e) { e.Fail(Op::kRead); }},
      {"not openable", "x", [](testing_support::FaultEnv& e) { e.Fail(Op::kOpenShared); }},
  };
  // Each case gets a fresh folder and a fresh FaultEnv, so faults and call records never carry
  // over between cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    testing_support::FaultEnv env(Env::Default());
    const std::string path = dir / "s.ini";
    dir.Write("s.ini", old);
    // Hidden and system are set first; the check below requires both to survive success and
    // failure alike.
    ASSERT_TRUE(env.SetAttributes(path, kAttrHidden | kAttrSystem));
    if (c.fault) c.fault(env);
    // RewriteFile must return true exactly when no fault was injected.
    EXPECT_EQ(RewriteFile(env, path, c.data), c.fault == nullptr);
    // Faults are cleared so the checks below are not themselves refused.
    env.ClearFaults();
    EXPECT_EQ(dir.Read("s.ini"), c.fault ? old : c.data);
    uint32_t attributes = 0;
    ASSERT_TRUE(env.GetAttributes(path, &attributes));
    EXPECT_EQ(attributes & (kAttrHidden | kAttrSystem), uint32_t(kAttrHidden | kAttrSystem));
    // These checks hold in every case, successful ones included: the file must be changed in
    // place.
    EXPECT_FALSE(env.Saw(Op::kOpenWrite, "")) << "never emptied by a create";
    EXPECT_FALSE(env.Saw(Op::kRename, "")) << "never replaced by another file";
    EXPECT_FALSE(env.Saw(Op::kRemoveFile, ""));
  }

  // A new file; one that cannot be written is not left behind.
  TempDir dir;
  testing_support::FaultEnv env(Env::Default());
  // A missing file is created.
  EXPECT_TRUE(RewriteFile(env, dir / "new.ini", "abc"));
  EXPECT_EQ(dir.Read("new.ini"), "abc");
  // Three bytes do not fit in two, so the save fails and the partly written new file must not
  // remain.
  env.DiskFull(2);
  EXPECT_FALSE(RewriteFile(env, dir / "full.ini", "abc"));
  EXPECT_FALSE(env.FileExists(dir / "full.ini"));
}

}  // namespace
}  // namespace base
