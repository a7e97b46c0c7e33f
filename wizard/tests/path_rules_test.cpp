// The folder rules: drive roots, folder chains and their removal, the size
// text, the in-use test of the common part and the Start-menu folder list.
#include "wizard/path_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "base/errors.h"
#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "wizard/program_folders.h"

namespace wizard {
namespace {

using testing_support::FaultEnv;
using testing_support::Op;
using testing_support::TempDir;

// Worked rounding: below 1024 the bytes are shown as they are. Below 1048576 they are divided by
// 1024 and rounded half up, so 1535 gives 1 Kb, 1536 gives 2 Kb and 1048575 gives 1024 Kb. From
// 1048576 on, the value is shown in Mb with two decimals after the given separator, so 1053819
// bytes, about 1.00501 Mb, become "1,01".
TEST(PathRules, FormatSize) {
  struct Case {
    uint64_t bytes;
    char separator;
    const char* text;
  } cases[] = {
      {0, ',', "0 b"},
      {500, ',', "500 b"},
      {1023, ',', "1023 b"},
      {1024, ',', "1 Kb"},
      {1535, ',', "1 Kb"},
      {1536, ',', "2 Kb"},  // halves go up
      {1048575, ',', "1024 Kb"},
      {1048576, ',', "1,00 Mb"},
      {5242880, ',', "5,00 Mb"},
      {5242880, '.', "5.00 Mb"},
      {1053819, ',', "1,01 Mb"},                  // 1.005 MB and a little
      {1052770, ',', "1,00 Mb"},                  // 1.004 MB
      {5368709120ULL, ',', "5120,00 Mb"},         // beyond 32 bits
      {UINT64_MAX, ',', "17592186044416,00 Mb"},  // no overflow
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSize(c.bytes, c.separator), c.text) << c.bytes;
}

// A drive letter gives "X:\", even from "d:" alone. A network path keeps its server and share and
// gains a trailing backslash. A relative path, a rooted path without a drive, and "1:" with a
// digit all give an empty root.
TEST(PathRules, DriveRoot) {
  struct Case {
    const char* path;
    const char* root;
  } cases[] = {
      {"C:\\Data\\x", "C:\\"}, {"d:", "d:\\"},      {"\\\\srv\\share\\a\\b", "\\\\srv\\share\\"},
      {"\\\\srv\\share", "\\\\srv\\share\\"},       {"\\\\srv", "\\\\srv\\"},
      {"abc", ""},            {"\\tmp\\x", ""},     {"1:\\x", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DriveRoot(c.path), c.root) << c.path;
}

class FolderChainTest : public ::testing::Test {
 protected:
  // Every path on drive C: is redirected into the temporary folder, so the tests create and remove
  // real folders there.
  void SetUp() override { env_.redirect["C:\\"] = dir_.Path(); }
  TempDir dir_;
  FaultEnv env_{base::Env::Default()};
};

TEST_F(FolderChainTest, RecordsOutermostFirstAndRemovesInnermostFirst) {
  ASSERT_TRUE(env_.CreateDir("C:\\a"));
  // The record starts with a stale entry to show that CreateFolderChain replaces it rather than
  // appending: only b and c, which did not exist, are recorded, outermost first.
  FolderRecord record{"stale"};
  CreateFolderChain(env_, "C:\\a\\b\\c", &record);
  EXPECT_EQ(record, (FolderRecord{"C:\\a\\b", "C:\\a\\b\\c"}));
  EXPECT_TRUE(env_.DirectoryExists("C:\\a\\b\\c\\"));

  // Existing folders are not recorded again.
  CreateFolderChain(env_, "C:\\a\\b\\c\\", &record);
  EXPECT_TRUE(record.empty());

  record = {"C:\\a\\b", "C:\\a\\b\\c"};
  env_.calls.clear();
  // Removal goes innermost first, so each folder is already empty when its RemoveDir runs; C:\a,
  // which existed before the chain, stays.
  RemoveCreatedFolders(env_, &record);
  EXPECT_EQ(env_.calls, (std::vector<std::string>{"RemoveDir C:\\a\\b\\c", "RemoveDir C:\\a\\b"}));
  EXPECT_TRUE(record.empty());
  EXPECT_FALSE(env_.DirectoryExists("C:\\a\\b"));
  EXPECT_TRUE(env_.DirectoryExists("C:\\a"));
}

TEST_F(FolderChainTest, AFolderWithAFileStaysAndFailedCreationsAreRecorded) {
  FolderRecord record;
  CreateFolderChain(env_, "C:\\x\\y", &record);
  ASSERT_TRUE(base::WriteStringToFile(env_, "C:\\x\\y\\kept.txt", "1"));
  // The file makes C:\x\y non-empty, so its removal fails and the file survives.
  RemoveCreatedFolders(env_, &record);
  EXPECT_TRUE(env_.FileExists("C:\\x\\y\\kept.txt"));

  // Every folder creation whose path contains "\q\r" fails. C:\p\q\r and C:\p\q\r\s are still
  // recorded, so the record lists the folders that were tried, not only those made.
  env_.Fail(Op::kCreateDir, "\\q\\r");
  CreateFolderChain(env_, "C:\\p\\q\\r\\s", &record);
  EXPECT_EQ(record, (FolderRecord{"C:\\p", "C:\\p\\q", "C:\\p\\q\\r", "C:\\p\\q\\r\\s"}));
  EXPECT_TRUE(env_.DirectoryExists("C:\\p\\q"));
  EXPECT_FALSE(env_.DirectoryExists("C:\\p\\q\\r"));

  // An empty path throws base::EError; the test fails if nothing is thrown.
  try {
    CreateFolderChain(env_, "", &record);
    ADD_FAILURE() << "an empty path must fail";
  } catch (const base::EError& e) {
    EXPECT_EQ(e.Message(), "Не указан каталог, который необходимо создать");
  }
}

// Stops a folder chain that never ends: it asks for the same folder for
// ever.
class BoundedEnv : public base::EnvWrapper {
 public:
  using base::EnvWrapper::EnvWrapper;
  // Throws after the hundredth question, so a parent walk that never reaches an existing folder
  // ends the test instead of hanging.
  bool DirectoryExists(const std::string& p) override {
    if (++asked > 100) throw std::runtime_error("the chain does not end");
    return base::EnvWrapper::DirectoryExists(p);
  }
  int asked = 0;
};

TEST_F(FolderChainTest, AColonInsideThePathCreatesNothing) {
  // Each of these is its own parent somewhere up the chain.
  for (const char* path : {"C:\\Tevra:", "C:\\Tevra:\\", "C:\\a:b", "C:\\x\\D:\\y", "C:\\a\\b:"}) {
    // Wraps env_, so any creation still lands in env_ and its kCreateDir count stays checkable.
    BoundedEnv env(env_);
    FolderRecord record{"stale"};
    // The record starts stale and must end empty: each colon path is rejected before any folder is
    // made.
    ASSERT_NO_THROW(CreateFolderChain(env, path, &record)) << path;
    EXPECT_TRUE(record.empty()) << path;
    EXPECT_EQ(env_.Count(Op::kCreateDir), 0) << path;
  }
  EXPECT_FALSE(env_.DirectoryExists("C:\\a")) << "not even the parents before the colon";
  EXPECT_FALSE(env_.DirectoryExists("C:\\x"));
}

// CommonPartInUse looks at Profiles\Profiles.dia under the given folder, with or without a
// trailing backslash. A missing file, or one merely opened, is not in use; a locked byte makes it
// in use, and so does a file that cannot be opened.
TEST_F(FolderChainTest, CommonPartInUse) {
  const std::string dia = "C:\\Common\\Profiles\\Profiles.dia";
  EXPECT_FALSE(CommonPartInUse(env_, "C:\\Common")) << "no file: not in use";
  dir_.Write("Common\\Profiles\\Profiles.dia", "profiles");
  EXPECT_FALSE(CommonPartInUse(env_, "C:\\Common"));
  EXPECT_FALSE(CommonPartInUse(env_, "C:\\Common\\"));
  {
    // Opened by another program that shares it and locks nothing.
    std::unique_ptr<base::SharedFile> other = env_.OpenShared(dia, false);
    ASSERT_TRUE(other);
    EXPECT_FALSE(CommonPartInUse(env_, "C:\\Common"));
    // A lock on any byte of the range.
    ASSERT_TRUE(other->TryLock(100, 1));
    EXPECT_TRUE(CommonPartInUse(env_, "C:\\Common"));
  }
  EXPECT_FALSE(CommonPartInUse(env_, "C:\\Common")) << "the lock went with its handle";
  env_.Fail(Op::kOpenShared, "Profiles.dia");
  EXPECT_TRUE(CommonPartInUse(env_, "C:\\Common")) << "a file that cannot be opened is in use";
}

// Only plain subfolders are listed: the file, the hidden folder and the read-only folder are all
// left out. An empty or missing Start-menu folder gives an empty list.
TEST_F(FolderChainTest, ProgramFolderNamesAreThePlainFolders) {
  ASSERT_TRUE(env_.CreateDir("C:\\Programs"));
  for (const char* name : {"Reports", "Hidden", "ReadOnly", "Tools"}) {
    ASSERT_TRUE(env_.CreateDir(std::string("C:\\Programs\\") + name)) << name;
  }
  dir_.Write("Programs\\file.lnk", "");
  ASSERT_TRUE(env_.SetAttributes("C:\\Programs\\Hidden", base::kAttrDirectory | base::kAttrHidden));
  ASSERT_TRUE(
      env_.SetAttributes("C:\\Programs\\ReadOnly", base::kAttrDirectory | base::kAttrReadOnly));
  std::vector<std::string> names = ProgramFolderNames(env_, "C:\\Programs\\");
  // The listing order is not part of the rule, so the names are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Reports", "Tools"}));
  EXPECT_TRUE(ProgramFolderNames(env_, "").empty());
  EXPECT_TRUE(ProgramFolderNames(env_, "C:\\Missing\\").empty());
  // Plain again, so that the temporary folder can go.
  ASSERT_TRUE(env_.SetAttributes("C:\\Programs\\ReadOnly", base::kAttrDirectory));
  ASSERT_TRUE(env_.SetAttributes("C:\\Programs\\Hidden", base::kAttrDirectory));
}

}  // namespace
}  // namespace wizard
