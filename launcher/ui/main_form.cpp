#include "launcher/ui/main_form.h"

#include "base/messages.h"
#include "base/setup_state.h"
#include "launcher/setup_description.h"
#include "launcher/ui/close_confirm_form.h"

namespace launcher {
namespace {

TMainForm* mainForm = nullptr;

const ui::Color kSilver = RGB(0xC0, 0xC0, 0xC0);

}  // namespace

TMainForm* MainForm() { return mainForm; }

bool ConfirmResume(HWND owner) {
  TCloseConfirmForm form(owner);
  return form.Execute() == ui::kResultOk;
}

TMainForm::TMainForm(base::Env& env, std::string exePath, std::vector<std::string> params,
                     RunSteps steps)
    : env_(env), exePath_(std::move(exePath)), params_(std::move(params)), steps_(std::move(steps)) {
  mainForm = this;
}

TMainForm::~TMainForm() {
  if (mainForm == this) mainForm = nullptr;
  FinishRun(env_, &package_);
  Destroy();
}

void TMainForm::CreateForm() {
  Create({.clientWidth = 731,
          .clientHeight = 487,
          .border = ui::Border::kSizeable,
          .minimizeBox = true,
          .appWindow = true,
          .color = RGB(0x44, 0x44, 0x44),
          .fixedSize = true});

  // The whole screen, less the sizing frame on each side.
  SetBounds({0, 0,
             ::GetSystemMetrics(SM_CXFULLSCREEN) - 2 * ::GetSystemMetrics(SM_CXFRAME),
             ::GetSystemMetrics(SM_CYFULLSCREEN) - 2 * ::GetSystemMetrics(SM_CYFRAME)});

  BackgroundImage = std::make_unique<ui::Image>(
      this, ui::Image::CreateArgs{.stretch = true, .align = ui::Align::kClient});
  BackgroundImage->LoadBitmapResource("BACKGROUND");
  ProgramNameLabel = std::make_unique<ui::Label>(
      this, ui::Label::CreateArgs{.bounds = {16, 8, 0, 0},
                                  .textColor = kSilver,
                                  .font = ui::FontSpec{.name = "Arial", .height = 29},
                                  .transparent = true,
                                  .autoSize = true,
                                  .showAccelChar = false});
  NoticeLabel = std::make_unique<ui::Label>(
      this, ui::Label::CreateArgs{.bounds = {8, 0, 481, 16},
                                  .textColor = kSilver,
                                  .font = ui::FontSpec{.name = "Arial", .height = 11},
                                  .transparent = true,
                                  .showAccelChar = false});

  unattended_ = IsAutoRun(params_);
  if (IsNoBitmapRun(params_)) BackgroundImage.reset();

  NoticeLabel->SetText(NoticeText(YearOf(env_.NowLocal())));
  NoticeLabel->SetPosition(8, ClientHeight() - NoticeLabel->Height() - 10);

  ReadSetupDescription(SetupDescriptionPath(exePath_), &base::SetupDescription, env_);

  SetText(MainCaption(base::SetupDescription));
  ProgramNameLabel->SetText(ProgramNameCaption(base::SetupDescription));

  package_ = PreparePackageAndWorkFolder(env_, exePath_);
  // The window stays hidden until the run starts.
}

void TMainForm::StartRun() {
  steps_.wizard->Show(*this);
  Post(base::ActivateWizardMessage);
  if (unattended_) steps_.wizard->RunUnattended(Param(params_, 1), Param(params_, 2));
  ShowForm();
}

int TMainForm::ExitCodeNow() const { return finalReached_ ? kExitFinished : kExitAbandoned; }

void TMainForm::PostStartCopy() { Post(base::StartCopyMessage); }
void TMainForm::PostCopyFinished() { Post(base::CopyFinishedMessage); }
void TMainForm::RequestClose() { Close(); }

LRESULT TMainForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case base::ActivateWizardMessage:
      steps_.wizard->Activate();
      return 0;
    case base::StartCopyMessage:
      steps_.copy->Run(*this);
      return 0;
    case base::CopyFinishedMessage:
      // A failure of the post-install run leaves this handler for the
      // top-level error handler; the final window is then not opened.
      steps_.postInstall->Run(*this);
      finalReached_ = !base::CloseConfirmed;
      steps_.final->Show(*this, unattended_);
      return 0;
    default:
      return ui::Form::HandleMessage(msg, wp, lp);
  }
}

bool TMainForm::CloseQuery() {
  if (base::CloseConfirmed || steps_.final->Exists()) return true;
  if (ConfirmResume(Handle())) return false;
  base::CloseConfirmed = true;
  return true;
}

void TMainForm::OnClose() {
  // Closing the main window ends the application; the window itself goes
  // when the message loop has ended.
  ui::Terminate(ExitCodeNow());
}

int RunSetup(base::Env& env, const std::string& exePath, const std::vector<std::string>& params,
             RunSteps steps) {
  base::ProgramPath = exePath;
  base::CommandLineParams = params;
  TMainForm form(env, exePath, params, std::move(steps));
  try {
    form.CreateForm();
    form.StartRun();
  } catch (const base::EError& e) {
    base::ShowError(e.Message());
    return kExitFatal;
  } catch (...) {
    ui::HandleException();
    return kExitFatal;
  }
  return ui::Run();
}

}  // namespace launcher
