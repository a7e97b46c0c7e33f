// Flushes, loads and lock holders that overlap: each case holds one party
// at a chosen step (an Env hook that blocks until released) while another
// goes ahead, so the order is fixed by the test and not by timing.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "registry/disk_file.h"
#include "registry/share_registry.h"
#include "registry/tests/registry_test_util.h"

namespace registry {
namespace {

using testing_support::FaultEnv;
using testing_support::Op;
using testing_support::OpName;
using testing_util::FileBuilder;
using testing_util::FileView;
using testing_util::Gate;
using testing_util::LoadsWhole;
using testing_util::LookAtFile;
using testing_util::OpenOnExit;
using testing_util::WaitUntil;

constexpr int32_t kSize = 1 << 20;

bool OnMainThread(std::thread::id main) { return std::this_thread::get_id() == main; }

class OverlapTest : public ::testing::Test {
 protected:
  std::string Path() { return dir / "reg.prx"; }
  std::string Read() { return dir.Read("reg.prx"); }

  testing_support::TempDir dir;
  const std::thread::id mainThread = std::this_thread::get_id();
};

// A flush whose write is held up behind another writer must not put its
// older snapshot over a newer one that got to the disk meanwhile.
TEST_F(OverlapTest, AnEarlierFlushNeverWritesOverALaterOne) {
  FaultEnv env(base::Env::Default());
  env.skipSleeps = false;  // writers that find a lock taken retry for real
  Gate firstAtFile, firstGo, secondQueued, secondGo;
  std::atomic<bool> heldFirst{false};
  std::mutex recordMutex;
  int backgroundOpens = 0;  // the file opened by flush threads
  env.onCall = [&](Op op, const std::string& path) {
    if (path != Path() || OnMainThread(mainThread)) return;
    if (op == Op::kOpenShared) {
      std::lock_guard<std::mutex> lock(recordMutex);
      ++backgroundOpens;
    }
    if (op == Op::kLock && !heldFirst.exchange(true)) {
      firstAtFile.Open();
      firstGo.Wait();
    }
  };
  env.onSleep = [&](int) {
    // Only the second flush thread waits while the first is held.
    if (OnMainThread(mainThread) || secondGo.IsOpen()) return;
    secondQueued.Open();
    secondGo.Wait();
  };

  TShareRegistry reg(Path(), kSize, env);
  OpenOnExit release{{&firstGo, &secondGo}};
  reg.OpenKey("Тевра-Софт\\K");
  reg.WriteString("v", "first");
  reg.Flush();
  ASSERT_TRUE(firstAtFile.Wait());
  reg.WriteString("v", "second");
  reg.Flush();
  ASSERT_TRUE(secondQueued.Wait()) << "the second flush did not wait for the first writer";
  firstGo.Open();
  reg.WriteString("v", "third");
  ASSERT_TRUE(reg.FlushNow());
  secondGo.Open();
  ASSERT_TRUE(reg.WaitForFlushes(5000));

  EXPECT_EQ(Read(), FileBuilder()
                        .Node("Тевра-Софт", "", 0, 1)
                        .Node("K", "", 0, 1)
                        .Node("v", "third", kRegString, 0)
                        .Bytes());
  EXPECT_EQ(backgroundOpens, 1) << "the second flush, overtaken, must not touch the file";
}

// Two registry objects on one file flush while the other writes: the
// second waits for the first writer, a reader that takes the first-byte
// lock always finds a whole tree (or is held off), and the file ends with
// the later snapshot.
TEST_F(OverlapTest, TwoWritersOfOneFileTakeTurns) {
  const std::string initial = FileBuilder().Node("Тевра-Софт", "", 0, 1).Node("Initial", "", 0, 0).Bytes();
  dir.Write("reg.prx", initial);
  std::mutex viewsMutex;
  std::vector<FileView> views;
  auto look = [&] {
    FileView v = LookAtFile(Path());
    std::lock_guard<std::mutex> lock(viewsMutex);
    views.push_back(v);
  };
  FaultEnv envA(base::Env::Default()), envB(base::Env::Default());
  envA.skipSleeps = envB.skipSleeps = false;
  Gate aWriting, aGo, bQueued;
  std::atomic<bool> held{false};
  envA.onCall = [&](Op op, const std::string&) {
    if (OnMainThread(mainThread)) return;
    look();
    if (op == Op::kWrite && !held.exchange(true)) {
      aWriting.Open();
      aGo.Wait();
    }
  };
  envB.onCall = [&](Op, const std::string&) {
    if (!OnMainThread(mainThread)) look();
  };
  envB.onSleep = [&](int) {
    if (!OnMainThread(mainThread)) bQueued.Open();
  };

  // The tree after a's change, and after b's as well (they share it).
  const std::string snapA = FileBuilder()
                                 .Node("Тевра-Софт", "", 0, 2)
                                 .Node("A", "", 0, 1)
                                 .Node("v", "from a", kRegString, 0)
                                 .Node("Initial", "", 0, 0)
                                 .Bytes();
  const std::string snapB = FileBuilder()
                                 .Node("Тевра-Софт", "", 0, 3)
                                 .Node("A", "", 0, 1)
                                 .Node("v", "from a", kRegString, 0)
                                 .Node("B", "", 0, 1)
                                 .Node("v", "from b", kRegString, 0)
                                 .Node("Initial", "", 0, 0)
                                 .Bytes();
  {
    TShareRegistry a(Path(), kSize, envA);
    TShareRegistry b(Path(), kSize, envB);
    OpenOnExit release{{&aGo}};
    ASSERT_EQ(b.AttachCount(), 2);
    a.OpenKey("Тевра-Софт\\A");
    a.WriteString("v", "from a");
    a.Flush();
    ASSERT_TRUE(aWriting.Wait());
    b.OpenKey("Тевра-Софт\\B");
    b.WriteString("v", "from b");
    b.Flush();
    ASSERT_TRUE(bQueued.Wait()) << "b's flush did not wait for a's write";
    EXPECT_EQ(LookAtFile(Path()).state, FileView::kHeldOff) << "a writes under the first-byte lock";
    aGo.Open();
    ASSERT_TRUE(a.WaitForFlushes(5000));
    ASSERT_TRUE(b.WaitForFlushes(5000));
  }
  EXPECT_EQ(Read(), snapB);
  for (const FileView& v : views) {
    ASSERT_NE(v.state, FileView::kMissing) << "the file was gone while a flush wrote it";
    if (v.state == FileView::kHeldOff) continue;
    EXPECT_TRUE(v.bytes == initial || v.bytes == snapA || v.bytes == snapB);
    EXPECT_TRUE(LoadsWhole(v.bytes));
  }
  TShareRegistry reopened(Path(), kSize, base::Env::Default());
  EXPECT_EQ(reopened.AttachCount(), 1);
  EXPECT_EQ(SaveTree(reopened.Tree()), snapB);
}

// A first opener loading the file while a flush writes it reads the old
// tree when the writer has not locked the first byte yet, and otherwise
// waits for the lock and reads the new tree: never a part, never an empty
// registry of its own. The writer is held before each of its steps in turn.
TEST_F(OverlapTest, ALoadDuringAFlushReadsTheOldTreeOrWaitsForTheNew) {
  const std::string oldFile = FileBuilder().Node("Тевра-Софт", "", 0, 1).Node("Old", "", 0, 0).Bytes();
  const std::string newFile =
      FileBuilder().Node("Тевра-Софт", "", 0, 2).Node("New", "v", 1, 0).Node("Newer", "", 0, 0).Bytes();
  int steps = 0;
  {
    testing_support::TempDir d;
    d.Write("reg.prx", oldFile);
    FaultEnv env(base::Env::Default());
    env.onCall = [&](Op, const std::string&) { ++steps; };
    ASSERT_TRUE(WriteRegistryFile(env, d / "reg.prx", newFile));
  }
  ASSERT_GT(steps, 2);
  for (int step = 0; step < steps; ++step) {
    testing_support::TempDir d;
    const std::string path = d / "reg.prx";
    d.Write("reg.prx", oldFile);
    FaultEnv writerEnv(base::Env::Default());
    Gate held, go, heldOff, loaded;
    OpenOnExit release{{&go}};
    int calls = 0;
    std::string heldAt;
    writerEnv.onCall = [&](Op op, const std::string& p) {
      if (calls++ != step) return;
      heldAt = std::string(OpName(op)) + " " + p;
      held.Open();
      go.Wait();
    };
    bool written = false;
    std::thread writer([&] { written = WriteRegistryFile(writerEnv, path, newFile); });
    ASSERT_TRUE(held.Wait());
    SCOPED_TRACE(heldAt);

    FaultEnv loaderEnv(base::Env::Default());
    loaderEnv.skipSleeps = false;
    loaderEnv.onSleep = [&](int) { heldOff.Open(); };
    std::string got, error;
    std::thread loader([&] {
      try {
        TShareRegistry reg(path, kSize, loaderEnv);
        got = SaveTree(reg.Tree());
      } catch (const base::EError& e) {
        error = e.Message();
      }
      loaded.Open();
    });
    EXPECT_TRUE(WaitUntil([&] { return loaded.IsOpen() || heldOff.IsOpen(); }));
    const bool waited = !loaded.IsOpen();
    go.Open();
    loader.join();
    writer.join();

    EXPECT_EQ(error, "");
    if (waited) {
      EXPECT_EQ(got, newFile) << "a load held off by the writer reads what it wrote";
    } else {
      EXPECT_EQ(got, oldFile);
    }
    EXPECT_TRUE(written);
    EXPECT_EQ(d.Read("reg.prx"), newFile);
  }
}

// A holder whose thread ends without letting the region's lock go (as a
// process that dies holding it) does not stop the next opener: it attaches
// to the tree as it was and changes it, at once.
TEST_F(OverlapTest, ALockHolderThatEndsDoesNotStopTheNextOpener) {
  auto reg = std::make_unique<TShareRegistry>(Path(), kSize, base::Env::Default());
  reg->OpenKey("Тевра-Софт\\K");
  reg->WriteString("v", "before");
  std::unique_ptr<TShareMemManager> dead;
  std::thread([&] {
    dead = std::make_unique<TShareMemManager>(reg->SharedName(), kSize);
    dead->Lock();
  }).join();

  // Everything that could wait for the lock runs on a thread of its own,
  // so that a fault fails the test instead of hanging it.
  Gate done;
  std::string seen, seenByFirst;
  bool flushed = false;
  int childrenOnDisk = 0;
  std::thread next([&] {
    {
      TShareRegistry second(Path(), kSize, base::Env::Default());
      second.OpenKey("Тевра-Софт\\K");
      seen = second.Tree().Value(second.Tree().FindChild(second.Tree().CurrentKey(), "v"));
      second.WriteString("w", "after");
      flushed = second.FlushNow();
    }
    reg->OpenKey("Тевра-Софт\\K");
    seenByFirst = reg->Tree().Value(reg->Tree().FindChild(reg->Tree().CurrentKey(), "w"));
    dead.reset();
    reg.reset();
    TShareRegistry reopened(Path(), kSize, base::Env::Default());
    reopened.OpenKey("Тевра-Софт\\K");
    childrenOnDisk = reopened.Tree().ChildCount(reopened.Tree().CurrentKey());
    done.Open();
  });
  if (!done.Wait()) {
    // Stuck for good: leave the stuck objects be rather than hang on them.
    next.detach();
    (void)reg.release();
    (void)dead.release();
    FAIL() << "an opener waits for a holder that is gone";
  }
  next.join();
  EXPECT_EQ(seen, "before");
  EXPECT_TRUE(flushed);
  EXPECT_EQ(seenByFirst, "after");
  EXPECT_EQ(childrenOnDisk, 2);
}

}  // namespace
}  // namespace registry
