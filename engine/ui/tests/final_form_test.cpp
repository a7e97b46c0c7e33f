// The final window under Wine: layout and the non-resizable rule, the
// captions and the start option for each kind of setup, the client
// settings written at creation, and how each way of closing it starts the
// installed program or not.
#include "engine/ui/final_form.h"

#include <gtest/gtest.h>

#include "base/testing/testing.h"
#include "base/testing/ui_testing_win.h"

namespace engine {
namespace {

using testing_support::PumpMessages;
using testing_support::RecordingStarter;
using testing_support::TempDir;

// Each test builds a form through Make from a run with both sections chosen, a user path without a
// trailing backslash and a command line that has an argument.
class FinalFormTest : public ::testing::Test {
 protected:
  FinalFormTest() {
    // Creates the user\Bin folder, where ClientSettingsAtCreation expects CurClnt.ini after
    // creation.
    dir_.Write("user\\Bin\\.keep", "");
    run_.SetupDescription.Program = "Тарнел ВЭД";
    run_.SetupDescription.CommandLine = "Bin\\tarnel.exe -x";
    run_.SetupDescription.RegistryPath = "Tevra\\Tarnel";
    run_.SetupAnswers.InstallCommon = true;
    run_.SetupAnswers.InstallUser = true;
    run_.SetupAnswers.CommonPath = dir_ / "common\\";
    run_.SetupAnswers.UserPath = dir_ / "user";
  }
  TFinalForm& Make() {
    // Assigning form_ destroys any earlier form only after the new one is built. The form has no
    // owner window.
    form_ = std::make_unique<TFinalForm>(run_, base::Env::Default(), messages_, starter_, log_,
                                         nullptr);
    // Both callbacks append to ends_, so a case can tell which way the window ended.
    form_->OnEnd = [this] { ends_.push_back("end"); };
    form_->OnCloseBox = [this] { ends_.push_back("close box"); };
    return *form_;
  }

