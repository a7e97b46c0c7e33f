// The post-install run on a real tree: the answers and the setup
// description filled as the wizard and the launcher leave them, links
// written by the platform's own writer into folders of the tree.
#include "postinstall/post_install.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/ini.h"
#include "base/setup_state.h"
#include "base/strings.h"
#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "postinstall/tests/test_support.h"
#include "registry/share_registry.h"
#include "shell/shell_link.h"

namespace postinstall {
namespace {

using testing_support::TempDir;

// One log for the wait window's calls and the message boxes, so the order
// of the two can be checked.
class Recorder : public base::WaitView, public base::MessageService {
 public:
  // The wait-window Show; shown counts open windows so a test can check that each Show was matched
  // by a Hide.
  void Show(const std::string& text) override {
    log.push_back("show " + text);
    ++shown;
  }
  void Hide() override {
    log.push_back("hide");
    --shown;
  }
  void Suspend() override { log.push_back("suspend"); }
  void Resume() override { log.push_back("resume"); }
  // The message-box overload expects every box to be an error box with an OK button and the
  // caption "Ошибка", and always answers kOk.
  base::MsgResult Show(const std::string& text, const std::string& caption, base::MsgIcon icon,
                       base::MsgButtons buttons) override {
    EXPECT_EQ(caption, "Ошибка");
    EXPECT_EQ(icon, base::MsgIcon::kError);
    EXPECT_EQ(buttons, base::MsgButtons::kOk);
    log.push_back("box " + text);
    return base::MsgResult::kOk;
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    // rfind with position 0 is a prefix test; the four characters of "box " are then cut off.
    for (const std::string& s : log) {
      if (s.rfind("box ", 0) == 0) out.push_back(s.substr(4));
    }
    return out;
  }

  std::vector<std::string> log;
  int shown = 0;
};

// The nine tool executables that the service and update shortcuts point at; AllTools writes them
// so those shortcuts have targets.
const char* const kTools[] = {"Renew32.exe",  "Keeper32.exe", "Hive32.exe",
                              "Hostview.exe", "Tabled32.exe", "Distmake.exe",
                              "Probe32.exe",  "Courier.exe",  "Remover32.exe"};

class PostInstall : public ::testing::Test {
 protected:
  // The user path is set without a trailing backslash, and Profiles.ini exists but is empty, so
  // registration has a list to add to.
  void SetUp() override {
    base::TSetupDescription& d = run.SetupDescription;
    d.Program = "Тарнел ВЭД";
    d.Version = "2.5.1";
    d.ProgramFamilyName = "Тарнел";
    d.ProgramID = "Zev32";
    d.CommandLine = "Bin\\Zev32.exe";
    base::TSetupAnswers& a = run.SetupAnswers;
    a.Prepared = true;
    a.CommonPath = common;
    a.UserPath = dir / "Пользователь";  // as typed, without the backslash
    a.InstallCommon = a.InstallUser = true;
    a.CreateProgramFolder = a.CreateDesktopShortCut = true;
    a.UserName = "Главный Бухгалтер";
    run.WorkFolder = dir / "work";
    run.PackagePath = dir / "CD\\_setup.dat";
    dir.Write("work\\x", "");
    dir.Write("Общая\\Profiles\\Profiles.ini", "");
    dir.Write("Общая\\Profiles\\Profiles.~mp", "[Тевра-Софт\\Каталоги]\r\n\"a\"=S:1\r\n");
    dir.Write("Пользователь\\Bin\\Zev32.exe", "exe");
  }
  void AllTools() const {
    for (const char* t : kTools) dir.Write(std::string("Пользователь\\Bin\\") + t, "exe");
  }
  // The link read back, or a target of "<none>" when there is none.
  shell::TShellLinkData Link(const std::string& relative) {
    shell::TShellLinkData d;
    if (!shellInTree.LoadLink(dir / relative, &d)) d.Target = "<none>";
    return d;
  }
  std::string RegistryText(const std::string& file) {
    registry::TShareRegistry reg(file, registry::TShareRegistry::kDefaultSize, env);
    return reg.Tree().ExportText();
  }
  std::vector<std::string> Users() {
    std::vector<std::string> out;
    for (const std::string& s :
         base::TIniFile(common + "Profiles\\Profiles.ini", env).ReadSections()) {
      // Only sections with 19-character names are users, the length of a MakeUserID identifier;
      // other sections are skipped.
      if (s.size() == 19) out.push_back(s);
    }
    return out;
  }

  // The log's lines of the steps (not of the shortcuts).
  std::vector<std::string> Steps() const {
    std::vector<std::string> out;
    for (const std::string& l : log.lines) {
      if (l.rfind("postinstall ", 0) == 0) out.push_back(l);
    }
    return out;
  }

