// The wizard as a step of the run: owned by the main window, its Finish
// and Cancel handed to the host, its browse buttons opening the folder
// windows.
#include "launcher/ui/wizard_step.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "base/testing/ui_testing_win.h"
#include "postinstall/tests/test_support.h"
#include "shell/shell_link.h"

namespace launcher {
namespace {

using testing_support::PumpMessages;

struct Host : RunHost {
  ui::Form owner;
  int finished = 0, closeRequests = 0;
  Host() { owner.Create({.caption = "Главное окно"}); }
  HWND Handle() const override { return owner.Handle(); }
  void WizardFinished() override { ++finished; }
  void CopyFinished() override {}
  void RequestClose() override { ++closeRequests; }
  void EndRun() override {}
  void EndFatal() override {}
};

TEST(WizardStep, OwnedByTheMainWindowAndHandedOn) {
  testing_support::TempDir dir;
  testing_support::FaultEnv env(base::Env::Default());
  env.redirect["C:\\"] = dir.Path();
  env.driveKinds["C:\\"] = base::DriveKind::kFixed;
  env.freeSpace["C:\\"] = uint64_t{1} << 30;
  testing_support::ScriptedMessages messages;
  std::unique_ptr<shell::ShellPlatform> shell = shell::MakeSystemShell(env);
  postinstall::TestMachine machine;
  wizard::FixedSystemInfo systemInfo;
  systemInfo.registeredOwner = "Иванов Иван";
  testing_support::RecordingStarter starter;
  base::NullRunLog log;
  RunPlatform platform{env, messages, *shell, machine, systemInfo, starter, log};
  base::TSetupRun run;
  run.SetupDescription.Program = "Тарнел";
  run.SetupDescription.DefaultFolder = "Tevra";
  run.SetupDescription.ProgramFolder = "Tarnel";
  run.SetupDescription.ProgramFamilyName = "Тарнел ВЭД";
  run.ProgramPath = "C:\\Dist\\setup.exe";
  run.PackagePath = "C:\\Dist\\_setup.dat";
  Host host;
  WizardRun step(platform);

  step.Show(run, host);
  PumpMessages(50);
  wizard::TMasterForm* form = step.Form();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(::GetWindow(form->Handle(), GW_OWNER), host.Handle());

  // "Обзор" on the common folder's page opens the folder selection window;
  // Cancel there leaves the field as it was.
  form->Pages().SetPageIndex(wizard::kCommonPathPage);
  bool opened = false;
  testing_support::OnWindow cancel("Выбор папки для установки", [&](HWND w) {
    opened = true;
    testing_support::ClickButton(testing_support::FindChild(w, "Отмена", L"Button"));
  });
  form->SelectCommonPath->Click();
  EXPECT_TRUE(opened);
  EXPECT_EQ(form->CommonPathEdit->Text(), "C:\\Tevra\\Tarnel");

  form->CancelBtn->Click();
  EXPECT_EQ(host.closeRequests, 1);

  step.RunUnattended(run, "C:\\A", "C:\\B");
  EXPECT_EQ(host.finished, 1);
  EXPECT_TRUE(run.SetupAnswers.Prepared);
  EXPECT_FALSE(::IsWindow(form->Handle()));
  EXPECT_TRUE(messages.Texts().empty());
}

// An answer file's run: each page takes its answer and its checks, a
// refusal stops the walk on that page, and what passes reaches the answers
// handed on.
TEST(WizardStep, AnswersPassThePagesChecks) {
  testing_support::TempDir dir;
  testing_support::FaultEnv env(base::Env::Default());
  env.redirect["C:\\"] = dir.Path();
  env.driveKinds["C:\\"] = base::DriveKind::kFixed;
  env.freeSpace["C:\\"] = uint64_t{1} << 30;
  testing_support::ScriptedMessages messages;
  std::unique_ptr<shell::ShellPlatform> shell = shell::MakeSystemShell(env);
  postinstall::TestMachine machine;
  wizard::FixedSystemInfo systemInfo;
  systemInfo.registeredOwner = "Иванов Иван";
  testing_support::RecordingStarter starter;
  testing_support::RecordingLog log;
  RunPlatform platform{env, messages, *shell, machine, systemInfo, starter, log};

  struct Outcome {
    int finished;
    int page;  // where the wizard stayed (-1: finished)
    base::TSetupRun run;
  };
  auto walk = [&](const std::string& text) {
    Outcome out{};
    out.run.SetupDescription.Program = "Тарнел";
    out.run.SetupDescription.ProgramID = "Zev32";
    out.run.SetupDescription.ProgramFamilyName = "Тарнел ВЭД";
    out.run.ProgramPath = "C:\\Dist\\setup.exe";
    out.run.PackagePath = "C:\\Dist\\_setup.dat";
    Host host;
    WizardRun step(platform);
    step.Show(out.run, host);
    step.RunAnswers(out.run, ParseAnswerFile(text, "a.ini"));
    out.finished = host.finished;
    out.page = ::IsWindow(step.Form()->Handle()) ? step.Form()->Pages().PageIndex() : -1;
    return out;
  };

  // A workstation whose common part is not there: refused on page 4 with
  // the page's own message.
  const std::string user =
      "[Setup]\r\nMethod=User\r\nCommonPath=C:\\Srv\r\nUserPath=C:\\Ws\r\n"
      "UserName=Петров Петр\r\nProgramFolder=Моя папка\r\nDesktopShortcut=0\r\n";
  Outcome refused = walk(user);
  EXPECT_EQ(refused.finished, 0);
  EXPECT_EQ(refused.page, wizard::kFindCommonPathPage);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Не найден каталог с общим разделом."});
  EXPECT_NE(std::find(log.lines.begin(), log.lines.end(),
                      "answers stopped at Путь к общему разделу"),
            log.lines.end());

  dir.Write("Srv\\Profiles\\Profiles.ini", "");
  Outcome ok = walk(user);
  EXPECT_EQ(ok.finished, 1);
  EXPECT_EQ(ok.page, -1);
  const base::TSetupAnswers& a = ok.run.SetupAnswers;
  EXPECT_TRUE(a.Prepared);
  EXPECT_FALSE(a.InstallCommon);
  EXPECT_TRUE(a.InstallUser);
  EXPECT_EQ(a.CommonPath, "C:\\Srv\\");
  EXPECT_EQ(a.UserPath, "C:\\Ws");
  EXPECT_EQ(a.UserName, "Петров Петр");
  EXPECT_TRUE(a.CreateProgramFolder);  // left out: the wizard's default
  EXPECT_FALSE(a.CreateDesktopShortCut);
  EXPECT_EQ(ok.run.SetupDescription.ProgramFamilyName, "Моя папка");
  EXPECT_TRUE(env.DirectoryExists("C:\\Ws"));  // made by page 5's check

  // Over an existing installation: only with the consent.
  dir.Write("Old\\Journals\\Zev32\\x", "");
  const std::string full =
      "[Setup]\r\nMethod=Full\r\nCommonPath=C:\\Old\r\nUserPath=C:\\Old\\U\r\n";
  EXPECT_EQ(walk(full).page, wizard::kInstalledPage);
  Outcome consented = walk(full + "Overwrite=1\r\n");
  EXPECT_EQ(consented.finished, 1);
  EXPECT_TRUE(consented.run.SetupAnswers.InstallCommon);
  EXPECT_EQ(consented.run.SetupAnswers.UserName, "Иванов Иван");
}

}  // namespace
}  // namespace launcher
