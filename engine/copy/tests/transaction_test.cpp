// The copy run as a transaction: whichever way a run does not finish (a
// failure at any step, a damaged member, a full disk, a close confirmed,
// the process killed), the trees are as they were (bytes, times,
// attributes, no file or folder more or less), at once or after the next
// start's recovery; a completed run leaves exactly the new trees and
// nothing of the transaction.
#include "engine/copy/transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "base/strings.h"
#include "base/testing/fault_env.h"
#include "engine/copy/copy_run.h"
#include "engine/copy/tests/copy_test_support.h"
#include "engine/copy/tests/transaction_test_support.h"

namespace engine {
namespace {

using testing_copy::Case;
using testing_copy::kUpgraded;
using testing_copy::Layout;
using testing_copy::Names;
using testing_copy::Trees;
using testing_copy::TreesOf;
using testing_copy::Upgrade;
using testing_support::FaultEnv;
using testing_support::Op;

// Each test goes both ways: on the window thread alone, and with members
// decoded ahead.
class TransactionTest : public ::testing::TestWithParam<bool> {};

TEST_P(TransactionTest, ACompletedUpgradeLeavesExactlyTheNewTrees) {
  Case c;
  Upgrade(c.l);
  ASSERT_EQ(c.Run(GetParam()), "");
  const Trees after = TreesOf(c.env, c.l);
  EXPECT_EQ(Names(after), kUpgraded);
  EXPECT_EQ(c.l.Read(c.l.Common() + "a.txt"), "new a");
  EXPECT_EQ(c.l.Read(c.l.Common() + "keep.ini"), "old keep");
  EXPECT_EQ(c.l.Read(c.l.Common() + "Journals\\Zev32\\Bases\\2024.dbf"), "new base");
  EXPECT_TRUE(c.NoJournals());
}

// Each failure ends the run with its message, and the trees are as they
// were before it: the old files with their bytes, times and attributes,
// nothing new, nothing beside them, no journal.
TEST_P(TransactionTest, AFailedOrAbandonedUpgradeLeavesTheTreesAsTheyWere) {
  const struct {
    const char* name;
    std::function<void(Case&)> setUp;
    const char* message;  // a part of it
  } kCases[] = {
      {"a damaged member near the end", [](Case& c) { Upgrade(c.l, true); },
       "Ошибка при копировании файла (User\\Bin\\b.dll)."},
      {"a full disk",
       [](Case& c) {
         Upgrade(c.l);
         c.env.DiskFull(60000, "user\\");
       },
       "Ошибка при копировании файла (User\\u.txt)."},
      {"a database file that cannot be read",
       [](Case& c) {
         Upgrade(c.l);
         c.env.Fail(Op::kRead, "Bases\\2025");
       },
       "Ошибка чтения файла"},
      {"a close confirmed half-way",
       [](Case& c) {
         Upgrade(c.l);
         c.view.onDispatch = [&c] {
           if (c.log.lines.size() >= 6) c.l.run.CloseConfirmed = true;
         };
       },
       "abandoned"},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.name);
    Case c;
    k.setUp(c);
    const Trees before = TreesOf(c.env, c.l);
    EXPECT_NE(c.Run(GetParam()).find(k.message), std::string::npos);
    EXPECT_EQ(TreesOf(c.env, c.l), before);
    EXPECT_TRUE(c.NoJournals());
  }
}

// A fresh install that does not complete leaves no file and none of the
// folders the wizard made for it.
TEST_P(TransactionTest, AnAbandonedFreshInstallLeavesNothing) {
  Case c;
  Upgrade(c.l);
  base::DeleteFolderTree(c.env, c.l.dir / "common");
  base::DeleteFolderTree(c.env, c.l.dir / "user");
  c.l.run.SetupAnswers.CommonPath = c.l.dir / "Tevra\\Общая\\";
  c.l.run.SetupAnswers.UserPath = c.l.dir / "Tevra\\Общая\\Пользователь";
  // As the wizard's path pages make them.
  for (const char* f : {"Tevra", "Tevra\\Общая", "Tevra\\Общая\\Пользователь"}) {
    c.env.CreateDir(c.l.dir / f);
    c.l.run.WizardFolders.push_back(c.l.dir / f);
  }
  c.view.onDispatch = [&c] {
    if (c.log.lines.size() >= 8) c.l.run.CloseConfirmed = true;
  };
  EXPECT_EQ(c.Run(GetParam()), "abandoned");
  EXPECT_FALSE(c.env.DirectoryExists(c.l.dir / "Tevra"));
  EXPECT_TRUE(c.NoJournals());
}

// A failure injected at each step of a small upgrade, one step at a time:
// a run that fails leaves the old trees; one that completes anyway leaves
// the new trees once the next start has tidied up what it could not.
TEST_P(TransactionTest, AFailureAtEveryStep) {
  const Op kOps[] = {Op::kOpenWrite, Op::kWrite, Op::kClose, Op::kCreateDir, Op::kRemoveFile,
                     Op::kRename, Op::kRemoveDir, Op::kOpenShared, Op::kListDir, Op::kTruncate};
  std::map<Op, int> counts;
  {
    Case c;
    Upgrade(c.l);
    ASSERT_EQ(c.Run(GetParam()), "");
    for (const Op op : kOps) counts[op] = c.env.Count(op);
  }
  int failed = 0, completed = 0;
  for (const Op op : kOps) {
    for (int skip = 0; skip < counts[op]; ++skip) {
      SCOPED_TRACE(std::string(testing_support::OpName(op)) + " #" + std::to_string(skip));
      Case c;
      Upgrade(c.l);
      const Trees before = TreesOf(c.env, c.l);
      c.env.Fail(op, "", skip, 1);
      const std::string result = c.Run(GetParam());
      c.env.ClearFaults();
      if (result.empty()) {
        ++completed;
        RecoverUnfinishedRuns(c.env, c.Journals(), c.log, nullptr);
        // What a failure the run passes over leaves, as it always did: an
        // index that could not be moved aside with its table, a file that
        // could not be removed, no databases when their folder could not
        // be listed.
        std::vector<std::string> names = Names(TreesOf(c.env, c.l)), expected = kUpgraded;
        std::erase_if(names, [&](const std::string& n) {
          return (op == Op::kRename && n == "common\\Nsi\\t.nsx") ||
                 (op == Op::kRemoveFile && n.find(".~st") != std::string::npos);
        });
        if (op == Op::kListDir) {
          for (auto* v : {&names, &expected}) {
            std::erase_if(*v, [](const std::string& n) { return n.find(".dbf") != std::string::npos && n.find("Bases") != std::string::npos; });
          }
        }
        EXPECT_EQ(names, expected);
      } else {
        ++failed;
        EXPECT_EQ(TreesOf(c.env, c.l), before) << result;
      }
      EXPECT_TRUE(c.NoJournals());
    }
  }
  EXPECT_GT(failed, 20);
  EXPECT_GT(completed, 0);
}

// A second start while a run is alive leaves that run's journal alone.
TEST(TransactionRecovery, ALiveRunsJournalIsNotTouched) {
  Layout l;
  FaultEnv env(base::Env::Default());
  env.localDataPath = l.dir / "data\\";
  testing_support::RecordingLog log;
  l.dir.Write("common\\a.txt", "old a");
  CopyTransaction live(env, log);
  ASSERT_TRUE(live.Begin(JournalFolder(env), {}));
  live.PlanFile(l.Common() + "a.txt");
  ASSERT_TRUE(live.BeforeWrite(l.Common() + "a.txt", true));
  l.dir.Write("common\\a.txt", "new a");
  int called = 0;
  EXPECT_EQ(RecoverUnfinishedRuns(env, JournalFolder(env), log, [&] { ++called; }), 0);
  EXPECT_EQ(called, 0);
  EXPECT_EQ(l.Read(l.Common() + "a.txt"), "new a");
  live.RollBack();
  EXPECT_EQ(l.Read(l.Common() + "a.txt"), "old a");
  EXPECT_EQ(l.Files(l.Common()), std::vector<std::string>{"a.txt"});
}

INSTANTIATE_TEST_SUITE_P(Ways, TransactionTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& way) {
                           return way.param ? "DecodedAhead" : "WindowThreadOnly";
                         });

}  // namespace
}  // namespace engine
