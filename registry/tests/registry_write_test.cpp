// Writing the disk file when things go wrong: a full disk, refused writes,
// hidden, system and read-only files, a file whose folder has a dot.
#include <gtest/gtest.h>

#include <functional>

#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "registry/disk_file.h"
#include "registry/share_registry.h"
#include "registry/tests/registry_test_util.h"

namespace registry {
namespace {

using testing_support::FaultEnv;
using testing_support::Op;
using testing_util::FileBuilder;

constexpr int32_t kSize = 1 << 20;
constexpr uint32_t kHiddenSystem = base::kAttrHidden | base::kAttrSystem;

// A failed flush leaves the file with its bytes, its length and its
// attributes; a backup made by the flush is a copy of the file as it was.
TEST(RegistryWrite, FailedWriteLeavesTheFileAsItWas) {
  const std::string oldFile =
      FileBuilder().Node("Тевра-Софт", "", 0, 1).Node("Users", std::string(300, 'u'), 1, 0).Bytes();
  const std::string longer = oldFile + std::string(100, 'x');
  const std::string shorter = EmptyRegistryFile();
  struct Case {
    const char* what;
    bool backup;  // a backup of the file's size: the file is written in place
    uint32_t attributes;
    void (*fault)(FaultEnv& env);
    const std::string* bytes;
  } cases[] = {
      {"disk full, in place", true, kHiddenSystem, [](FaultEnv& e) { e.DiskFull(0); }, &longer},
      {"disk full, first backup", false, base::kAttrHidden, [](FaultEnv& e) { e.DiskFull(0); },
       &longer},
      {"write refused, in place", true, base::kAttrReadOnly,
       [](FaultEnv& e) { e.Fail(Op::kWrite); }, &shorter},
      {"growing refused, in place", true, base::kAttrSystem | base::kAttrReadOnly,
       [](FaultEnv& e) { e.Fail(Op::kTruncate); }, &longer},
      {"growing refused, first backup", false, 0, [](FaultEnv& e) { e.Fail(Op::kTruncate); },
       &longer},
      {"not openable, first backup", false, base::kAttrSystem,
       [](FaultEnv& e) { e.Fail(Op::kOpenShared); }, &shorter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    FaultEnv env(base::Env::Default());
    const std::string path = dir / "profile.prx";
    dir.Write("profile.prx", oldFile);
    if (c.backup) dir.Write("profile.bkp", std::string(oldFile.size(), 'b'));
    ASSERT_TRUE(env.SetAttributes(path, c.attributes | base::kAttrArchive));
    c.fault(env);
    EXPECT_FALSE(WriteRegistryFile(env, path, *c.bytes));
    env.ClearFaults();
    uint32_t attributes = 0;
    ASSERT_TRUE(env.GetAttributes(path, &attributes));
    EXPECT_EQ(attributes & (kHiddenSystem | base::kAttrReadOnly), c.attributes);
    env.SetAttributes(path, base::kAttrArchive);
    EXPECT_EQ(dir.Read("profile.prx"), oldFile);
    EXPECT_EQ(dir.Read("profile.bkp"), c.backup ? std::string(oldFile.size(), 'b') : oldFile);
    EXPECT_FALSE(env.Saw(Op::kOpenWrite, ""));
  }
}

// A shorter tree goes over the old one with zeros up to the old length and
// the file is cut after that: a writer stopped before the cut (here the cut
// is refused) leaves a file that loads as the new tree, not the new tree
// followed by the old one's tail.
TEST(RegistryWrite, AShorterTreeIsPaddedBeforeTheFileIsCut) {
  const std::string oldFile = FileBuilder()
                                  .Node("Тевра-Софт", "", 0, 2)
                                  .Node("A", std::string(300, 'a'), 1, 0)
                                  .Node("B", std::string(300, 'b'), 1, 0)
                                  .Bytes();
  const std::string newFile = FileBuilder().Node("Тевра-Софт", "", 0, 1).Node("A", "1", 1, 0).Bytes();
  for (bool cutRefused : {false, true}) {
    SCOPED_TRACE(cutRefused ? "cut refused" : "cut");
    testing_support::TempDir dir;
    FaultEnv env(base::Env::Default());
    const std::string path = dir / "profile.prx";
    dir.Write("profile.prx", oldFile);
    if (cutRefused) env.Fail(Op::kTruncate);
    EXPECT_TRUE(WriteRegistryFile(env, path, newFile));
    const std::string onDisk = dir.Read("profile.prx");
    EXPECT_EQ(onDisk, cutRefused ? newFile + std::string(oldFile.size() - newFile.size(), '\0')
                                 : newFile);
    testing_util::BlockTree t(kSize, "PADDED");
    base::MemoryFile source(onDisk);
    LoadTree(t.tree, source, path);
    EXPECT_EQ(SaveTree(t.tree), newFile);
  }
}

// Windows will not create a file anew over a hidden or system one: the
// flush writes into the file, which keeps its bits.
TEST(RegistryWrite, HiddenAndSystemFilesAreWrittenInPlace) {
  testing_support::TempDir dir;
  FaultEnv env(base::Env::Default());
  const std::string path = dir / "Profiles.map";
  dir.Write("Profiles.map", EmptyRegistryFile());
  dir.Write("Profiles.bkp", EmptyRegistryFile());
  ASSERT_TRUE(env.SetAttributes(path, kHiddenSystem));
  {
    TShareRegistry reg(path, kSize, env);
    reg.OpenKey("Тевра-Софт\\Map");
    ASSERT_TRUE(reg.FlushNow());
    EXPECT_EQ(dir.Read("Profiles.map"), SaveTree(reg.Tree()));
  }
  uint32_t attributes = 0;
  ASSERT_TRUE(env.GetAttributes(path, &attributes));
  EXPECT_EQ(attributes & kHiddenSystem, kHiddenSystem);
  EXPECT_EQ(dir.Read("Profiles.bkp"), EmptyRegistryFile());
  EXPECT_FALSE(env.Saw(Op::kOpenWrite, ""));
}

// A registry that cannot write its new file whole does not leave it behind.
TEST(RegistryWrite, NewFileOnAFullDisk) {
  testing_support::TempDir dir;
  FaultEnv env(base::Env::Default());
  env.DiskFull(10);
  const std::string path = dir / "profile.prx";
  try {
    TShareRegistry reg(path, kSize, env);
    ADD_FAILURE() << "created";
  } catch (const ERegistryError& e) {
    EXPECT_EQ(e.Message(), "Реестр: Не удалось создать файл реестра " + path + ".");
  }
  EXPECT_FALSE(env.FileExists(path));
}

// The backup lies beside the file even when "/" separates the folder, whose
// name has a dot, from a file name without an extension.
TEST(RegistryWrite, BackupBesideAFileInAFolderWithADot) {
  testing_support::TempDir dir;
  base::Env& env = base::Env::Default();
  dir.Write("d.dir\\reg", "old");
  const std::string path = dir / "d.dir/reg";
  ASSERT_TRUE(WriteRegistryFile(env, path, "new"));
  EXPECT_EQ(dir.Read("d.dir\\reg"), "new");
  EXPECT_EQ(dir.Read("d.dir\\reg.bkp"), "old");
  EXPECT_FALSE(env.FileExists(dir / "d.bkp"));
}

// Where no copy can be made beside the file (no right to create files in
// its folder, no room), the file is still written in place, as it was
// before there were copies, and no copy is left.
TEST(RegistryWrite, WithoutACopyTheFileIsWrittenInPlace) {
  const std::string oldFile =
      FileBuilder().Node("Тевра-Софт", "", 0, 1).Node("A", std::string(50, 'a'), 1, 0).Bytes();
  const std::string newFile = FileBuilder().Node("Тевра-Софт", "", 0, 1).Node("A", "1", 1, 0).Bytes();
  for (bool noRoom : {false, true}) {
    SCOPED_TRACE(noRoom ? "no room for the copy" : "copy not created");
    testing_support::TempDir dir;
    FaultEnv env(base::Env::Default());
    const std::string path = dir / "profile.prx";
    dir.Write("profile.prx", oldFile);
    if (noRoom) {
      env.DiskFull(10, ".pending");
    } else {
      env.Fail(Op::kOpenShared, ".pending");
    }
    EXPECT_TRUE(WriteRegistryFile(env, path, newFile));
    EXPECT_EQ(dir.Read("profile.prx"), newFile);
    EXPECT_FALSE(env.FileExists(PendingCopyName(path)));
  }
}

// What the next opener makes of a file and the pending copy beside it: the
// copy when the file is marked as being written or does not load and the
// copy is whole; the file otherwise. The file is put right and the copy
// goes; a copy cut short is never taken.
TEST(RegistryWrite, TheLoaderTakesAWholePendingCopyOnlyForAFileBeingWritten) {
  const std::string fileTree =
      FileBuilder().Node("Тевра-Софт", "", 0, 1).Node("File", "1", 1, 0).Bytes();
  const std::string copyTree =
      FileBuilder().Node("Тевра-Софт", "", 0, 1).Node("Copy", "2", 1, 0).Bytes();
  std::string marked = fileTree;
  marked.replace(0, 5, kWritingMark);
  // Part of a longer tree over the old one.
  const std::string damaged = copyTree.substr(0, copyTree.size() - 3) + fileTree.substr(80);
  const std::string copy = PendingCopyOf(copyTree);
  const std::string cutCopy = copy.substr(0, copy.size() - 1);
  struct Case {
    const char* what;
    const std::string& file;
    const std::string& copy;
    const std::string* loaded;  // nullptr: the damage is reported
  } cases[] = {
      {"marked file, whole copy", marked, copy, &copyTree},
      {"damaged file, whole copy", damaged, copy, &copyTree},
      {"whole file, whole copy", fileTree, copy, &fileTree},
      {"marked file, copy cut short", marked, cutCopy, &fileTree},
      {"damaged file, copy cut short", damaged, cutCopy, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    const std::string path = dir / "profile.prx";
    dir.Write("profile.prx", c.file);
    dir.Write("profile.prx.pending", c.copy);
    try {
      TShareRegistry reg(path, kSize, base::Env::Default());
      ASSERT_NE(c.loaded, nullptr);
      EXPECT_EQ(SaveTree(reg.Tree()), *c.loaded);
    } catch (const ERegistryError& e) {
      EXPECT_EQ(c.loaded, nullptr) << e.Message();
      EXPECT_EQ(dir.Read("profile.prx"), c.file);
      EXPECT_EQ(dir.Read("profile.prx.pending"), c.copy);
      continue;
    }
    if (c.loaded == &copyTree) {
      EXPECT_EQ(dir.Read("profile.prx"), copyTree);
    }
    EXPECT_FALSE(base::Env::Default().FileExists(PendingCopyName(path)));
  }
}

// A writer killed anywhere in a flush: after every call that changes a
// file, and inside every write at every byte. The next opener loads the old
// tree or the new one, never a damaged one, and puts the file right, so
// that it loads in place as well and no copy is left beside it.
TEST(RegistryWrite, AWriterKilledAnywhereLeavesTheOldTreeOrTheNew) {
  const std::string oldFile = FileBuilder()
                                  .Node("Тевра-Софт", "", 0, 2)
                                  .Node("A", std::string(20, 'a'), 1, 0)
                                  .Node("B", std::string(20, 'b'), 1, 0)
                                  .Bytes();
  const std::string longer = FileBuilder()
                                 .Node("Тевра-Софт", "", 0, 2)
                                 .Node("A", std::string(60, 'A'), 1, 0)
                                 .Node("B", std::string(20, 'b'), 1, 0)
                                 .Bytes();
  const std::string shorter = FileBuilder()
                                  .Node("Тевра-Софт", "", 0, 2)
                                  .Node("A", "1", 1, 0)
                                  .Node("B", std::string(20, 'b'), 1, 0)
                                  .Bytes();
  const std::string sameSize = FileBuilder()
                                   .Node("Тевра-Софт", "", 0, 2)
                                   .Node("A", std::string(20, 'c'), 1, 0)
                                   .Node("B", std::string(20, 'b'), 1, 0)
                                   .Bytes();
  // Small heaps: a few thousand registries are opened.
  constexpr int32_t kSmall = 1 << 16;
  for (const std::string* newFile : {&longer, &shorter, &sameSize}) {
    // How much a whole flush writes and how many changing calls it makes.
    uint64_t bytes = 0;
    int changing = 0;
    {
      testing_support::TempDir dir;
      dir.Write("profile.prx", oldFile);
      FaultEnv env(base::Env::Default());
      env.skipFlushes = true;
      ASSERT_TRUE(WriteRegistryFile(env, dir / "profile.prx", *newFile));
      bytes = env.BytesWritten();
      changing = env.ChangingCalls();
    }
    ASSERT_GT(bytes, 2 * newFile->size());
    int oldTrees = 0, newTrees = 0;
    auto killAndLoad = [&](const std::string& what, const std::function<void(FaultEnv&)>& kill) {
      SCOPED_TRACE(what + " of " + std::to_string(newFile->size()) + " bytes");
      testing_support::TempDir dir;
      dir.Write("profile.prx", oldFile);
      const std::string path = dir / "profile.prx";
      {
        FaultEnv env(base::Env::Default());
        env.skipFlushes = true;
        kill(env);
        WriteRegistryFile(env, path, *newFile);
        ASSERT_TRUE(env.Killed());
      }
      std::string loaded;
      try {
        FaultEnv env(base::Env::Default());
        env.skipFlushes = true;
        TShareRegistry reg(path, kSmall, env);
        loaded = SaveTree(reg.Tree());
      } catch (const base::EError& e) {
        FAIL() << e.Message();
      }
      if (loaded == oldFile) {
        ++oldTrees;
      } else {
        ++newTrees;
        ASSERT_EQ(loaded, *newFile);
      }
      testing_util::BlockTree inPlace(kSmall, "IN PLACE");
      const std::string onDisk = dir.Read("profile.prx");
      base::MemoryFile source(onDisk);
      LoadTree(inPlace.tree, source, path);
      EXPECT_EQ(SaveTree(inPlace.tree), loaded);
      EXPECT_FALSE(base::Env::Default().FileExists(PendingCopyName(path)));
    };
    for (uint64_t b = 0; b < bytes && !HasFailure(); ++b) {
      killAndLoad("killed after " + std::to_string(b) + " bytes",
                  [&](FaultEnv& env) { env.KillAfterBytes(b); });
    }
    for (int n = 0; n < changing && !HasFailure(); ++n) {
      killAndLoad("killed at call " + std::to_string(n),
                  [&](FaultEnv& env) { env.KillAtCall(n); });
    }
    EXPECT_GT(oldTrees, 0);
    EXPECT_GT(newTrees, 0);
  }
}

}  // namespace
}  // namespace registry
