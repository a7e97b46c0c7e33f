// The link rules over a recording platform: file names, folders, fields,
// limits. Runs natively and under Wine.
#include "shell/shell_link.h"

#include <gtest/gtest.h>

#include <map>

#include "base/strings.h"
#include "base/testing/testing.h"

namespace shell {
namespace {

using testing_support::TempDir;

// Knows the folders it is given, writes a marker file for each link and
// remembers the fields; can be told to fail.
class FakeShell : public ShellPlatform {
 public:
  // Only folders put into the folders map are known; others read as empty, like a missing registry
  // value.
  std::string FolderPath(TShellFolder folder) override {
    auto it = folders.find(folder);
    return it == folders.end() ? std::string() : it->second;
  }
  // The marker file goes through the real Env so FileExists sees it and a second Save takes the
  // overwrite path; both a failed write and the fail flag throw the link error.
  void SaveLink(const std::string& fileName, const TShellLinkData& data) override {
    if (fail) throw EPBShellLink(kErrSaveLink);
    if (!base::WriteStringToFile(base::Env::Default(), fileName, "link")) {
      throw EPBShellLink(kErrSaveLink);
    }
    // Keyed by file name, so a rewrite replaces the entry instead of adding one.
    saved[fileName] = data;
  }
  bool LoadLink(const std::string& fileName, TShellLinkData* data) override {
    auto it = saved.find(fileName);
    if (it == saved.end()) return false;
    *data = it->second;
    return true;
  }

