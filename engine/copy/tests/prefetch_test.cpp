// Members decoded ahead: where each goes (into a scratch file
// beside its destination), what the run takes, and that nothing it does
// not take is left, whichever way the run ends.
#include "engine/copy/prefetch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/strings.h"
#include "base/testing/fault_env.h"
#include "engine/copy/tests/copy_test_support.h"

namespace engine {
namespace {

using testing_support::FaultEnv;

class PrefetchTest : public ::testing::Test {
 protected:
  PrefetchTest() : env_(base::Env::Default()) {
    dir_.Write("_setup.dat", testing_copy::BuildPackage({{"Common\\a.txt", "new a"},
                                                         {"Common\\b.txt", "new b"},
                                                         {"Common\\c.txt", "new c"},
                                                         {"Common\\d.txt", "new d"}}));
    dir_.Write("out\\c.txt", "old c");
  }

  // The four members into "out", or d into a folder that does not exist.
  PrefetchJobs Jobs(bool dMissing = false) const {
    PrefetchJobs jobs({dir_ / "out\\", dir_ / "missing\\"});
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
      jobs.Add(std::string("Common\\") + name, dMissing && name[0] == 'd' ? 1 : 0);
    }
    return jobs;
  }
  std::string Target(size_t i) const { return Jobs().Target(i); }

