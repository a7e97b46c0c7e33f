// The folder descriptors: which rule rules an existing file (the file's
// own section, the folder's rule at its own level, a higher folder's only
// with ForceDirectory, texts naming no mode passed over) and the heading.
#include "engine/copy/descriptors.h"

#include <gtest/gtest.h>

#include "base/testing/testing.h"

namespace engine {
namespace {

using testing_support::TempDir;

TEST(OverrideModeTest, TextsAndFolderChain) {
  EXPECT_EQ(MatchOverrideMode(""), OverrideMode::kDefault);
  EXPECT_EQ(MatchOverrideMode("aLWAYS"), OverrideMode::kAlways);
  EXPECT_EQ(MatchOverrideMode("older"), OverrideMode::kOlder);
  EXPECT_EQ(MatchOverrideMode("NEVER"), OverrideMode::kNever);
  EXPECT_EQ(MatchOverrideMode("Never "), std::nullopt);  // INI values come trimmed
  EXPECT_EQ(MatchOverrideMode("Sometimes"), std::nullopt);

  EXPECT_EQ(FolderChain("Common\\Nsi\\Currency\\k.dbf"),
            (std::vector<std::string>{"Common\\Nsi\\Currency\\", "Common\\Nsi\\", "Common\\"}));
  EXPECT_EQ(FolderChain("User\\a.txt"), (std::vector<std::string>{"User\\"}));
  EXPECT_EQ(FolderChain("a.txt"), (std::vector<std::string>{""}));
}

class DescriptorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("Common\\_setup.dir", "[Directory]\r\nDescription=Общий раздел\r\nOverride=Always\r\n");
    // Level 1 only: no ForceDirectory.
    dir_.Write("Common\\A\\_setup.dir", "[Directory]\r\nOverride=Never\r\n");
    dir_.Write("Common\\F\\_setup.dir",
               "[Directory]\r\nDescription=Справочники\r\nForceDirectory=true\r\nOverride=Older\r\n");
    dir_.Write("Common\\F\\G\\_setup.dir", "[Directory]\r\nOverride=Bogus\r\n");
    dir_.Write("Common\\F\\H\\_setup.dir", "[Directory]\r\nDescription=Курсы\r\n");
    dir_.Write("Common\\One\\_setup.dir", "[Directory]\r\nForceDirectory=1\r\nOverride=never\r\n");
    dir_.Write("Common\\Two\\_setup.dir", "[Directory]\r\nForceDirectory=yes\r\nOverride=Never\r\n");
    dir_.Write("Common\\S\\_setup.dir",
               "[Directory]\r\nOverride=Never\r\n"
               "[keep.txt]\r\nOverride=Always\r\n"
               "[empty.txt]\r\n"
               "[bogus.txt]\r\nOverride=Sometimes\r\n"
               "[other.txt]\r\nNote=1\r\n"
               "[Справка.txt]\r\nOverride=Older\r\n");
  }
  TempDir dir_;
};

TEST_F(DescriptorsTest, RuleOfAnExistingFile) {
  TFolderDescriptors d(dir_.Path(), base::Env::Default());
  const struct {
    const char* path;
    std::optional<OverrideMode> rule;
  } kCases[] = {
      {"Common\\x.txt", OverrideMode::kAlways},          // level 1
      {"Common\\A\\x.txt", OverrideMode::kNever},        // level 1 of A
      {"Common\\A\\B\\x.txt", std::nullopt},             // A and Common not forced
      {"Common\\F\\B\\x.txt", OverrideMode::kOlder},     // level 2, ForceDirectory=true
      {"Common\\F\\G\\x.txt", OverrideMode::kOlder},     // own value names nothing: up
      {"Common\\F\\H\\x.txt", OverrideMode::kDefault},   // own Override absent: replace
      {"Common\\One\\Sub\\Deep\\x.txt", OverrideMode::kNever},  // level 3, ForceDirectory=1
      {"Common\\Two\\Sub\\x.txt", std::nullopt},         // "yes" is not forced
      {"Common\\S\\keep.txt", OverrideMode::kAlways},    // the file's own section
      {"Common\\S\\KEEP.TXT", OverrideMode::kAlways},
      {"Common\\S\\empty.txt", OverrideMode::kNever},    // a section without keys
      {"Common\\S\\bogus.txt", OverrideMode::kNever},    // a file value naming nothing
      {"Common\\S\\other.txt", OverrideMode::kDefault},  // a section without Override
      {"Common\\S\\справка.TXT", OverrideMode::kOlder},  // Cyrillic case folding
      {"Common\\S\\plain.txt", OverrideMode::kNever},
      {"User\\Bin\\x.exe", std::nullopt},                // no descriptor at all
  };
  for (const auto& c : kCases) EXPECT_EQ(d.Rule(c.path), c.rule) << c.path;
}

TEST_F(DescriptorsTest, NearestNonEmptyHeading) {
  TFolderDescriptors d(dir_.Path(), base::Env::Default());
  EXPECT_EQ(d.Heading("Common\\F\\H\\k.dbf"), "Курсы");
  EXPECT_EQ(d.Heading("Common\\F\\G\\k.dbf"), "Справочники");
  EXPECT_EQ(d.Heading("Common\\A\\B\\k.dbf"), "Общий раздел");
  EXPECT_EQ(d.Heading("User\\Bin\\a.exe"), "");
}

}  // namespace
}  // namespace engine
