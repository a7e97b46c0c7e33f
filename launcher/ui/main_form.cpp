#include "launcher/ui/main_form.h"

#include "base/messages.h"
#include "base/strings.h"
#include "components/ui/wait_form.h"
#include "engine/copy/transaction.h"
#include "launcher/setup_description.h"
#include "launcher/ui/close_confirm_form.h"

namespace launcher {
namespace {

// The messages posted to the main window that drive the run (private
// message numbers, WM_USER + 26 .. 28).
constexpr UINT ActivateWizardMessage = 0x41A;  // bring the wizard to the front
constexpr UINT StartCopyMessage = 0x41B;       // the wizard is finished: copy
constexpr UINT CopyFinishedMessage = 0x41C;    // copying is done: post-install, final window

const ui::Color kSilver = RGB(0xC0, 0xC0, 0xC0);

}  // namespace

bool ConfirmResume(HWND owner, base::MessageService& messages) {
  TCloseConfirmForm form(owner, messages);
  return form.Execute() == ui::kResultOk;
}

TMainForm::TMainForm(RunPlatform& platform, std::string exePath, std::vector<std::string> params,
                     RunSteps steps, RunOptions options)
    : platform_(platform), steps_(std::move(steps)), options_(std::move(options)) {
  run_.ProgramPath = std::move(exePath);
  run_.CommandLineParams = std::move(params);
}

TMainForm::~TMainForm() {
  FinishRun(platform_.env, &package_, run_);
  Destroy();
}

void TMainForm::CreateForm() {
  Create({.owner = ui::ApplicationWindow(),
          .clientWidth = 731,
          .clientHeight = 487,
          .border = ui::Border::kSizeable,
          .minimizeBox = true,
          .color = RGB(0x44, 0x44, 0x44),
          .fixedSize = true,
          .messages = &platform_.messages});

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

  const std::vector<std::string>& params = run_.CommandLineParams;
  run_.Unattended = IsAutoRun(params) || options_.answers.has_value();
  run_.Quiet = options_.quiet;
  if (IsNoBitmapRun(params)) BackgroundImage.reset();

  NoticeLabel->SetText(NoticeText(YearOf(platform_.env.NowLocal())));
  NoticeLabel->SetPosition(8, ClientHeight() - NoticeLabel->Height() - 10);

  ReadSetupDescription(SetupDescriptionPath(run_.ProgramPath), &run_.SetupDescription,
                       platform_.env);
  LogSetupDescription(platform_.log, run_.SetupDescription);

  SetText(MainCaption(run_.SetupDescription));
  ProgramNameLabel->SetText(ProgramNameCaption(run_.SetupDescription));

  package_ = PreparePackageAndWorkFolder(platform_.env, run_.ProgramPath, run_);
  // The window stays hidden until the run starts.
}

void TMainForm::StartRun() {
  steps_.wizard->Show(run_, *this);
  Post(ActivateWizardMessage);
  if (options_.answers) {
    steps_.wizard->RunAnswers(run_, *options_.answers);
  } else if (run_.Unattended) {
    steps_.wizard->RunUnattended(run_, Param(run_.CommandLineParams, 1),
                                 Param(run_.CommandLineParams, 2));
  }
  if (run_.Unattended && run_.Quiet && !wizardFinished_) {
    // A page refused its answer (its message is in the log): nobody is
    // there to give another one.
    EndWith(kExitRefused);
    return;
  }
  // The task-bar entry first: the main window shows in front of it.
  ui::ShowApplicationButton();
  ShowForm();
}

int TMainForm::ExitCodeNow() const {
  if (endCode_ >= 0) return endCode_;
  if (fatal_) return kExitFatal;
  return finalReached_ ? kExitFinished : kExitAbandoned;
}

void TMainForm::WizardFinished() {
  wizardFinished_ = true;
  LogSetupAnswers(platform_.log, run_.SetupAnswers);
  if (!options_.saveAnswersFile.empty()) {
    // Consent to overwrite was given when the common part goes where the
    // program is installed already (the wizard asks for it there).
    const base::TSetupAnswers& a = run_.SetupAnswers;
    const bool overwrite =
        a.InstallCommon && platform_.env.DirectoryExists(base::IncludeTrailingBackslash(a.CommonPath) +
                                                         "Journals\\" +
                                                         run_.SetupDescription.ProgramID);
    try {
      WriteAnswerFile(platform_.env, options_.saveAnswersFile, AnswersOfRun(run_, overwrite));
      platform_.log.Line("answers saved " + options_.saveAnswersFile);
    } catch (const base::EError& e) {
      // The setup goes on: only the record of its answers is lost.
      base::ShowError(platform_.messages, e.Message());
    }
  }
  Post(StartCopyMessage);
}
void TMainForm::CopyFinished() { Post(CopyFinishedMessage); }
void TMainForm::RequestClose() { Close(); }

void TMainForm::EndRun() {
  run_.CloseConfirmed = true;
  Close();
}

void TMainForm::EndWith(int code) {
  endCode_ = code;
  run_.CloseConfirmed = true;
  Close();
}

void TMainForm::EndFatal() {
  fatal_ = true;
  run_.CloseConfirmed = true;
  Close();
}

LRESULT TMainForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case ActivateWizardMessage:
      steps_.wizard->Activate(run_);
      return 0;
    case StartCopyMessage:
      // A step asked for after the setup was abandoned does not start.
      if (!run_.CloseConfirmed) steps_.copy->Run(run_, *this);
      return 0;
    case CopyFinishedMessage:
      if (run_.CloseConfirmed) return 0;
      PostInstallAndFinal();
      return 0;
    default:
      return ui::Form::HandleMessage(msg, wp, lp);
  }
}