  void RunPostInstall() {
    // rec goes in twice, as the wait view and as the message service, so both kinds of call land
    // in one log in order.
    PostInstallServices s{env, rec, shellInTree, machine, rec, log};
    postinstall::RunPostInstall(run, s);
  }

  TempDir dir;
  std::string common = dir / "Общая\\";
  std::string user = dir / "Пользователь\\";
  // FaultEnv wraps the real Env so that tests can make chosen operations fail through Fail.
  testing_support::FaultEnv env{base::Env::Default()};
  TreeShell shellInTree{dir.Path(), env};
  TestMachine machine;
  Recorder rec;
  testing_support::RecordingLog log;
  base::TSetupRun run;
};

TEST_F(PostInstall, FullInstallation) {
  AllTools();
  dir.Write("CD\\Bases\\x", "");  // the quarterly databases come with this distribution
  run.SetupAnswers.StoreBasesOnCD = true;
  RunPostInstall();
  // The two wait windows nest: registration opens while the shortcuts window is still shown, and
  // both close at the end.
  EXPECT_EQ(rec.log, (std::vector<std::string>{"show Идет создание ярлыков запуска...",
                                               "show Запись сведений о пользователе...", "hide",
                                               "hide"}));
  // The user path typed without a backslash comes back with one, and so does the work folder.
  EXPECT_EQ(run.SetupAnswers.UserPath, user);
  EXPECT_EQ(run.WorkFolder, dir / "work\\");
  EXPECT_EQ(Steps(), (std::vector<std::string>{"postinstall profile store: ok", "postinstall agent settings: ok",
                                               "postinstall user registration: ok",
                                               "postinstall quarterly-database settings: ok",
                                               "postinstall database map: ok"}));

  // The profile store.
  EXPECT_NE(RegistryText(user + "profile.prx").find("[Тевра-Софт\\Zev32]\r\n\"Версия\"=S:\"2.5.1\""),
            std::string::npos);
  // The delivery agent's settings.
  std::string bin = user + "Bin";
  // The agent's settings name the common folder's Upgrade\Files and the user's Bin, with one
  // active program.
  EXPECT_EQ(dir.Read("Пользователь\\Bin\\Courier.ini"),
            "[Common]\r\nUpgradeFilesDir=" + common + "Upgrade\\Files\r\n[Program1]\r\n"
            "ProgramID=Zev32\r\nUpgradeExe=" + bin + "\\\r\nExeDir=" + bin + "\\\r\n"
            "[General]\r\nActiveProgramCount=1\r\n");

  // The shortcuts.
  struct {
    std::string link, target, args, workDir;
  } rows[] = {
      {"Тарнел\\Тарнел ВЭД.lnk", bin + "\\Zev32.exe", "", bin + "\\"},
      {"Тарнел\\Обновление\\Тарнел ВЭД.lnk", bin + "\\Renew32.exe", " PRG:Zev32", bin},
      {"Тарнел\\Служебные\\Администратор пользователей.lnk", bin + "\\Keeper32.exe", "", bin},
      {"Тарнел\\Служебные\\Редактор реестра.lnk", bin + "\\Hive32.exe", "", bin},
      {"Тарнел\\Служебные\\Сведения о системе.lnk", bin + "\\Hostview.exe", "", bin},
      {"Тарнел\\Служебные\\Редактор DBF файлов.lnk", bin + "\\Tabled32.exe", "", bin},
      {"Тарнел\\Служебные\\Создание дистрибутива.lnk", bin + "\\Distmake.exe", "", bin},
      {"Тарнел\\Служебные\\Диагностика.lnk", bin + "\\Probe32.exe", "", bin},
      {"Тарнел\\Обновление\\Агент Доставки.lnk", bin + "\\Courier.exe", "", bin},
      {"Тарнел\\Служебные\\Удаление Тарнел ВЭД.lnk", bin + "\\Remover32.exe", "", bin},
  };
  // The main program's link has a working folder with a trailing backslash; the tools' links have
  // none.
  for (const auto& r : rows) {
    shell::TShellLinkData d = Link("Programs\\" + r.link);
    EXPECT_EQ(d.Target, r.target) << r.link;
    EXPECT_EQ(d.Arguments, r.args) << r.link;
    EXPECT_EQ(d.WorkingDir, r.workDir) << r.link;
  }
  shell::TShellLinkData desk = Link("Desktop\\Тарнел ВЭД.lnk");
  EXPECT_EQ(desk.Target, bin + "\\Zev32.exe");
  EXPECT_EQ(desk.WorkingDir, bin + "\\");

  // The user, and no request file left behind.
  ASSERT_EQ(Users().size(), 1u);
  base::TIniFile list(common + "Profiles\\Profiles.ini", env);
  EXPECT_EQ(list.ReadString(Users()[0], "Name", ""), "Главный Бухгалтер");
  // "GB" are the transliterated initials of "Главный Бухгалтер": Г becomes G and Б becomes B.
  EXPECT_EQ(list.ReadString(Users()[0], "Login", ""), "GB");
  EXPECT_EQ(list.ReadString(Users()[0], "Path", ""), user);
  // The computer name is whatever TestMachine reports, upper-cased.
  EXPECT_EQ(list.ReadString(Users()[0], "Computer", ""), "WS-01");
  // The request file written into the work folder for AddNewUser is removed afterwards.
  EXPECT_FALSE(env.FileExists(dir / "work\\profiles.ini"));

  // The quarterly-database module, its bases left on the medium.
  EXPECT_EQ(dir.Read("Пользователь\\Bin\\Zev32.conf"),
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
            "<body>\r\n"
            "  <Dirs>\r\n"
            "    <Dictionary>" + common + "Journals\\Zev32\\</Dictionary>\r\n"
            "    <Bases>" + dir / "CD\\Bases\\" + "</Bases>\r\n"
            "  </Dirs>\r\n"
            "</body>\r\n");

  // The database map.
  EXPECT_EQ(dir.Read("Общая\\Profiles\\Profiles.err"),
            "[Dirs]\r\nRoot=" + common + "\r\n[Zev32]\r\nVer=2.5.1\r\n"
            "[Map]\r\nError=0\r\nMessage=Нет ошибок\r\n");
  EXPECT_NE(RegistryText(common + "Profiles\\Profiles.map").find("\"Zev32\"=S:\"2.5.1\""),
            std::string::npos);
}

// With only the common part, the database map is built but no user files, shortcuts or users
// appear, and only the shortcuts window opens.
TEST_F(PostInstall, CommonPartOnly) {
  AllTools();
  dir.Write("CD\\Bases\\x", "");
  run.SetupAnswers.InstallUser = false;
  RunPostInstall();
  EXPECT_TRUE(env.FileExists(common + "Profiles\\Profiles.map"));
  EXPECT_FALSE(env.FileExists(user + "profile.prx"));
  EXPECT_FALSE(env.FileExists(user + "Bin\\Courier.ini"));
  EXPECT_FALSE(env.FileExists(user + "Bin\\Zev32.conf"));
  EXPECT_FALSE(env.DirectoryExists(dir / "Programs"));
  EXPECT_TRUE(Users().empty());
  EXPECT_EQ(rec.log, (std::vector<std::string>{"show Идет создание ярлыков запуска...", "hide"}));
}

// With only the user part, neither the map nor its parameter file is written.
TEST_F(PostInstall, UserPartOnly) {
  AllTools();
  dir.Write("CD\\Bases\\x", "");
  run.SetupAnswers.InstallCommon = false;
  run.SetupAnswers.StoreBasesOnCD = true;  // no matter: the bases are under the common folder
  // An existing module file keeps what else it holds.
  dir.Write("Пользователь\\Bin\\Zev32.conf",
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<body>\r\n"
            "  <Dirs>\r\n    <Bases>old</Bases>\r\n    <Temp>T</Temp>\r\n  </Dirs>\r\n"
            "  <View>1</View>\r\n</body>\r\n");
  RunPostInstall();
  EXPECT_FALSE(env.FileExists(common + "Profiles\\Profiles.map"));
  EXPECT_FALSE(env.FileExists(common + "Profiles\\Profiles.err"));
  EXPECT_EQ(Users().size(), 1u);
  EXPECT_EQ(Link("Programs\\Тарнел\\Тарнел ВЭД.lnk").Target, user + "Bin\\Zev32.exe");
  // The existing module file is merged: Bases is replaced, Temp and View are kept, and Dictionary
  // is added after them.
  EXPECT_EQ(dir.Read("Пользователь\\Bin\\Zev32.conf"),
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<body>\r\n"
            "  <Dirs>\r\n    <Bases>" + common + "Journals\\Zev32\\Bases\\</Bases>\r\n"
            "    <Temp>T</Temp>\r\n    <Dictionary>" + common + "Journals\\Zev32\\</Dictionary>\r\n"
            "  </Dirs>\r\n  <View>1</View>\r\n</body>\r\n");

  // Without the databases on the distribution the module is left alone.
  env.RemoveFile(user + "Bin\\Zev32.conf");
  env.RemoveFile(dir / "CD\\Bases\\x");
  env.RemoveDir(dir / "CD\\Bases");
  // Without a Bases folder on the distribution, the module file is not created.
  RunPostInstall();
  EXPECT_FALSE(env.FileExists(user + "Bin\\Zev32.conf"));
}

TEST_F(PostInstall, FailedLinksAreReportedAndTheRunGoesOn) {
  AllTools();
  // Links whose names hold these strings are refused by the shell. A missing tool only logs "no
  // target" and shows no box.
  shellInTree.refuse = {"Диагностика", "Desktop"};
  env.RemoveFile(user + "Bin\\Hive32.exe");  // a missing tool: no message
  RunPostInstall();
  EXPECT_EQ(rec.Boxes(),
            (std::vector<std::string>{"Ошибка создания ярлыка к программе «Диагностика».",
                                      "Ошибка создания ярлыка на рабочем столе."}));
  // Each box between Suspend and Resume.
  for (size_t i = 0; i < rec.log.size(); ++i) {
    if (rec.log[i].rfind("box ", 0) != 0) continue;
    // These asserts guard the i - 1 and i + 1 lookups below.
    ASSERT_GT(i, 0u);
    ASSERT_LT(i + 1, rec.log.size());
    EXPECT_EQ(rec.log[i - 1], "suspend");
    EXPECT_EQ(rec.log[i + 1], "resume");
  }
  EXPECT_THAT(log.lines, testing::IsSupersetOf({"shortcut Тарнел\\Служебные\\Диагностика: failed",
                                                "shortcut Тарнел\\Служебные\\Редактор реестра: no target",
                                                "shortcut Тарнел\\Служебные\\Удаление Тарнел ВЭД: made"}));
  EXPECT_EQ(Link("Programs\\Тарнел\\Служебные\\Редактор реестра.lnk").Target, "<none>");
  EXPECT_EQ(Link("Programs\\Тарнел\\Служебные\\Удаление Тарнел ВЭД.lnk").Target,
            user + "Bin\\Remover32.exe");
  EXPECT_EQ(Users().size(), 1u);
}

// An empty command line makes no links at all, but both wait windows still open and the user is
// still registered.
TEST_F(PostInstall, NoCommandLineNoShortcutsButTheUserIsRegistered) {
  AllTools();
  run.SetupDescription.CommandLine = "";
  RunPostInstall();
  EXPECT_FALSE(env.DirectoryExists(dir / "Programs"));
  EXPECT_FALSE(env.DirectoryExists(dir / "Desktop"));
  EXPECT_EQ(Users().size(), 1u);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"show Идет создание ярлыков запуска...",
                                               "show Запись сведений о пользователе...", "hide",
                                               "hide"}));
}