  std::map<TShellFolder, std::string> folders;
  std::map<std::string, TShellLinkData> saved;
  bool fail = false;
};

// "C:\Desktop\" shows a trailing backslash is not doubled; sfFonts is absent from the fake and
// sfNone never reaches it, so both give "".
TEST(ShellLink, FolderPathAddsBackslash) {
  FakeShell fake;
  fake.folders[TShellFolder::sfPrograms] = "C:\\Start\\Programs";
  fake.folders[TShellFolder::sfDesktop] = "C:\\Desktop\\";
  EXPECT_EQ(ShellFolderPath(TShellFolder::sfPrograms, fake), "C:\\Start\\Programs\\");
  EXPECT_EQ(ShellFolderPath(TShellFolder::sfDesktop, fake), "C:\\Desktop\\");
  EXPECT_EQ(ShellFolderPath(TShellFolder::sfFonts, fake), "");
  EXPECT_EQ(ShellFolderPath(TShellFolder::sfNone, fake), "");
  EXPECT_STREQ(ShellFolderValueName(TShellFolder::sfStartMenu), "Start Menu");
  EXPECT_STREQ(ShellFolderValueName(TShellFolder::sfTemplates), "Templates");
}

// Each case sets the folder first, so SetFileName does the prefixing. In the sfPrograms "" case
// SetShellFolder makes the name "P:\Programs\", SetFileName("") differs from it and builds
// "P:\Programs\.lnk", whose file name is only ".lnk", so it ends "".
TEST(ShellLink, FileNameRules) {
  TempDir dir;
  dir.Write("exists.txt", "x");
  FakeShell fake;
  fake.folders[TShellFolder::sfPrograms] = "P:\\Programs";
  struct Case {
    TShellFolder folder;  // set before the name
    std::string name, expected;
  } cases[] = {
      {TShellFolder::sfNone, "Тарнел\\Программа", "Тарнел\\Программа.lnk"},
      {TShellFolder::sfNone, "Программа.LnK", "Программа.LnK"},
      {TShellFolder::sfNone, "Тарнел 2.5", "Тарнел 2.5.lnk"},
      {TShellFolder::sfNone, "", ""},
      {TShellFolder::sfNone, ".lnk", ""},
      {TShellFolder::sfPrograms, "Тарнел\\Программа", "P:\\Programs\\Тарнел\\Программа.lnk"},
      {TShellFolder::sfPrograms, "", ""},
      {TShellFolder::sfPrograms, dir / "exists.txt", dir / "exists.txt"},
      {TShellFolder::sfDesktop, "Программа", "Программа.lnk"},  // folder unknown
  };
  for (const Case& c : cases) {
    // A fresh link per case, so no folder or name leaks from one case into the next.
    TPBShellLink link(base::Env::Default(), fake);
    link.SetShellFolder(c.folder);
    link.SetFileName(c.name);
    EXPECT_EQ(link.FileName(), c.expected) << c.name;
  }

  // Setting the folder afterwards only puts its path in front.
  TPBShellLink link(base::Env::Default(), fake);
  link.SetFileName("Программа.lnk");
  // No ".lnk" is added here: SetShellFolder only puts the path in front of the name already set.
  link.SetShellFolder(TShellFolder::sfPrograms);
  EXPECT_EQ(link.FileName(), "P:\\Programs\\Программа.lnk");
  link.SetShellFolder(TShellFolder::sfPrograms);  // the same folder again: no change
  EXPECT_EQ(link.FileName(), "P:\\Programs\\Программа.lnk");
  // Going back to sfNone keeps the prefix already added.
  link.SetShellFolder(TShellFolder::sfNone);
  EXPECT_EQ(link.FileName(), "P:\\Programs\\Программа.lnk");
}

TEST(ShellLink, StoredForms) {
  FakeShell fake;
  TPBShellLink link(base::Env::Default(), fake);
  // A fresh link holds 0, which reads as wsNormal but is not the 1 that SetWindowState(wsNormal)
  // stores.
  EXPECT_EQ(link.WindowState(), TWindowState::wsNormal);
  EXPECT_EQ(link.Data().ShowCommand, 0);
  struct {
    TWindowState state;
    int stored;
  } states[] = {{TWindowState::wsNormal, 1},
                {TWindowState::wsMinimized, 7},
                {TWindowState::wsMaximized, 3}};
  for (const auto& s : states) {
    link.SetWindowState(s.state);
    EXPECT_EQ(link.Data().ShowCommand, s.stored);
    EXPECT_EQ(link.WindowState(), s.state);
  }
  struct {
    TShortCut key;
    uint16_t stored;
  } keys[] = {{0, 0},
              {'A' | kScCtrl | kScAlt, 0x0641},
              {0x70 | kScShift, 0x0170},
              {'Z' | kScShift | kScCtrl | kScAlt, 0x075A}};
  for (const auto& k : keys) {
    link.SetHotKey(k.key);
    EXPECT_EQ(link.Data().HotKey, k.stored);
    EXPECT_EQ(link.HotKey(), k.key);
  }
  link.SetFileIcon({"C:\\icons.dll", 4});
  EXPECT_EQ(link.Data().IconFile, "C:\\icons.dll");
  EXPECT_EQ(link.FileIcon().Index, 4);
}

// The folders under Programs do not exist beforehand; Save makes them before the fake writes its
// marker.
TEST(ShellLink, CreateShellLinkWritesUnderTheFolder) {
  TempDir dir;
  dir.Write("user\\Bin\\Probe32.exe", "exe");
  FakeShell fake;
  fake.folders[TShellFolder::sfPrograms] = dir / "Programs";

  TLinkInfo info;
  info.ShellFolder = TShellFolder::sfPrograms;
  info.LinkName = "Тарнел\\Служебные\\Диагностика";
  info.Target = dir / "user\\Bin\\Probe32.exe";
  info.Arguments = " PRG:Zev32";
  info.WorkingDir = dir / "user\\Bin";
  ASSERT_TRUE(CreateShellLink(info, base::Env::Default(), fake));
  std::string file = dir / "Programs\\Тарнел\\Служебные\\Диагностика.lnk";
  ASSERT_EQ(fake.saved.count(file), 1u);
  EXPECT_EQ(fake.saved[file].Target, info.Target);
  EXPECT_EQ(fake.saved[file].Arguments, " PRG:Zev32");
  EXPECT_EQ(fake.saved[file].WorkingDir, info.WorkingDir);
  // CreateShellLink never sets window state or description, so both keep their defaults.
  EXPECT_EQ(fake.saved[file].ShowCommand, 0);
  EXPECT_EQ(fake.saved[file].Description, "");

  // Again: the link is written over the existing one.
  info.Arguments = "";
  ASSERT_TRUE(CreateShellLink(info, base::Env::Default(), fake));
  // Same file name, so the map still has one entry, now with the new Arguments.
  EXPECT_EQ(fake.saved.size(), 1u);
  EXPECT_EQ(fake.saved[file].Arguments, "");
}

TEST(ShellLink, CreateShellLinkFailures) {
  TempDir dir;
  dir.Write("t.exe", "exe");
  FakeShell fake;
  fake.folders[TShellFolder::sfPrograms] = dir / "Programs";
  base::Env& env = base::Env::Default();

  TLinkInfo info;
  info.ShellFolder = TShellFolder::sfPrograms;
  info.LinkName = "Тарнел\\Программа";
  info.Target = dir / "missing.exe";
  // A missing target fails before any folder is made.
  EXPECT_FALSE(CreateShellLink(info, base::Env::Default(), fake));
  EXPECT_FALSE(env.DirectoryExists(dir / "Programs"));  // nothing made on the way

  info.Target = dir / "t.exe";
  // A platform failure comes back as false, not as an exception.
  fake.fail = true;
  EXPECT_FALSE(CreateShellLink(info, base::Env::Default(), fake));
  fake.fail = false;

  // Strings beyond the shell's buffers are refused, not cut.
  TLinkInfo longOne = info;
  // 256 is one above kMaxLinkString; 255 is accepted.
  longOne.Arguments = std::string(256, 'a');
  EXPECT_FALSE(CreateShellLink(longOne, base::Env::Default(), fake));
  longOne.Arguments = std::string(255, 'a');
  EXPECT_TRUE(CreateShellLink(longOne, base::Env::Default(), fake));
  longOne.WorkingDir = std::string(256, 'w');
  EXPECT_FALSE(CreateShellLink(longOne, base::Env::Default(), fake));
  longOne = info;
  // 300 exceeds kMaxLinkFileName even before the folder path and ".lnk" are added.
  longOne.LinkName = std::string(300, 'n');
  EXPECT_FALSE(CreateShellLink(longOne, base::Env::Default(), fake));
  // Only the 255-character case was written.
  EXPECT_EQ(fake.saved.size(), 1u);

  TPBShellLink link(env, fake);
  link.SetFileName(dir / "d.lnk");
  // Description and IconFile are not in TLinkInfo, so they are tested on TPBShellLink directly,
  // where Save itself throws.
  link.SetDescription(std::string(256, 'd'));
  try {
    link.Save();
    ADD_FAILURE() << "a long description was saved";
  } catch (const EPBShellLink& e) {
    EXPECT_EQ(e.Message(), "Ошибка записи ярлыка");
  }
  link.SetDescription("");
  link.SetFileIcon({std::string(256, 'i'), 0});
  EXPECT_THROW(link.Save(), EPBShellLink);
}

}  // namespace
}  // namespace shell