void TMainForm::PostInstallAndFinal() {
  if (run_.Quiet) {
    // Nobody would ever close the window the failure leaves: it is shown
    // (to the log) as the top-level handler shows it, and the run ends.
    try {
      steps_.postInstall->Run(run_, *this);
    } catch (const base::EError& e) {
      base::ShowStop(platform_.messages, e.Message());
      EndFatal();
      return;
    }
  } else {
    // A failure of the post-install run leaves this handler for the
    // top-level error handler; the final window is then not opened.
    steps_.postInstall->Run(run_, *this);
  }
  if (run_.CloseConfirmed) return;
  finalReached_ = true;
  steps_.final->Show(run_, *this);
}

bool TMainForm::CloseQuery() {
  if (run_.CloseConfirmed || finalReached_) return true;
  if (ConfirmResume(Handle(), platform_.messages)) return false;
  run_.CloseConfirmed = true;
  return true;
}

void TMainForm::OnClose() {
  // Closing the main window ends the application; the window itself goes
  // when the message loop has ended, so that a step still on the stack
  // (the copy run, dispatching messages) returns to a living window.
  ui::Terminate(ExitCodeNow());
}

void RestoreUnfinishedInstallations(RunPlatform& platform) {
  bool shown = false;
  engine::RecoverUnfinishedRuns(platform.env, engine::JournalFolder(platform.env), platform.log, [&] {
    components::TTevraWaitSmallForm::Show(
        "Предыдущая установка не была завершена. Идет восстановление файлов...", platform.messages);
    shown = true;
  });
  if (shown) components::TTevraWaitSmallForm::Hide();
}

int RunSetup(RunPlatform& platform, const std::string& exePath,
             const std::vector<std::string>& params, RunSteps steps, RunOptions options) {
  RestoreUnfinishedInstallations(platform);
  TMainForm form(platform, exePath, params, std::move(steps), std::move(options));
  try {
    form.CreateForm();
    form.StartRun();
  } catch (const base::EError& e) {
    base::ShowError(platform.messages, e.Message());
    return kExitFatal;
  } catch (...) {
    ui::HandleException(platform.messages);
    return kExitFatal;
  }
  return ui::Run();
}

}  // namespace launcher