  TempDir dir_;
  base::TSetupRun run_;
  testing_support::ScriptedMessages messages_;
  RecordingStarter starter_;
  testing_support::RecordingLog log_;
  std::unique_ptr<TFinalForm> form_;
  std::vector<std::string> ends_;
};

TEST_F(FinalFormTest, LayoutAndTheFixedSize) {
  TFinalForm& f = Make();
  EXPECT_EQ(f.Text(), "Установка программы завершена");
  EXPECT_EQ(f.ClientWidth(), 566);
  EXPECT_EQ(f.ClientHeight(), 355);
  EXPECT_EQ(f.SetupFinishedLabel->Text(), "Установка программы 'Тарнел ВЭД' успешно завершена.");
  EXPECT_EQ(f.StartProgramCheckBox->Text(), "Запустить программу 'Тарнел ВЭД'");
  EXPECT_FALSE(f.StartProgramCheckBox->Checked());
  EXPECT_EQ(f.ActionLabel->Text(), "После окончания работы программы установки: ");
  EXPECT_EQ(f.Label1->Text(), "Для завершения программы установки, нажмите кнопку 'Готово'.");
  EXPECT_EQ(f.OkBtn->Text(), "Готово");
  EXPECT_EQ(f.OkBtn->Hint(), "Закрыть окно [Enter]");
  // Not the default button, so Enter does not press it; the 'Enter does nothing' case relies on
  // this.
  EXPECT_FALSE(f.OkBtn->IsDefault());
  EXPECT_EQ(f.OkBtn->Bounds(), (ui::Rect{480, 320, 75, 25}));
  EXPECT_EQ(f.StartProgramCheckBox->Bounds().x, 208);
  EXPECT_EQ(f.StartProgramCheckBox->Bounds().y, 88);

  f.ShowForm();
  PumpMessages();
  // SetActiveControl in the constructor gave the focus to the start box.
  EXPECT_TRUE(f.StartProgramCheckBox->Focused());
  HMENU menu = ::GetSystemMenu(f.Handle(), FALSE);
  // GetMenuState returns -1 for an item the menu lacks. Size, minimize and maximize must be gone;
  // close must stay.
  for (UINT cmd : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) {
    EXPECT_EQ(::GetMenuState(menu, cmd, MF_BYCOMMAND), static_cast<UINT>(-1)) << cmd;
  }
  EXPECT_NE(::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
  RECT r;
  ::GetWindowRect(f.Handle(), &r);
  // A hit on the bottom-right corner reports a plain border, not a sizing corner, so the window
  // cannot be dragged to another size.
  EXPECT_EQ(::SendMessageW(f.Handle(), WM_NCHITTEST, 0, MAKELPARAM(r.right - 1, r.bottom - 1)),
            HTBORDER);
}

TEST_F(FinalFormTest, StartOptionForEachKindOfSetup) {
  const struct {
    const char* name;
    bool extended, user;
    bool boxShown, boxEnabled, actionShown;
  } kCases[] = {
      {"full", false, true, true, true, true},
      {"extended", true, true, false, false, false},
      {"common only", false, false, false, true, false},
  };
  // In 'common only' the box is hidden but still enabled, because only an extended setup disables
  // it.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    run_.SetupDescription.ExtendedSetup = c.extended;
    run_.SetupAnswers.InstallUser = c.user;
    TFinalForm& f = Make();
    EXPECT_EQ(f.StartProgramCheckBox->Visible(), c.boxShown);
    EXPECT_EQ(f.StartProgramCheckBox->Enabled(), c.boxEnabled);
    EXPECT_EQ(f.ActionLabel->Visible(), c.actionShown);
    EXPECT_TRUE(f.SetupFinishedLabel->Visible());
  }
}

TEST_F(FinalFormTest, ClientSettingsAtCreation) {
  Make();
  std::string data;
  // tevra.cmn must point at the profiles file under CommonPath.
  ASSERT_TRUE(base::ReadFileToString(base::Env::Default(), dir_ / "user\\tevra.cmn", &data));
  EXPECT_EQ(data, "[Tarnel]\r\nPath=" + (dir_ / "common\\profiles\\profiles.ini") + "\r\n");
  EXPECT_TRUE(base::Env::Default().FileExists(dir_ / "user\\Bin\\CurClnt.ini"));

  // An abandoned setup writes nothing and formats nothing.
  base::DeleteFolderTree(base::Env::Default(), dir_ / "user\\");
  dir_.Write("user\\Bin\\.keep", "");
  run_.CloseConfirmed = true;
  TFinalForm& f = Make();
  EXPECT_FALSE(base::Env::Default().FileExists(dir_ / "user\\tevra.cmn"));
  // The caption keeps its placeholder because formatting is skipped as well.
  EXPECT_EQ(f.StartProgramCheckBox->Text(), "Запустить программу '%s'");
}

TEST_F(FinalFormTest, WhichWayOfClosingStartsTheProgram) {
  // The command the starter should receive: UserPath with a backslash added, followed by the
  // command line unquoted.
  const std::string program = dir_ / "user\\Bin\\tarnel.exe -x";
  const struct {
    const char* name;
    bool ticked;
    bool extended;
    std::function<void(TFinalForm&)> close;
    std::vector<std::string> started;
    std::vector<std::string> ends;
  } kCases[] = {
      {"OK, ticked", true, false, [](TFinalForm& f) { testing_support::ClickButton(f.OkBtn->Handle()); },
       {program}, {"end"}},
      {"OK, not ticked", false, false,
       [](TFinalForm& f) { testing_support::ClickButton(f.OkBtn->Handle()); }, {}, {"end"}},
      {"Esc, ticked", true, false,
       [](TFinalForm& f) { testing_support::PostKey(f.StartProgramCheckBox->Handle(), VK_ESCAPE); },
       {program}, {"end"}},
      {"Enter does nothing", true, false,
       [](TFinalForm& f) { testing_support::PostKey(f.StartProgramCheckBox->Handle(), VK_RETURN); },
       {}, {}},
      {"close box, ticked", true, false,
       [](TFinalForm& f) { ::PostMessageW(f.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }, {},
       {"close box"}},
      {"a close request of another kind", true, false,
       [](TFinalForm& f) { ::PostMessageW(f.Handle(), WM_CLOSE, 0, 0); }, {}, {"end"}},
      {"extended setup", true, true,
       [](TFinalForm& f) { testing_support::ClickButton(f.OkBtn->Handle()); }, {}, {"end"}},
  };
  // Each case gets a fresh form and cleared recorders, so results from earlier cases cannot leak
  // in.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    starter_.started.clear();
    ends_.clear();
    log_.lines.clear();
    run_.SetupDescription.ExtendedSetup = c.extended;
    // Reset because OkBtnClick rewrites UserPath in the shared run.
    run_.SetupAnswers.UserPath = dir_ / "user";
    TFinalForm& f = Make();
    f.ShowForm();
    // Ticked after showing. In the extended case the box is hidden, so OkBtnClick ignores the tick
    // and nothing starts.
    f.StartProgramCheckBox->SetChecked(c.ticked);
    PumpMessages();
    // Esc goes through KeyPress to the button's click. A bare WM_CLOSE is not the close box, so it
    // ends through OnEnd.
    c.close(f);
    // Posted keys and messages get up to 50 ms to be handled.
    PumpMessages(50);
    EXPECT_EQ(starter_.started, c.started);
    EXPECT_EQ(ends_, c.ends);
    // The success line must be the last log line exactly in the cases that start the program.
    EXPECT_EQ(!log_.lines.empty() && log_.lines.back() == "run program " + program + ": ok",
              !c.started.empty());
  }
}

}  // namespace
}  // namespace engine
