// The run with the program's own wait window: what is on the screen while
// each error dialog is up.
#include <gtest/gtest.h>

#include "base/messages.h"
#include "base/setup_state.h"
#include "base/testing/testing.h"
#include "base/win/winapi.h"
#include "components/ui/wait_form.h"
#include "postinstall/post_install.h"
#include "postinstall/tests/test_support.h"

namespace postinstall {
namespace {

using components::TTevraWaitSmallForm;

// Notes the wait window's state at every box.
class BoxWatcher : public base::MessageService {
 public:
  BoxWatcher() : previous_(base::SetMessages(this)) {}
  ~BoxWatcher() override { base::SetMessages(previous_); }
  base::MsgResult Show(const std::string& text, const std::string&, base::MsgIcon,
                       base::MsgButtons) override {
    HWND wnd = TTevraWaitSmallForm::WindowHandle();
    seen.push_back(text + " | " + TTevraWaitSmallForm::CurrentText() + " | " +
                   (wnd && ::IsWindowVisible(wnd) ? "visible" : "hidden"));
    return base::MsgResult::kOk;
  }
  std::vector<std::string> seen;

 private:
  base::MessageService* previous_;
};

TEST(PostInstallWin, WaitWindowAroundTheDialogs) {
  testing_support::TempDir dir;
  base::ResetSetupState();
  base::SetupDescription.Program = "Тарнел ВЭД";
  base::SetupDescription.ProgramFamilyName = "Тарнел";
  base::SetupDescription.ProgramID = "Zev32";
  base::SetupDescription.CommandLine = "Bin\\Zev32.exe";
  base::SetupAnswers.CommonPath = dir / "Общая\\";  // no profile list there
  base::SetupAnswers.UserPath = dir / "Пользователь";
  base::SetupAnswers.InstallUser = true;
  base::SetupAnswers.CreateProgramFolder = true;
  base::SetupAnswers.UserName = "Кассир";
  base::WorkFolder = dir.Path();
  dir.Write("Общая\\x", "");
  dir.Write("Пользователь\\Bin\\Zev32.exe", "exe");
  TreeShell shellInTree(dir.Path());
  shellInTree.refuse = {"Тарнел ВЭД.lnk"};
  TestMachine machine;
  BoxWatcher boxes;

  RunPostInstall();

  EXPECT_EQ(boxes.seen,
            (std::vector<std::string>{
                "Ошибка создания ярлыка к программе. | Идет создание ярлыков запуска... | hidden",
                "По указанному пути к программам отсутствует файл списка пользователей | "
                "Запись сведений о пользователе... | visible"}));
  EXPECT_EQ(TTevraWaitSmallForm::WindowHandle(), nullptr);
  EXPECT_EQ(TTevraWaitSmallForm::ShowCount(), 0);
  EXPECT_EQ(TTevraWaitSmallForm::SuspendCount(), 0);
  base::ResetSetupState();
}

}  // namespace
}  // namespace postinstall