TEST_F(PostInstall, UserRegistrationFailureIsShown) {
  env.RemoveFile(common + "Profiles\\Profiles.ini");
  RunPostInstall();
  // The registration failure box comes while both windows are still shown, before either hide.
  EXPECT_EQ(rec.log,
            (std::vector<std::string>{
                "show Идет создание ярлыков запуска...", "show Запись сведений о пользователе...",
                "box По указанному пути к программам отсутствует файл списка пользователей",
                "hide", "hide"}));
  EXPECT_THAT(Steps(), testing::Contains("postinstall user registration: failed"));
  // The request file is removed even when registration fails.
  EXPECT_FALSE(env.FileExists(dir / "work\\profiles.ini"));
}

// After the close was confirmed, no window opens and no step runs.
TEST_F(PostInstall, NothingAfterCloseConfirmed) {
  AllTools();
  run.CloseConfirmed = true;
  RunPostInstall();
  EXPECT_TRUE(rec.log.empty());
  EXPECT_FALSE(env.DirectoryExists(dir / "Programs"));
  EXPECT_FALSE(env.FileExists(user + "Bin\\Courier.ini"));
  EXPECT_TRUE(Users().empty());
}

TEST_F(PostInstall, UpgradeAgentFailureEndsTheRun) {
  AllTools();
  // Both ways of opening Courier.ini fail, so writing the agent's settings throws.
  env.Fail(testing_support::Op::kOpenWrite, "Courier.ini")
      .Fail(testing_support::Op::kOpenShared, "Courier.ini");
  // The exception reaches the caller, and no later step runs.
  EXPECT_THROW(RunPostInstall(), base::EInOutError);
  EXPECT_EQ(Steps(), (std::vector<std::string>{"postinstall profile store: ok", "postinstall agent settings: failed"}));
  // shown at 0 means the wait window was hidden on the way out despite the exception.
  EXPECT_EQ(rec.shown, 0);  // the wait window is hidden
  EXPECT_FALSE(env.DirectoryExists(dir / "Programs"));
  // No links and no users show that shortcuts and registration come after the agent's settings.
  EXPECT_TRUE(Users().empty());
}

}  // namespace
}  // namespace postinstall
