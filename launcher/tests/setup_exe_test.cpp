// setup.exe itself, run as a process under Wine: the exit codes of a fatal
// stop, an abandoned setup and unattended runs: the wizard's answers and
// where they lead, the sample product installed, with the program's own
// boxes answered from here and nothing left in TEMP.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/ini.h"
#include "base/strings.h"
#include "base/text.h"
#include "base/testing/testing.h"
#include "base/testing/ui_testing_win.h"
#include "base/wide_win.h"
#include "base/winapi_win.h"
#include "engine/package/zip_writer.h"
#include "launcher/tests/setup_exe_fixture_win.h"
#include "tools/mkdist/mkdist.h"
#include "wizard/system_info_win.h"

namespace {

using launcher_testing::FilesUnder;
using launcher_testing::ReadAll;
using launcher_testing::SetupExe;
using testing_support::TempDir;

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

uint16_t Get16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}
uint32_t Get32(const std::string& s, size_t at) { return Get16(s, at) | uint32_t(Get16(s, at + 2)) << 16; }

std::string ResourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type) {
  HRSRC found = ::FindResourceW(module, name, type);
  if (!found) return std::string();
  HGLOBAL loaded = ::LoadResource(module, found);
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  return data ? std::string(static_cast<const char*>(data), ::SizeofResource(module, found))
              : std::string();
}

