// The disk file: loading, damaged files, saving with backup and lock.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "base/strings.h"
#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "registry/disk_file.h"
#include "registry/share_registry.h"
#include "registry/tests/registry_test_util.h"

namespace registry {
namespace {

using testing_util::ChildNames;
using testing_util::FileBuilder;
using testing_support::FaultEnv;
using testing_support::Op;

constexpr int32_t kSize = 1 << 20;

// What a file holds, loaded without a registry object.
struct LoadedTree : testing_util::BlockTree {
  // Loads `bytes` into a fresh heap of kSize named "LOADED", with no registry object and no disk
  // file, so a test can look at the tree the loader builds; "mem" is the name the loader gets for
  // its source.
  explicit LoadedTree(const std::string& bytes) : BlockTree(kSize, "LOADED") {
    base::MemoryFile source(bytes);
    LoadTree(tree, source, "mem");
  }
};

// Each test gets its own TempDir, and Path and Read default to its "reg.prx", so no test sees
// another's file or backup.
class RegistryFileTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name = "reg.prx") { return dir / name; }
  std::string Read(const std::string& name = "reg.prx") { return dir.Read(name); }
  bool Exists(const std::string& name) { return base::Env::Default().FileExists(dir / name); }

  testing_support::TempDir dir;
};

// The file of a fresh registry: an empty root "Тевра-Софт", put together by
// hand.
std::string EmptyFile() { return FileBuilder().Node("Тевра-Софт", "", 0, 0).Bytes(); }

TEST_F(RegistryFileTest, MissingFileIsCreatedWithAnEmptyRoot) {
  TShareRegistry reg(Path(), kSize, base::Env::Default());
  EXPECT_EQ(Read(), EmptyFile());
  // 115 bytes: an 84-byte signature area and an 8-byte version, then the root as a 4-byte name
  // length and the 10-byte name, a 4-byte value length with no value bytes, a 1-byte type and a
  // 4-byte child count of zero.
  EXPECT_EQ(Read().size(), 84u + 8 + 4 + 10 + 4 + 1 + 4);
  EXPECT_EQ(reg.RootName(), "Тевра-Софт");
  // A count of 1 shows that this object was the first opener, so it created the file itself.
  EXPECT_EQ(reg.AttachCount(), 1);
  EXPECT_EQ(reg.Tree().ChildCount(reg.Tree().Root()), 0);
}

