// The post-install step with the program's own wait window: what is on the
// screen while each error dialog is up.
#include <gtest/gtest.h>

#include "base/messages.h"
#include "base/setup_state.h"
#include "base/testing/testing.h"
#include "base/winapi_win.h"
#include "components/ui/wait_form.h"
#include "launcher/ui/post_install_step.h"
#include "postinstall/tests/test_support.h"
#include "wizard/system_info.h"

namespace launcher {
namespace {

using components::TTevraWaitSmallForm;

// Notes the wait window's state at every box.
class BoxWatcher : public base::MessageService {
 public:
  // Records one entry per box as "text | wait window's text | visible or hidden". It answers kOk
  // to every box, so the run goes on past each dialog and both expected entries can appear.
  base::MsgResult Show(const std::string& text, const std::string&, base::MsgIcon,
                       base::MsgButtons) override {
    // WindowHandle may be null when no wait window exists; the check below then records "hidden"
    // instead of calling IsWindowVisible.
    HWND wnd = TTevraWaitSmallForm::WindowHandle();
    seen.push_back(text + " | " + TTevraWaitSmallForm::CurrentText() + " | " +
                   (wnd && ::IsWindowVisible(wnd) ? "visible" : "hidden"));
    return base::MsgResult::kOk;
  }
  std::vector<std::string> seen;
};

TEST(PostInstallStep, WaitWindowAroundTheDialogs) {
  testing_support::TempDir dir;
  base::TSetupRun run;
  run.SetupDescription.Program = "Тарнел ВЭД";
  run.SetupDescription.ProgramFamilyName = "Тарнел";
  run.SetupDescription.ProgramID = "Zev32";
  run.SetupDescription.CommandLine = "Bin\\Zev32.exe";
  // The common folder exists only through the file written below. It holds no profile list, which
  // the second expected box reports.
  run.SetupAnswers.CommonPath = dir / "Общая\\";  // no profile list there
  run.SetupAnswers.UserPath = dir / "Пользователь";
  run.SetupAnswers.InstallUser = true;
  run.SetupAnswers.CreateProgramFolder = true;
  run.SetupAnswers.UserName = "Кассир";
  run.WorkFolder = dir.Path();
  dir.Write("Общая\\x", "");
  dir.Write("Пользователь\\Bin\\Zev32.exe", "exe");
  base::Env& env = base::Env::Default();
  postinstall::TreeShell shellInTree(dir.Path(), env);
  // Refusing the shortcut named after Program makes shortcut creation fail, which gives the first
  // expected box.
  shellInTree.refuse = {"Тарнел ВЭД.lnk"};
  postinstall::TestMachine machine;
  BoxWatcher boxes;
  testing_support::RecordingStarter starter;
  wizard::FixedSystemInfo systemInfo;
  base::NullRunLog log;
  RunPlatform platform{env, boxes, shellInTree, machine, systemInfo, starter, log};
  // Every host callback does nothing and Handle gives null, so the boxes have no owner window.
  struct NoHost : RunHost {
    HWND Handle() const override { return nullptr; }
    void WizardFinished() override {}
    void CopyFinished() override {}
    void RequestClose() override {}
    void EndRun() override {}
    void EndFatal() override {}
  } host;

  PostInstallRun(platform).Run(run, host);

  // The expected order: the shortcut error is shown while the wait window is hidden, and the
  // user-list error while it is visible with its next text.
  EXPECT_EQ(boxes.seen,
            (std::vector<std::string>{
                "Ошибка создания ярлыка к программе. | Идет создание ярлыков запуска... | hidden",
                "По указанному пути к программам отсутствует файл списка пользователей | "
                "Запись сведений о пользователе... | visible"}));
  // After the run no wait window may remain, and the show and suspend counters must both be back
  // at zero.
  EXPECT_EQ(TTevraWaitSmallForm::WindowHandle(), nullptr);
  EXPECT_EQ(TTevraWaitSmallForm::ShowCount(), 0);
  EXPECT_EQ(TTevraWaitSmallForm::SuspendCount(), 0);
}

}  // namespace
}  // namespace launcher