// Every icon of setup.exe shows the pictures of its own file: each image of
// an icon group is, byte for byte, the image of the .ico file it was made
// from. (The component library's icons and the installer's once came from
// two resource scripts, whose images took each other's numbers: the main
// window showed the tip panel's picture.)
TEST(SetupExeResources, EachIconHasItsOwnPictures) {
  HMODULE exe = ::LoadLibraryExW(base::Wide(testing_support::HostPath(SETUP_EXE)).c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(exe, nullptr);
  const std::string art = testing_support::HostPath(SETUP_ART_DIR) + "\\";
  const std::string components = testing_support::SourceDir() + "components\\art\\";
  const struct {
    const wchar_t* name;
    std::string file;
  } kIcons[] = {{L"MAINICON", art + "setup.ico"},
                {L"EXITICON", art + "exit.ico"},
                {L"TIPICON", components + "tip.ico"},
                {L"TIPICON_B", components + "tip_disabled.ico"},
                {L"TEVRAWAITICON", components + "wait.ico"}};
  for (const auto& icon : kIcons) {
    SCOPED_TRACE(icon.file);
    const std::string ico = ReadAll(icon.file);
    const std::string group = ResourceBytes(exe, icon.name, RT_GROUP_ICON);
    ASSERT_GE(ico.size(), 6u);
    ASSERT_GE(group.size(), 6u);
    const uint16_t count = Get16(ico, 4);
    ASSERT_EQ(Get16(group, 4), count);
    ASSERT_GE(group.size(), 6u + 14u * count);
    for (uint16_t k = 0; k < count; ++k) {
      const size_t entry = 6 + 16 * size_t(k);
      const std::string image = ico.substr(Get32(ico, entry + 12), Get32(ico, entry + 8));
      const uint16_t id = Get16(group, 6 + 14 * size_t(k) + 12);
      EXPECT_EQ(ResourceBytes(exe, MAKEINTRESOURCEW(id), RT_ICON), image) << "image " << k;
    }
  }
  ::FreeLibrary(exe);
}

TEST_F(SetupExe, MissingPackageIsAFatalStop) {
  Start("");
  HWND box = WaitWindow("Ошибка");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(testing_support::ChildTexts(box, L"Static"),
            std::vector<std::string>{"Не найден файл с данными для установки (" +
                                     (dir_ / "dist\\_setup.dat") + ")."});
  testing_support::ClickButton(testing_support::FindChild(box, "OK", L"Button"));
  EXPECT_EQ(WaitExit(), 2u);
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(SetupExe, AbandonedSetupExitsWithOne) {
  dir_.Write("dist\\_setup.dat", "PK");
  Start("/nobitmap");
  HWND main = WaitWindow("Установка 'Проба' [версия 2.0]");
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(TempIsEmpty());  // the working folder

  // The run's task-bar entry is the application title's window, the owner
  // of the main window, which has no entry of its own.
  HWND app = ::GetWindow(main, GW_OWNER);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(testing_support::WindowText(app), "Установка программных продуктов Тевра-Софт");
  EXPECT_TRUE(testing_support::PumpUntil([&] { return ::IsWindowVisible(app) != FALSE; }));
  EXPECT_TRUE(::GetWindowLongW(app, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  EXPECT_EQ(::GetWindow(app, GW_OWNER), nullptr);
  EXPECT_FALSE(::GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_APPWINDOW);

  // The wizard, in front of the main window; its close box asks the main
  // window.
  HWND wizard = WaitWindow("Добро пожаловать");
  ASSERT_NE(wizard, nullptr);
  EXPECT_EQ(::GetWindow(wizard, GW_OWNER), main);
  ::PostMessageW(wizard, WM_CLOSE, 0, 0);
  HWND confirm = WaitWindow("Выход из программы установки");
  ASSERT_NE(confirm, nullptr);
  testing_support::ClickButton(testing_support::FindChild(confirm, "Прервать", L"Button"));
  EXPECT_EQ(WaitExit(), 1u);
  EXPECT_TRUE(TempIsEmpty());
}

// "/auto COMMON USER": the wizard's checks pass, Finish hands the answers
// on, and what the run does with them shows where they went: the user is
// registered in the common part's profile list with his folder and the
// registered owner's name, the database map is built in the common part,
// the profile store lies in the user folder.
TEST_F(SetupExe, UnattendedRunFillsTheAnswers) {
  ASSERT_NO_FATAL_FAILURE(WriteSmallUpgrade());
  const std::string owner = wizard::RegistrySystemInfo(wizard::RegistryPlaces::System()).RegisteredOwner();
  ASSERT_FALSE(owner.empty()) << "the Wine prefix has no registered owner (tools/wine-prefix sets one)";

  const std::string common = dir_ / "Common", user = dir_ / "New\\User", log = dir_ / "setup.log";
  Start("/auto \"" + common + "\" \"" + user + "\" /log=\"" + log + "\"");
  EXPECT_EQ(WaitExit(), 0u);
  EXPECT_TRUE(TempIsEmpty());

  // The log holds the whole run, in order, ending with the exit code.
  const std::vector<std::string> lines = LogLines(log);
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[0].substr(0, 6), "start ");
  EXPECT_NE(lines[0].find("/log="), std::string::npos);
  EXPECT_EQ(lines[1], "installer version 1.0.0.0");
  EXPECT_EQ(lines.back(), "exit 0");
  const std::vector<std::string> expected = {
      "description Program=Проба",
      "description CommandLine=Bin\\proba.exe",
      "page Вариант установки",
      "page Выбор пути для установки общего раздела",
      "page Путь к пользовательскому разделу",
      "page Перед копированием",
      "answers CommonPath=" + common + "\\",
      "answers UserPath=" + user,
      "answers UserName=" + owner,
      "package check ok: 2 members",
      "written " + common + "\\readme.txt",
      "written " + user + "\\readme.txt",
      "postinstall user registration: ok",
      "postinstall database map: ok",
  };
  auto at = lines.begin();
  for (const std::string& line : expected) {
    auto found = std::find(at, lines.end(), line);
    EXPECT_NE(found, lines.end()) << "missing or out of order: " << line;
    if (found != lines.end()) at = found;
  }

  base::Env& env = base::Env::Default();
  EXPECT_TRUE(env.FileExists(user + "\\profile.prx"));
  EXPECT_TRUE(env.FileExists(common + "\\Profiles\\Profiles.map"));
  base::TIniFile list(common + "\\Profiles\\Profiles.ini", env);
  int registered = 0;
  for (const std::string& section : list.ReadSections()) {
    if (!base::AnsiSameText(list.ReadString(section, "Path", ""), user + "\\")) continue;
    ++registered;
    EXPECT_EQ(list.ReadString(section, "Name", ""), owner);
  }
  EXPECT_EQ(registered, 1);
}

// A package whose structure is damaged stops the run before anything is
// written into the chosen folders, with the damaged-package box; the log,
// readable while the box is still up, says why.
TEST_F(SetupExe, DamagedPackageWritesNothingAndIsLogged) {
  std::string zip;
  {
    auto out = base::Env::Default().OpenWrite(dir_ / "dist\\_setup.dat");
    ASSERT_TRUE(out);
    package::ZipWriter writer(*out, 6);
    ASSERT_TRUE(writer.AddBytes({"Common\\readme.txt", 0x58210000}, "common part"));
    ASSERT_TRUE(writer.AddBytes({"User\\readme.txt", 0x58210000}, "user part"));
    ASSERT_TRUE(writer.Finish());
    ASSERT_TRUE(out->Close());
  }
  // The second member's local header names another file.
  ASSERT_TRUE(base::ReadFileToString(base::Env::Default(), dir_ / "dist\\_setup.dat", &zip));
  zip[zip.find("User\\readme.txt")] = 'X';
  dir_.Write("dist\\_setup.dat", zip);

  const std::string common = dir_ / "A", user = dir_ / "B", log = dir_ / "x.log";
  Start("/auto " + common + " " + user + " /log=" + log);
  HWND box = WaitWindow("Ошибка");
  ASSERT_NE(box, nullptr);
  const std::string message = "Файл '" + (dir_ / "dist\\_setup.dat") +
                              "' испорчен или поврежден. Продолжение работы невозможно.";
  EXPECT_EQ(testing_support::ChildTexts(box, L"Static"), std::vector<std::string>{message});
  // Each line is on disk as it is written: the log is complete up to the
  // box while the box is up.
  const std::vector<std::string> before = LogLines(log);
  EXPECT_TRUE(Has(before, "package check failed: User\\readme.txt: damaged local header"));
  EXPECT_TRUE(Has(before, "box Ошибка: " + message));
  testing_support::ClickButton(testing_support::FindChild(box, "OK", L"Button"));
  EXPECT_EQ(WaitExit(), 2u);
  EXPECT_TRUE(TempIsEmpty());

  // The wizard's checks made the two folders; nothing was written in them.
  EXPECT_TRUE(FilesUnder(common + "\\").empty());
  EXPECT_TRUE(FilesUnder(user + "\\").empty());
  const std::vector<std::string> lines = LogLines(log);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "answer OK");
  EXPECT_EQ(lines.back(), "exit 2");
}

// A log that cannot be opened stops nothing (and is not made): the run
// goes on as without the switch.
TEST_F(SetupExe, UnopenableLogIsNoObstacle) {
  dir_.Write("dist\\_setup.dat", "PK");
  Start("/nobitmap /LOG=" + (dir_ / "no such folder\\x.log"));
  HWND main = WaitWindow("Установка 'Проба' [версия 2.0]");
  ASSERT_NE(main, nullptr);
  HWND wizard = WaitWindow("Добро пожаловать");
  ASSERT_NE(wizard, nullptr);
  ::PostMessageW(wizard, WM_CLOSE, 0, 0);
  HWND confirm = WaitWindow("Выход из программы установки");
  ASSERT_NE(confirm, nullptr);
  testing_support::ClickButton(testing_support::FindChild(confirm, "Прервать", L"Button"));
  EXPECT_EQ(WaitExit(), 1u);
  EXPECT_FALSE(base::Env::Default().DirectoryExists(dir_ / "no such folder"));
}

// The sample product installed by "/auto" into two folders, twice: every
// file of its trees arrives byte for byte (but for what the post-install
// run changes), the databases and settings follow, and the second run
// replaces and keeps what the descriptors say.
TEST_F(SetupExe, UnattendedRunsInstallTheSample) {
  const std::string product = testing_support::SourceDir() + "samples\\tarnel\\product\\";
  mkdist::Options o;
  o.source = product;
  o.description = testing_support::SourceDir() + "samples\\tarnel\\setup.ini";
  o.output = dir_ / "dist";
  o.quiet = true;
  mkdist::Console quiet{[](std::string_view) {}, [](std::string_view) {}};
  ASSERT_TRUE(mkdist::Build(o, base::Env::Default(), quiet));
  const std::string common = dir_ / "Common Part\\", user = dir_ / "My Folder\\";

  Start("/auto \"" + base::ExcludeTrailingBackslash(common) + "\" \"" +
        base::ExcludeTrailingBackslash(user) + "\"");
  ASSERT_EQ(WaitExit(90000), 0u);
  EXPECT_TRUE(TempIsEmpty());
  // What the post-install run changes: the profile list (the new user)
  // and the databases module's settings.
  const std::vector<std::string> changed = {"Profiles\\Profiles.ini", "Bin\\Zev32.conf"};
  for (const auto& [section, target] : {std::pair{"Common\\", common}, std::pair{"User\\", user}}) {
    const std::vector<std::string> installed = FilesUnder(target);
    for (const std::string& f : FilesUnder(product + section)) {
      if (base::ExtractFileName(f) == "_setup.dir") {
        EXPECT_FALSE(std::binary_search(installed.begin(), installed.end(), f)) << f;
        continue;
      }
      ASSERT_TRUE(std::binary_search(installed.begin(), installed.end(), f)) << section << f;
      const bool same = ReadAll(product + section + f) == ReadAll(target + f);
      EXPECT_EQ(same, std::find(changed.begin(), changed.end(), f) == changed.end()) << f;
    }
  }
  for (const std::string& f : {common + "Profiles\\Profiles.map", user + "profile.prx",
                               user + "tevra.cmn", user + "Bin\\CurClnt.ini"}) {
    EXPECT_TRUE(base::Env::Default().FileExists(f)) << f;
  }
  // The quarterly databases stay on the CD: the unattended run leaves the
  // wizard's choice as it is.
  EXPECT_FALSE(base::Env::Default().DirectoryExists(common + "Journals\\Zev32\\Bases"));

  // A reinstall over the same folders: a changed file under "Always" is
  // replaced, one under "Older" that is newer than its member stays, and
  // the profile list ("Never") keeps the first run's user.
  const std::string profiles = ReadAll(common + "Profiles\\Profiles.ini");
  dir_.Write("My Folder\\Документы\\Пример декларации.txt", "changed");
  dir_.Write("Common Part\\Nsi\\Currency\\k_cours.dbf", "changed");
  Start("/auto \"" + base::ExcludeTrailingBackslash(common) + "\" \"" +
        base::ExcludeTrailingBackslash(user) + "\"");
  ASSERT_EQ(WaitExit(90000), 0u);
  EXPECT_EQ(ReadAll(user + "Документы\\Пример декларации.txt"),
            ReadAll(product + "User\\Документы\\Пример декларации.txt"));
  EXPECT_EQ(ReadAll(common + "Nsi\\Currency\\k_cours.dbf"), "changed");
  // Replaced, it would have had the user registered afresh, under a new
  // number drawn from the clock.
  EXPECT_EQ(ReadAll(common + "Profiles\\Profiles.ini"), profiles);
}

}  // namespace
