// The profile list's lock: many threads register users on one list at
// once, some of them meeting failed writes and taken locks.
#include "postinstall/profile_list_lock.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "postinstall/profile_list.h"
#include "postinstall/tests/fleet_support.h"

namespace postinstall {
namespace {

using testing_support::FaultEnv;
using testing_support::Op;
using testing_support::TempDir;

TEST(ProfileListLock, ManyThreadsEachRegisteredOnce) {
  constexpr int kThreads = 12;
  constexpr int kRounds = 3;
  TempDir dir;
  const std::string common = dir / "Common\\";
  const std::string list = common + "Profiles\\Profiles.ini";
  dir.Write("Common\\Profiles\\Profiles.ini", "[Common]\r\nVersion=1\r\n");
  TickingMachine machine;

  std::set<std::string> registered, refused;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::string> users;
    std::vector<std::unique_ptr<FaultEnv>> envs;
    std::vector<std::string> requests;
    for (int t = 0; t < kThreads; ++t) {
      users.push_back("u" + base::IntToStr(round) + "-" + base::IntToStr(t));
      envs.push_back(std::make_unique<FaultEnv>(base::Env::Default()));
      requests.push_back(WriteRequest(*envs.back(), dir.Path(), common, users.back()));
      // Every third party finds the lock taken a few times; every fifth
      // fails its write (in the middle of the rewrite, or at its cut).
      if (t % 3 == 0) envs.back()->Fail(Op::kLock, "Profiles.ini", 0, 4);
      if (t % 5 == 1) envs.back()->Fail(Op::kWrite, "Profiles.ini", 0, 1);
      if (t % 5 == 3) envs.back()->Fail(Op::kTruncate, "Profiles.ini", 0, 1);
    }
    std::vector<int> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] { results[t] = AddNewUser(requests[t], *envs[t], machine); });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
      const std::string folder = base::ExcludeTrailingBackslash(dir / users[t]);
      base::TIniFile request(requests[t], base::Env::Default());
      if (t % 5 == 1 || t % 5 == 3) {
        EXPECT_EQ(results[t], -1) << users[t];
        EXPECT_EQ(request.ReadString("Results", "ErrorStr", ""),
                  "Нельзя произвести запись в  " + list);
        refused.insert(folder);
      } else {
        EXPECT_EQ(results[t], 0) << users[t] << ": " << request.ReadString("Results", "ErrorStr", "");
        registered.insert(folder);
      }
    }
  }
  EXPECT_EQ(ExpectWholeList(list, registered, refused), registered.size());
  EXPECT_EQ(base::TIniFile(list, base::Env::Default()).ReadString("Common", "Version", ""), "1");
}

TEST(ProfileListLock, BusyListIsReportedAfterTheWait) {
  TempDir dir;
  const std::string list = dir / "Profiles.ini";
  dir.Write("Profiles.ini", "[A]\r\n");
  FaultEnv env(base::Env::Default());
  env.skipSleeps = true;
  {
    LockedProfileList holder(base::Env::Default(), list);
    try {
      LockedProfileList waiter(env, list, 1000);
      ADD_FAILURE() << "the lock was taken twice";
    } catch (const EProfileListBusy& e) {
      EXPECT_EQ(e.Message(), "Список пользователей (" + list +
                                 ") занят другой программой установки. Повторите попытку позже.");
    }
    // Waited a bounded time in random pauses of 50-99 ms.
    int total = 0;
    for (int ms : env.sleeps) {
      EXPECT_GE(ms, 50);
      EXPECT_LE(ms, 99);
      total += ms;
    }
    EXPECT_GE(total, 1000);
    EXPECT_LT(total, 1100);
    // Readers are never stopped by the lock.
    EXPECT_EQ(base::TIniFile(list, base::Env::Default()).ReadSections(),
              std::vector<std::string>{"A"});
  }
  // Released with its holder.
  LockedProfileList again(env, list, 0);
  base::TIniFile(list, again.View()).WriteString("B", "k", "v");
  EXPECT_EQ(dir.Read("Profiles.ini"), "[A]\r\n");  // the copy only, until saved
  again.Save();
  EXPECT_EQ(dir.Read("Profiles.ini"), "[A]\r\n[B]\r\nk=v\r\n");
}

TEST(ProfileListLock, SameIdentifierIsDrawnAgain) {
  TempDir dir;
  const std::string common = dir / "Common\\";
  dir.Write("Common\\Profiles\\Profiles.ini", "");
  FaultEnv env(base::Env::Default());
  env.nowLocal = 45356.5;
  TestMachine machine;
  // Two computers reading the same clock and tick: the second sees its
  // identifier in the list and draws the next one.
  machine.ticks = {0x3930, 0x3930, 0x3A30};  // 12345, 12345, 12346
  const std::string first = WriteRequest(env, dir.Path(), common, "a");
  const std::string second = WriteRequest(env, dir.Path(), common, "b");
  ASSERT_EQ(AddNewUser(first, env, machine), 0);
  ASSERT_EQ(AddNewUser(second, env, machine), 0);
  base::TIniFile a(first, env), b(second, env);
  EXPECT_EQ(a.ReadString("Results", "UserID", ""), "2024030512000012345");
  EXPECT_EQ(b.ReadString("Results", "UserID", ""), "2024030512000012346");
}

}  // namespace
}  // namespace postinstall
