/*
 * Builds the installer's closing window and acts on how it is closed. The constructor lays out the
 * controls. Unless the run's close was already confirmed, it then writes the client settings, puts
 * the program name into two captions and hides the start option where it does not apply.
 * OkBtnClick starts the program only when the box is visible and ticked and the command line is
 * non-empty, then closes the window; Esc presses the same button. The close box is intercepted and
 * reported through OnCloseBox without closing. Any other close ends in OnClose, which destroys the
 * window and then calls OnEnd.
 */
#include "engine/ui/final_form.h"

#include "base/strings.h"
#include "engine/copy/client_settings.h"

namespace engine {
namespace {

const ui::Color kGrey = RGB(0x80, 0x80, 0x80);

}  // namespace

TFinalForm::TFinalForm(base::TSetupRun& run, base::Env& env, base::MessageService& messages,
                       base::ProcessStarter& processes, base::RunLog& log, HWND owner)
    : run_(run), processes_(processes), log_(log) {
  Create({.caption = "Установка программы завершена",
          .owner = owner,
          .clientWidth = 566,
          .clientHeight = 355,
          .position = ui::Position::kScreenCenter,
          .border = ui::Border::kSingle,
          .keyPreview = true,
          .fixedSize = true,
          .removeSysCommands = {SC_MINIMIZE, SC_MAXIMIZE},
          .messages = &messages});
  Panel2 = std::make_unique<ui::Panel>(
      this, ui::Panel::CreateArgs{.bounds = {8, 8, 153, 300}, .bevelOuter = ui::BevelStyle::kLowered});
  Image1 = std::make_unique<ui::Image>(
      Panel2.get(), ui::Image::CreateArgs{.stretch = true, .align = ui::Align::kClient});
  Image1->LoadBitmapResource("SIDEPICTURE");
  SetupFinishedLabel = std::make_unique<ui::Label>(
      this, ui::Label::CreateArgs{.bounds = {176, 16, 377, 33},
                                  .text = "Установка программы '%s' успешно завершена.",
                                  .font = ui::FontSpec{.bold = true},
                                  .wordWrap = true,
                                  .showAccelChar = false});
  ActionLabel = std::make_unique<ui::Label>(
      this, ui::Label::CreateArgs{.bounds = {192, 64, 0, 0},
                                  .text = "После окончания работы программы установки: ",
                                  .autoSize = true});
  StartProgramCheckBox = std::make_unique<ui::CheckBox>(
      this, ui::CheckBox::CreateArgs{.bounds = {208, 88, 337, 17}, .text = "Запустить программу '%s'"});
  Label1 = std::make_unique<ui::Label>(
      this, ui::Label::CreateArgs{.bounds = {176, 288, 0, 0},
                                  .text = "Для завершения программы установки, нажмите кнопку 'Готово'.",
                                  .textColor = kGrey,
                                  .autoSize = true});
  Bevel1 = std::make_unique<ui::Bevel>(
      this, ui::Bevel::CreateArgs{.bounds = {8, 312, 553, 2}, .shape = ui::BevelShape::kTopLine});
  OkBtn = std::make_unique<ui::Button>(
      this, ui::Button::CreateArgs{.bounds = {480, 320, 75, 25}, .text = "Готово", .hint = "Закрыть окно [Enter]"});
  OkBtn->OnClick = [this] { OkBtnClick(); };
  SetActiveControl(StartProgramCheckBox.get());

  // The installer is on its way out: nothing more.
  if (run.CloseConfirmed) return;
  // Reached only when CloseConfirmed is false; otherwise no settings file is written and both
  // captions keep their '%s'.
  WriteClientSettings(run, env, log);
  const base::TSetupDescription& d = run.SetupDescription;
  // An extended setup unticks, disables and hides the box, so OkBtnClick, which needs it visible
  // and checked, never starts anything there.
  if (d.ExtendedSetup) {
    StartProgramCheckBox->SetChecked(false);
    StartProgramCheckBox->SetEnabled(false);
    StartProgramCheckBox->Hide();
    ActionLabel->Hide();
  }
  // Each caption is its own format.
  SetupFinishedLabel->SetText(base::Format(SetupFinishedLabel->Text(), {d.Program}));
  // The '%s' takes Program: with Program 'X' the box reads 'Запустить программу 'X''.
  StartProgramCheckBox->SetText(base::Format(StartProgramCheckBox->Text(), {d.Program}));
  // Without a user section the box is only hidden, not disabled, so it stays enabled, unlike the
  // extended case.
  if (!run.SetupAnswers.InstallUser) {
    ActionLabel->Hide();
    StartProgramCheckBox->Hide();
  }
}

TFinalForm::~TFinalForm() { Destroy(); }

void TFinalForm::OkBtnClick() {
  const std::string& commandLine = run_.SetupDescription.CommandLine;
  if (StartProgramCheckBox->Visible() && StartProgramCheckBox->Checked() && !commandLine.empty()) {
    std::string& user = run_.SetupAnswers.UserPath;
    user = base::IncludeTrailingBackslash(user);
    // Not quoted: the first blank-separated word is the program.
    const bool started = processes_.Start(user + commandLine);
    // The log line carries the whole command and whether Start reported success.
    log_.Line("run program " + user + commandLine + (started ? ": ok" : ": failed"));
  }
  Close();
}

bool TFinalForm::KeyPress(wchar_t ch) {
  // Only Esc (character 27) is taken, and it reaches the form first because keyPreview is set.
  // Returning true consumes it; Enter is left alone because the button is not the default one.
  if (ch != 27) return false;
  OkBtn->Click();
  return true;
}

LRESULT TFinalForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // The system uses the low four bits of a WM_SYSCOMMAND wParam, so they are masked off before
  // comparing with SC_CLOSE.
  if (msg == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_CLOSE) {
    if (OnCloseBox) OnCloseBox();
    // Returning 0 without calling the base handler keeps the window open; any closing is left to
    // the OnCloseBox handler.
    return 0;
  }
  return ui::Form::HandleMessage(msg, wp, lp);
}

void TFinalForm::OnClose() {
  // The window is destroyed before OnEnd runs, so the callback always finds it already gone.
  Destroy();
  if (OnEnd) OnEnd();
}

}  // namespace engine