  // Waits (a few seconds at most) until the worker has prepared n jobs.
  static void WaitPrepared(const MemberPrefetch& p, int n) {
    for (int i = 0; i < 500 && p.Prepared() < n; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(p.Prepared(), n);
  }

  // A scratch file beside `name`: "<name>.~st" and eight hex digits.
  static bool IsScratchOf(const std::string& path, const std::string& name) {
    const std::string file = base::ExtractFileName(path);
    return file.size() == name.size() + 12 && file.compare(0, name.size() + 4, name + ".~st") == 0 &&
           file.find_first_not_of("0123456789abcdef", name.size() + 4) == std::string::npos;
  }

  // The files in "out", a scratch file shown as "<name>.~".
  std::vector<std::string> Files() {
    std::vector<base::DirEntry> entries;
    env_.ListDir(dir_ / "out", &entries);
    std::vector<std::string> names;
    for (const base::DirEntry& e : entries) {
      const size_t at = e.name.find(".~");
      if (at != std::string::npos) {
        EXPECT_TRUE(IsScratchOf(e.name, e.name.substr(0, at))) << e.name;
        names.push_back(e.name.substr(0, at + 2));
      } else {
        names.push_back(e.name);
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  testing_support::TempDir dir_;
  FaultEnv env_;
  package::PackageReader runReader_{env_};
};

// A member goes to its folder under its name without the section; folders,
// descriptors and members without a folder are the run's own.
TEST(PrefetchJobsTest, TargetsAndTheRunsOwn) {
  PrefetchJobs jobs({"C:\\Common\\", "D:\\User\\"});
  jobs.Add("Common\\Bin\\a.exe", 0);
  jobs.Add("User\\b.txt", 1);
  jobs.Add("Common\\Bin\\", -1);
  jobs.Add("top.txt", 0);
  jobs.Add("", 1);
  ASSERT_EQ(jobs.Size(), 5u);
  EXPECT_EQ(jobs.Name(0), "Common\\Bin\\a.exe");
  EXPECT_EQ(jobs.Target(0), "C:\\Common\\Bin\\a.exe");
  EXPECT_EQ(jobs.Name(1), "User\\b.txt");
  EXPECT_EQ(jobs.Target(1), "D:\\User\\b.txt");
  EXPECT_TRUE(jobs.RunsOwn(2));
  EXPECT_EQ(jobs.Target(2), "");
  EXPECT_EQ(jobs.Target(3), "C:\\Common\\top.txt");
  EXPECT_TRUE(jobs.RunsOwn(4));
}

// Two members with one file (the common and the user folder are one): the
// later one is never decoded ahead; the run applies it after the earlier
// one, and no member's content waits under the other's name.
TEST(PrefetchJobsTest, AFileThatAnEarlierMemberWritesIsTheRunsOwn) {
  PrefetchJobs jobs({"C:\\T\\", "c:\\t\\", "C:\\T\\Usr\\"});
  jobs.Add("Common\\a.txt", 0);
  jobs.Add("Common\\b.txt", 0);
  jobs.Add("User\\A.TXT", 1);    // the same file
  jobs.Add("User\\b.txt.", 2);   // another file
  jobs.Add("Common\\Usr\\B.txt", 0);  // the previous one: Windows drops the trailing dot
  EXPECT_FALSE(jobs.RunsOwn(0));
  EXPECT_FALSE(jobs.RunsOwn(1));
  EXPECT_TRUE(jobs.RunsOwn(2));
  EXPECT_FALSE(jobs.RunsOwn(3));
  EXPECT_TRUE(jobs.RunsOwn(4));
}

TEST_F(PrefetchTest, AFileThatAnEarlierMemberWritesIsNotDecodedAhead) {
  dir_.Write("_setup.dat", testing_copy::BuildPackage({{"Common\\a.txt", "common a"},
                                                       {"Common\\b.txt", "new b"},
                                                       {"User\\a.txt", "user a"}}));
  PrefetchJobs jobs({dir_ / "out\\", dir_ / "out\\"});
  jobs.Add("Common\\a.txt", 0);
  jobs.Add("Common\\b.txt", 0);
  jobs.Add("User\\a.txt", 1);
  MemberPrefetch p(env_, dir_ / "_setup.dat", std::move(jobs), runReader_, nullptr);
  p.Reach(0, nullptr, nullptr);
  WaitPrepared(p, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(p.Prepared(), 1);
  EXPECT_EQ(Files(), (std::vector<std::string>{"b.txt.~", "c.txt"}));
}

// Every job is decoded beside its target, never in place: a process killed
// meanwhile leaves no part of a member under the member's name.
TEST_F(PrefetchTest, TakenInPlaceOrBeside) {
  MemberPrefetch p(env_, dir_ / "_setup.dat", Jobs(), runReader_, nullptr);
  // The run is at the first job: the worker prepares the next ones (the
  // first is the run's own).
  p.Reach(0, nullptr, nullptr);
  WaitPrepared(p, 3);
  std::string file;
  EXPECT_FALSE(p.Take(Target(0), &file));
  p.Reach(1, nullptr, nullptr);
  EXPECT_FALSE(p.Take(Target(2), &file));  // not the job reached
  ASSERT_TRUE(p.Take(Target(1), &file));
  EXPECT_TRUE(IsScratchOf(file, "b.txt")) << file;
  EXPECT_FALSE(env_.FileExists(Target(1)));
  std::string content;
  ASSERT_TRUE(base::ReadFileToString(env_, file, &content));
  EXPECT_EQ(content, "new b");
  // An existing file stays as it is until the run puts the new one in place.
  p.Reach(2, nullptr, nullptr);
  ASSERT_TRUE(p.Take(Target(2), &file));
  EXPECT_NE(file, Target(2));
  EXPECT_EQ(dir_.Read("out\\c.txt"), "old c");
  ASSERT_TRUE(base::ReadFileToString(env_, file, &content));
  EXPECT_EQ(content, "new c");
  env_.RemoveFile(file);  // the run's now
  EXPECT_EQ(p.Taken(), 2);
}

// Whatever the run did not take goes: a job passed over (an override rule
// kept its file), and the jobs after the last one reached (the run
// stopped). Files that were there before are never touched.
TEST_F(PrefetchTest, WhatIsNotTakenIsRemoved) {
  {
    MemberPrefetch p(env_, dir_ / "_setup.dat", Jobs(), runReader_, nullptr);
    p.Reach(0, nullptr, nullptr);
    WaitPrepared(p, 3);
    EXPECT_EQ(Files(), (std::vector<std::string>{"b.txt.~", "c.txt", "c.txt.~", "d.txt.~"}));
    p.Reach(3, nullptr, nullptr);  // b and c passed over
    EXPECT_EQ(Files(), (std::vector<std::string>{"c.txt", "d.txt.~"}));
  }
  EXPECT_EQ(Files(), std::vector<std::string>{"c.txt"});
  EXPECT_EQ(dir_.Read("out\\c.txt"), "old c");
}

// A job that cannot be decoded ahead is left to the run, with nothing
// written; a folder that does not exist is never created.
TEST_F(PrefetchTest, FailuresAndMissingFoldersAreTheRunsToMeet) {
  env_.Fail(testing_support::Op::kWrite, "b.txt");
  {
    MemberPrefetch p(env_, dir_ / "_setup.dat", Jobs(true), runReader_, nullptr);
    p.Reach(0, nullptr, nullptr);
    WaitPrepared(p, 1);  // c only
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(p.Prepared(), 1);
    std::string file;
    p.Reach(1, nullptr, nullptr);
    EXPECT_FALSE(p.Take(Target(1), &file));
    EXPECT_EQ(Files(), (std::vector<std::string>{"c.txt", "c.txt.~"}));
  }
  EXPECT_FALSE(env_.DirectoryExists(dir_ / "missing"));
  EXPECT_EQ(Files(), std::vector<std::string>{"c.txt"});
}

}  // namespace
}  // namespace engine