// Only one byte is changed in each case: bytes 0 and 4 are not checked, any byte from 5 to 83 is
// the signature and any from 84 to 91 is the version; a file cut to 50 bytes is refused as well.
TEST_F(RegistryFileTest, SignatureAndVersion) {
  std::string good = FileBuilder().Node("Тевра-Софт", "", 0, 0).Bytes();
  struct Case {
    size_t at;  // byte changed
    const char* error;  // nullptr: loads
  } cases[] = {
      {0, nullptr},
      {4, nullptr},
      {5, "Реестр: Файл %s не является файлом реестра программных продуктов Тевра-Софт"},
      {83, "Реестр: Файл %s не является файлом реестра программных продуктов Тевра-Софт"},
      {84, "Реестр: Файл реестра программных продуктов Тевра-Софт %s имеет версию, отличную от "
           "версии, поддерживаемой программой"},
      {91, "Реестр: Файл реестра программных продуктов Тевра-Софт %s имеет версию, отличную от "
           "версии, поддерживаемой программой"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    std::string bytes = good;
    bytes[c.at] = '#';
    dir.Write("reg.prx", bytes);
    if (!c.error) {
      TShareRegistry reg(Path(), kSize, base::Env::Default());
      EXPECT_EQ(reg.RootName(), "Тевра-Софт");
      continue;
    }
    try {
      TShareRegistry reg(Path(), kSize, base::Env::Default());
      ADD_FAILURE() << "loaded";
    } catch (const ERegistryError& e) {
      EXPECT_EQ(e.Message(), base::Format(c.error, {Path()}));
    }
    // A refused file must keep the bytes it had, changed byte included: a failed load writes
    // nothing.
    EXPECT_EQ(Read(), bytes) << "a refused file is left as it is";
  }
  dir.Write("reg.prx", good.substr(0, 50));
  EXPECT_THROW(TShareRegistry(Path(), kSize, base::Env::Default()), ERegistryError);
}

TEST_F(RegistryFileTest, SavedTreeLoadsBack) {
  std::string saved;
  {
    TShareRegistry reg(Path(), kSize, base::Env::Default());
    reg.ImportTextData(
        "[Тевра-Софт\\A\\B]\n\"v\"=S:1\n\"w\"=I:2\n[Тевра-Софт\\C]\n\"(По умолчанию)\"=S:d\n");
    ASSERT_TRUE(reg.FlushNow());
    saved = SaveTree(reg.Tree());
    // The file lists keys depth first, each with its count of children, so the root holds 2 (A and
    // C) and B holds 2 values; a value carries its type and a key carries type 0.
    EXPECT_EQ(Read(), FileBuilder()
                          .Node("Тевра-Софт", "", 0, 2)
                          .Node("A", "", 0, 1)
                          .Node("B", "", 0, 2)
                          .Node("v", "1", kRegString, 0)
                          .Node("w", "2", kRegInteger, 0)
                          .Node("C", "", 0, 1)
                          .Node("(По умолчанию)", "d", kRegString, 0)
                          .Bytes());
  }
  TShareRegistry reg(Path(), kSize, base::Env::Default());
  // The first object is gone at this point, so the shared memory was released; a count of 1 proves
  // the tree was read from the file and not taken over from memory.
  EXPECT_EQ(reg.AttachCount(), 1) << "loaded afresh from the file";
  EXPECT_EQ(SaveTree(reg.Tree()), saved);
}

// With no Flush, a change lives only in the shared memory, and that memory goes with the last
// object that holds it, so the next opener reads the old file again.
TEST_F(RegistryFileTest, UnsavedChangesGoWithTheLastOpener) {
  {
    TShareRegistry reg(Path(), kSize, base::Env::Default());
    reg.OpenKey("Тевра-Софт\\Unsaved");
  }
  TShareRegistry reg(Path(), kSize, base::Env::Default());
  EXPECT_EQ(reg.Tree().ChildCount(reg.Tree().Root()), 0);
  EXPECT_EQ(Read(), EmptyFile());
}

TEST_F(RegistryFileTest, ImportFromAFile) {
  // CRLF line ends and a quoted value: the import stores "1.0" without the quotes.
  dir.Write("image.~mp", "[Тевра-Софт\\%Версия%]\r\n\"Zev32\"=S:\"1.0\"\r\n");
  TShareRegistry reg(Path(), kSize, base::Env::Default());
  reg.ImportText(dir / "image.~mp");
  reg.OpenKey("Тевра-Софт\\%Версия%");
  EXPECT_EQ(reg.Tree().Value(reg.Tree().FindChild(reg.Tree().CurrentKey(), "Zev32")), "1.0");
  try {
    reg.ImportText(dir / "missing.~mp");
    ADD_FAILURE();
  } catch (const ERegistryError& e) {
    EXPECT_EQ(e.Message(), "Реестр: Не удалось прочитать файл " + (dir / "missing.~mp") + ".");
  }
}

// The root's name as the file gives it, and as a save writes it back: the
// heap keeps names as NUL-terminated strings, so a name is kept up to its
// first NUL, and an empty one gives "Тевра-Софт".
TEST_F(RegistryFileTest, RootNameFromTheFile) {
  using namespace std::string_literals;
  // RootName gives the stored name only for "Экспо-Софт" and "Тевра-Софт" in every other case, but
  // the save keeps what the heap kept: a name cut at its first NUL, and "Тевра-Софт" when nothing
  // is left.
  struct Case {
    std::string stored;
    const char* rootName;
    const char* saved;
  } cases[] = {
      {"Экспо-Софт", "Экспо-Софт", "Экспо-Софт"},
      {"", "Тевра-Софт", "Тевра-Софт"},
      {"Прочая-Софт", "Тевра-Софт", "Прочая-Софт"},
      {"\0\0рва-Софт"s, "Тевра-Софт", "Тевра-Софт"},
      {"Экспо\0Софт"s, "Тевра-Софт", "Экспо"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    dir.Write("reg.prx", FileBuilder().Node(c.stored, "root value", 0, 1).Node("A", "", 0, 0).Bytes());
    TShareRegistry reg(Path(), kSize, base::Env::Default());
    EXPECT_EQ(reg.RootName(), c.rootName);
    EXPECT_EQ(reg.Tree().Value(reg.Tree().Root()), "root value");
    // A path under "Тевра-Софт" reaches the root's child whatever name the file gave the root.
    reg.OpenKey("Тевра-Софт\\A");
    EXPECT_EQ(reg.Tree().Parent(reg.Tree().CurrentKey()), reg.Tree().Root());
    ASSERT_TRUE(reg.FlushNow());
    EXPECT_EQ(Read(), FileBuilder().Node(c.saved, "root value", 0, 1).Node("A", "", 0, 0).Bytes());
  }
}

// The offsets follow from the layout: 92 is where the body starts (84 + 8), and 97 skips the
// 4-byte length and the name "R". Each key with empty name and value takes 14 bytes, so the
// unexpected key "b" starts at 92 + 14 + 14 = 120, and the data after a lone root start at 106,
// zeros included.
TEST_F(RegistryFileTest, DamagedFilesAreRefusedAndKept) {
  const std::string cut = "повреждён: файл обрывается";
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;  // a part of the message
  } cases[] = {
      {"cut in the root name", FileBuilder().U32(10).Raw("Тев").Bytes(), cut},
      {"cut before the type", FileBuilder().Text("R").Text("").Bytes(), cut},
      {"cut in a child", FileBuilder().Node("R", "", 0, 1).Text("child").Text("value").Bytes(),
       cut},
      {"name longer than 1024", FileBuilder().Text(std::string(1025, 'a')).Bytes(),
       "длина имени раздела больше 1024 (смещение 92)"},
      {"value longer than 1024", FileBuilder().Text("R").Text(std::string(1025, 'v')).Bytes(),
       "длина значения больше 1024 (смещение 97)"},
      {"length past the end", FileBuilder().U32(1000).Raw("abc").Bytes(), cut},
      {"huge child count", FileBuilder().Node("R", "", 0, 0xFFFFFFFF).Node("a", "", 0, 0).Bytes(),
       "число подразделов больше, чем может поместиться в файле"},
      {"count too low", FileBuilder().Node("R", "", 0, 1).Node("a", "", 0, 0).Node("b", "", 0, 0).Bytes(),
       "после последнего раздела есть лишние данные (смещение 120)"},
      {"a byte after zeros", FileBuilder().Node("R", "", 0, 0).Bytes() + std::string(5000, '\0') + "x",
       "после последнего раздела есть лишние данные (смещение 106)"},
      {"count too high", FileBuilder().Node("R", "", 0, 2).Node("a", "", 0, 0).Bytes(),
       "число подразделов больше, чем может поместиться в файле"},
      {"two siblings of one name",
       FileBuilder().Node("R", "", 0, 2).Node("a", "", 0, 0).Node("a", "", 0, 0).Bytes(),
       "два раздела с одним именем"},
      {"empty child name", FileBuilder().Node("R", "", 0, 1).Node("", "", 0, 0).Bytes(),
       "Реестр: Попытка создания раздела с пустым именем"},
      {"bad child name", FileBuilder().Node("R", "", 0, 1).Node("a\x01", "", 0, 0).Bytes(),
       "Реестр: Недопустимое имя раздела"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("reg.prx", c.bytes);
    try {
      TShareRegistry reg(Path(), kSize, base::Env::Default());
      ADD_FAILURE() << "loaded";
    } catch (const ERegistryError& e) {
      EXPECT_NE(e.Message().find(c.error), std::string::npos) << e.Message();
    }
    EXPECT_EQ(Read(), c.bytes);
    // A refused load must not have started the backup.
    EXPECT_FALSE(Exists("reg.bkp"));
  }
  // Nothing of a failed load stays behind: a good file loads afresh.
  dir.Write("reg.prx", FileBuilder().Node("R", "", 0, 1).Node("a", "", 0, 0).Bytes());
  // A count of 1 shows that no shared memory was left from the failed attempts, so this good file
  // is loaded from the disk.
  TShareRegistry reg(Path(), kSize, base::Env::Default());
  EXPECT_EQ(reg.AttachCount(), 1);
  EXPECT_EQ(ChildNames(reg.Tree(), reg.Tree().Root()), std::vector<std::string>{"a"});
}

TEST_F(RegistryFileTest, SiblingsOutOfOrderAreSorted) {
  // The loader sorts siblings instead of refusing a file that lists them out of order.
  LoadedTree t(FileBuilder().Node("R", "", 0, 3).Node("c", "", 0, 0).Node("a", "", 0, 0)
                   .Node("b", "", 0, 0).Bytes());
  EXPECT_EQ(ChildNames(t.tree, t.tree.Root()), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(RegistryFileTest, DeepNestingLoadsAndSaves) {
  FileBuilder b;
  b.Node("R", "", 0, 1);
  // 10,000 levels of three blocks each need 30,000 blocks, which is under the 32,763 the table of
  // a 1 MB heap holds.
  const int depth = 10000;  // three blocks each: the 1 MB heap's table holds 32,763
  for (int i = 0; i < depth; ++i) b.Node("k", "v", 1, i + 1 < depth ? 1 : 0);
  LoadedTree t(b.Bytes());
  // The save gives back the very same bytes, so names, values, types and child counts all survive
  // at this depth.
  EXPECT_EQ(SaveTree(t.tree), b.Bytes());
}

// ---- flushing ---------------------------------------------------------------

// The flush threads use the registry's Env: the registry goes only after
// them, whatever that Env does with sleeps (here it skips them), so the Env
// can go right after the registry.
TEST_F(RegistryFileTest, DestructionWaitsForItsFlushes) {
  auto env = std::make_unique<testing_support::FaultEnv>(base::Env::Default());
  env->skipSleeps = true;
  // Every open of a shared file takes 20 ms, so the flush thread is still running when the
  // registry's scope ends; the wait in the destructor has to cover it.
  env->onCall = [](testing_support::Op op, const std::string&) {
    if (op == testing_support::Op::kOpenShared) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  {
    TShareRegistry reg(Path(), kSize, *env);
    reg.OpenKey("Тевра-Софт\\Slow");
    reg.WriteString("a", "1");
    reg.Flush();
  }
  // Had the destructor not waited, a flush thread could now call into the Env that was just freed.
  env.reset();  // a flush still running would use it now
  EXPECT_NE(Read().find("Slow"), std::string::npos) << "the flush was written";
}

TEST_F(RegistryFileTest, FlushWritesOnlyAfterAChange) {
  TShareRegistry reg(Path(), kSize, base::Env::Default());
  // Nothing has changed yet, so no thread is started.
  reg.Flush();
  EXPECT_EQ(reg.FlushesStarted(), 0);
  reg.OpenKey("Тевра-Софт\\K");
  reg.WriteString("a", "1");
  reg.Flush();
  reg.Flush();
  // The first Flush clears the change, so the second finds nothing new to write.
  EXPECT_EQ(reg.FlushesStarted(), 1) << "flushing twice without a change starts one thread";
  ASSERT_TRUE(reg.WaitForFlushes(5000));
  EXPECT_EQ(Read(), SaveTree(reg.Tree()));
}

TEST_F(RegistryFileTest, FlushSavesTheTreeAsItWasWhenCalled) {
  TShareRegistry reg(Path(), kSize, base::Env::Default());
  reg.OpenKey("Тевра-Софт\\K");
  reg.WriteString("a", "first");
  {
    // This thread holds the region's lock across Flush and the changes
    // after it: a snapshot taken anywhere but in Flush itself would have to
    // wait until they are made.
    TShareMemManager holder(reg.SharedName(), kSize);
    // The lock is recursive and held per thread, so reg's own calls on this thread go through it,
    // while any other thread that needs it blocks until this scope ends, when "second" and "b" are
    // already in the tree.
    HeapLock hold(holder);
    reg.Flush();
    reg.WriteString("a", "second");
    reg.WriteString("b", "added");
  }
  ASSERT_TRUE(reg.WaitForFlushes(5000));
  // Only "first" is in the file: the snapshot was taken inside Flush, before the two later writes.
  EXPECT_EQ(Read(), FileBuilder()
                        .Node("Тевра-Софт", "", 0, 1)
                        .Node("K", "", 0, 1)
                        .Node("a", "first", kRegString, 0)
                        .Bytes());
}

TEST_F(RegistryFileTest, BackupRule) {
  const std::string oldFile = FileBuilder().Node("Тевра-Софт", "old", 0, 0).Bytes();
  struct Case {
    const char* what;
    const char* backup;  // nullptr: none before the flush
    bool backupKept;
  } cases[] = {
      {"no backup", nullptr, false},
      {"backup of the file's size", "same", true},
      {"backup of another size", "other size", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir d;
    d.Write("reg.prx", oldFile);
    // It has the file's size but other bytes, so only the size can decide that it is kept.
    std::string same(oldFile.size(), 'x');
    if (c.backup) d.Write("reg.bkp", std::string(c.backup) == "same" ? same : c.backup);
    TShareRegistry reg(d / "reg.prx", kSize, base::Env::Default());
    reg.OpenKey("Тевра-Софт\\New");
    ASSERT_TRUE(reg.FlushNow());
    EXPECT_EQ(d.Read("reg.prx"), SaveTree(reg.Tree()));
    // A backup of the file's size stays as it was; a missing backup, or one of another size,
    // becomes the old file.
    EXPECT_EQ(d.Read("reg.bkp"), c.backupKept ? same : oldFile);
  }
  // A file named *.bkp has no backup of its own.
  testing_support::TempDir d;
  // Here the file's own name already ends in ".bkp", and the flush still writes it with the new
  // tree.
  TShareRegistry reg(d / "only.bkp", kSize, base::Env::Default());
  reg.OpenKey("Тевра-Софт\\New");
  ASSERT_TRUE(reg.FlushNow());
  EXPECT_EQ(d.Read("only.bkp"), SaveTree(reg.Tree()));
}

TEST_F(RegistryFileTest, ReadOnlyFileIsWrittenAndCut) {
  base::Env& env = base::Env::Default();
  {
    TShareRegistry reg(Path(), kSize, base::Env::Default());
    // The 500-byte value makes the file much longer than EmptyFile, so the write must cut it.
    reg.ImportTextData("[Тевра-Софт\\Long]\n\"v\"=S:" + std::string(500, 'x') + "\n");
    ASSERT_TRUE(reg.FlushNow());
  }
  env.RemoveFile(Path("reg.bkp"));
  // The backup gets the file's size, so it is kept and the write goes straight to the file.
  dir.Write("reg.bkp", Read());  // same size: the file is written in place
  uint32_t attributes = 0;
  ASSERT_TRUE(env.GetAttributes(Path(), &attributes));
  ASSERT_TRUE(env.SetAttributes(Path(), attributes | base::kAttrReadOnly));
  ASSERT_TRUE(WriteRegistryFile(env, Path(), EmptyFile()));
  EXPECT_EQ(Read(), EmptyFile()) << "written from the start and cut there";
  ASSERT_TRUE(env.GetAttributes(Path(), &attributes));
  // After a successful write the read-only attribute stays cleared; it is set again only when the
  // write fails.
  EXPECT_EQ(attributes & base::kAttrReadOnly, 0u);
}

TEST_F(RegistryFileTest, WriterWaitsForTheFirstByteLock) {
  dir.Write("reg.prx", "old contents");
  dir.Write("reg.bkp", "old contents");
  std::unique_ptr<base::SharedFile> holder = base::Env::Default().OpenShared(Path(), true);
  ASSERT_TRUE(holder && holder->TryLock(0, 1));

  // Held throughout: the writer gives up after 3,000 ms of random waits.
  FaultEnv env(base::Env::Default());
  env.skipSleeps = true;
  // skipSleeps records each wait without spending it, so the 3,000 ms go by at once.
  EXPECT_FALSE(WriteRegistryFile(env, Path(), "new contents"));
  EXPECT_EQ(Read(), "old contents");
  int total = 0;
  for (int ms : env.sleeps) {
    EXPECT_GE(ms, 50);
    EXPECT_LE(ms, 99);
    total += ms;
  }
  EXPECT_GE(total, 3000);
  // The writer stops at the first wait that brings the total to 3,000 ms or more: the sum before
  // that last wait is still below 3,000.
  EXPECT_LT(total - env.sleeps.back(), 3000);

  // Let go during the third wait: the writer then writes.
  FaultEnv env2(base::Env::Default());
  env2.skipSleeps = true;
  env2.onSleep = [&](int n) {
    // The third wait lets go of the byte, so the next try takes the lock and no fourth wait
    // follows.
    if (n == 3) holder->Unlock(0, 1);
  };
  EXPECT_TRUE(WriteRegistryFile(env2, Path(), "new"));
  EXPECT_EQ(env2.sleeps.size(), 3u);
  EXPECT_EQ(Read(), "new");
}

TEST_F(RegistryFileTest, ExistingFileThatCannotBeOpenedIsNotReplaced) {
  dir.Write("reg.prx", "not replaced");
  FaultEnv env(base::Env::Default());
  // Failing every shared open makes an existing file impossible to open; the registry must raise
  // an error and must not take the file as missing.
  env.Fail(Op::kOpenShared);
  try {
    TShareRegistry reg(Path(), kSize, env);
    ADD_FAILURE() << "opened";
  } catch (const ERegistryError& e) {
    EXPECT_EQ(e.Message(), "Реестр: Не удалось открыть файл реестра " + Path() + ".");
  }
  EXPECT_EQ(Read(), "not replaced");
}

// Heap changes wait for the cross-process lock of the region: the change is
// seen waiting, and made only once the holder lets go.
TEST_F(RegistryFileTest, ChangesWaitForTheRegionLock) {
  TShareRegistry reg(Path(), kSize, base::Env::Default());
  TShareMemManager holder(reg.SharedName(), kSize);
  holder.Lock();
  const int waits = NamedLockWaits();
  // The change runs on a second thread, since the lock is recursive for this one.
  std::thread writer([&] { reg.OpenKey("Тевра-Софт\\Locked"); });
  // The count of waits in the process goes up once the writer is blocked in Lock, so the check
  // below runs while the change is still waiting.
  const bool waited = testing_util::WaitUntil([&] { return NamedLockWaits() > waits; });
  // -1 means the key is not there yet; reading on this thread is possible because it holds the
  // lock.
  const bool changedUnderLock = reg.Tree().FindChild(reg.Tree().Root(), "Locked") != -1;
  holder.Unlock();
  writer.join();
  EXPECT_TRUE(waited) << "the change did not wait for the lock";
  EXPECT_FALSE(changedUnderLock);
  EXPECT_NE(reg.Tree().FindChild(reg.Tree().Root(), "Locked"), -1);
}

}  // namespace
}  // namespace registry
