// The copy run killed (a child process that ends at a chosen step of the
// run) and the next start's recovery.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "engine/copy/tests/transaction_test_support.h"

namespace engine {
namespace {

using testing_copy::Case;
using testing_copy::kUpgraded;
using testing_copy::Names;
using testing_copy::Trees;
using testing_copy::TreesOf;
using testing_copy::Upgrade;
using testing_support::Op;

class TransactionKillTest : public ::testing::TestWithParam<bool> {};

// The process killed before one of the run's steps, step after step: the
// next start finds the journal and puts the trees back as they were (or,
// killed while a complete run tidied up, finishes that).
TEST_P(TransactionKillTest, KilledAtAnyStepTheNextStartRestoresTheTrees) {
  int steps = 0;
  {
    Case c;
    Upgrade(c.l);
    c.env.onCall = [&](Op, const std::string&) { ++steps; };
    ASSERT_EQ(c.Run(GetParam()), "");
    c.env.onCall = nullptr;
  }
  ASSERT_GT(steps, 30);
  int undone = 0;
  for (int kill = 1; kill < steps; kill += GetParam() ? 5 : 4) {
    SCOPED_TRACE("killed at step " + std::to_string(kill));
    Case c;
    Upgrade(c.l);
    const Trees before = TreesOf(c.env, c.l);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int n = 0;
      c.env.onCall = [&](Op, const std::string&) {
        if (++n == kill) ::_exit(0);
      };
      c.Run(GetParam());
      ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) continue;  // it completed first
    undone += RecoverUnfinishedRuns(c.env, c.Journals(), c.log, nullptr);
    const Trees after = TreesOf(c.env, c.l);
    if (Names(after) == kUpgraded && c.l.Read(c.l.User() + "z.txt") == "last") {
      EXPECT_EQ(c.l.Read(c.l.Common() + "a.txt"), "new a");  // complete, tidied up
    } else {
      EXPECT_EQ(after, before);
    }
    EXPECT_TRUE(c.NoJournals());
  }
  EXPECT_GT(undone, 6);
}

INSTANTIATE_TEST_SUITE_P(Ways, TransactionKillTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& way) {
                           return way.param ? "DecodedAhead" : "WindowThreadOnly";
                         });

}  // namespace
}  // namespace engine
