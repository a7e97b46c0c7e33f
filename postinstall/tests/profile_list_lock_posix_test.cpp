// The profile list's lock between processes: forked parties register users
// on one list at once, and one is killed while it rewrites the list.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "postinstall/profile_list.h"
#include "postinstall/tests/fleet_support.h"

namespace postinstall {
namespace {

using testing_support::FaultEnv;
using testing_support::Op;
using testing_support::TempDir;

// Each child registers its users one after the other and exits with the
// number that failed; a child told to die is killed by its own hand when
// it starts writing the list.
pid_t StartParty(const TempDir& dir, const std::string& common,
                 const std::vector<std::string>& users, bool dieWhileWriting) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  FaultEnv env(base::Env::Default());
  if (dieWhileWriting) {
    env.onCall = [](Op op, const std::string& path) {
      if (op == Op::kWrite && path.find("Profiles.ini") != std::string::npos) ::raise(SIGKILL);
    };
  }
  TickingMachine machine;
  int failed = 0;
  for (const std::string& u : users) {
    if (AddNewUser(WriteRequest(env, dir.Path(), common, u), env, machine) != 0) ++failed;
  }
  ::_exit(failed);
}

TEST(ProfileListLock, ManyProcessesEachRegisteredOnce) {
  constexpr int kParties = 8;
  constexpr int kUsersEach = 5;
  TempDir dir;
  const std::string common = dir / "Common\\";
  dir.Write("Common\\Profiles\\Profiles.ini", "[Common]\r\nVersion=1\r\n");
  std::set<std::string> registered, lost;
  std::vector<pid_t> parties;
  for (int p = 0; p < kParties; ++p) {
    std::vector<std::string> users;
    for (int u = 0; u < kUsersEach; ++u) {
      users.push_back("p" + base::IntToStr(p) + "u" + base::IntToStr(u));
      // The killed party's first user never reaches the list.
      (p == 0 ? lost : registered).insert(base::ExcludeTrailingBackslash(dir / users.back()));
    }
    if (p == 0) users.resize(1);
    parties.push_back(StartParty(dir, common, users, p == 0));
  }
  for (size_t p = 0; p < parties.size(); ++p) {
    int status = 0;
    ASSERT_EQ(::waitpid(parties[p], &status, 0), parties[p]);
    if (p == 0) {
      EXPECT_TRUE(WIFSIGNALED(status));
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0) << "party " << p;
    }
  }
  EXPECT_EQ(ExpectWholeList(common + "Profiles\\Profiles.ini", registered, lost),
            registered.size());
}

}  // namespace
}  // namespace postinstall
