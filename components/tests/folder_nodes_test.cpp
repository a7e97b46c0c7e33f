#include "components/folder_nodes.h"

#include <gtest/gtest.h>

namespace components {
namespace {

using Segments = std::vector<std::string>;

TEST(FolderNodes, PathSegments) {
  const std::string desktop = "C:\\Users\\Me\\Desktop";
  struct Case {
    const char* path;
    Segments segments;
  } cases[] = {
      {"C:\\A\\B", {"c:", "a", "b"}},
      {"c:\\a\\b\\", {"c:", "a", "b"}},  // one trailing backslash does not count
      {"C:\\", {"c:"}},
      {"C:", {}},  // a bare drive is too short
      {"", {}},
      {"\\\\Srv\\Share", {"\\", "srv", "share"}},
      {"\\\\srv", {"\\", "srv"}},
      {"C:\\Users\\Me\\Desktop", {"c:\\users\\me\\desktop"}},
      {"C:\\Users\\Me\\Desktop\\New", {"c:\\users\\me\\desktop", "new"}},
      {"C:\\Users\\Me", {"c:", "users", "me"}},
      {"C:\\Users\\Me\\Desktop2", {"c:", "users", "me", "desktop2"}},
      // Cyrillic letters are lowered too: "C:\Папка" -> "c:\папка".
      {"C:\\\xCF\xE0\xEF\xEA\xE0", {"c:", "\xEF\xE0\xEF\xEA\xE0"}},
      {"abc", {"abc"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderPathSegments(c.path, desktop), c.segments) << c.path;
  // Without a desktop directory, a desktop folder is reached through its drive.
  EXPECT_EQ(FolderPathSegments("C:\\Users\\Me\\Desktop\\New", ""),
            (Segments{"c:", "users", "me", "desktop", "new"}));
}

TEST(FolderNodes, NodePath) {
  struct Case {
    TFolderNodeKind kind;
    const char* path;
    const char* expected;
  } cases[] = {
      {nkFolder, "C:", "C:\\"},
      {nkFolder, "C:\\", "C:\\"},
      {nkFolder, "C", "C\\"},
      {nkFolder, "C:\\Data", "C:\\Data"},
      {nkFolder, "", ""},
      {nkDesktop, "C:\\Users\\Me\\Desktop", "C:\\Users\\Me\\Desktop"},
      {nkNetwork, "\\\\", ""},
      {nkNetworkComputer, "\\\\srv", ""},
      {nkRecycleBin, "", ""},
      {nkMyComputer, "", ""},
      {nkNone, "C:", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderNodePath(c.kind, c.path), c.expected) << c.path;
}

TEST(FolderNodes, ChildOrder) {
  // Special roots go first, whatever their texts.
  for (TFolderNodeKind special : {nkNetwork, nkRecycleBin, nkMyComputer}) {
    EXPECT_LT(CompareFolderNodes(special, "zzz", nkFolder, "aaa"), 0);
    EXPECT_GT(CompareFolderNodes(nkFolder, "aaa", special, "zzz"), 0);
    EXPECT_EQ(CompareFolderNodes(special, "zzz", nkMyComputer, "aaa"), 0);
  }
  EXPECT_EQ(CompareFolderNodes(nkFolder, "Program Files", nkFolder, "PROGRAM files"), 0);
  EXPECT_LT(CompareFolderNodes(nkFolder, "abc", nkFolder, "abd"), 0);
  EXPECT_LT(CompareFolderNodes(nkFolder, "ab", nkFolder, "abc"), 0);
  // Folded to upper case: "_" (0x5F) sorts after "A" (0x41) and "a".
  EXPECT_GT(CompareFolderNodes(nkFolder, "_x", nkFolder, "ax"), 0);
  // "Папка" and "ПАПКА" differ: Cyrillic letters are not folded.
  EXPECT_NE(CompareFolderNodes(nkFolder, "\xCF\xE0\xEF\xEA\xE0", nkFolder, "\xCF\xC0\xCF\xCA\xC0"), 0);
}

TEST(FolderNodes, TextsOfTheDisplayModes) {
  const std::string name = "Program \xCF\xE0\xEF\xEA\xE0";  // "Program Папка"
  EXPECT_EQ(FolderNodeText(name, TDisplayMode::dmAsis), name);
  EXPECT_EQ(FolderNodeText(name, TDisplayMode::dmUppercase), "PROGRAM \xCF\xC0\xCF\xCA\xC0");
  EXPECT_EQ(FolderNodeText(name, TDisplayMode::dmLowercase), "program \xEF\xE0\xEF\xEA\xE0");
}

TEST(FolderNodes, DriveRoots) {
  for (const char* yes : {"C:", "C:\\", "z:\\"}) EXPECT_TRUE(IsDriveRootPath(yes)) << yes;
  for (const char* no : {"", "C", "C:\\a", "1:\\", "\\\\", "C\\\\"}) EXPECT_FALSE(IsDriveRootPath(no)) << no;
}

}  // namespace
}  // namespace components
