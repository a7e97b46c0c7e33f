// The wizard as a step of the run: owned by the main window, its Finish
// and Cancel handed to the host, its browse buttons opening the folder
// windows.
#include "launcher/ui/wizard_step.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace launcher
