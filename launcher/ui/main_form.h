// TMainForm: the full-screen dark background window of the installer. Its
// creation runs the start-up checks; then it drives the run through three
// posted messages and owns the shutdown (close confirmation, removal of the
// working folder). It owns the run's state record and hands it to each
// step.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/setup_state.h"
#include "base/ui/ui.h"
#include "launcher/answers.h"
#include "launcher/launch.h"
#include "launcher/ui/run_steps.h"

namespace launcher {

// How a run that nobody watches goes: the answers of "/answers=" (the
// wizard is driven with them instead of "/auto"'s), "/quiet" (no window,
// no waiting: a refused answer or a failure that would leave a window
// waiting ends the run), and the file "/saveanswers=" writes at Finish.
struct RunOptions {
  std::optional<SetupAnswerFile> answers;
  bool quiet = false;
  std::string saveAnswersFile;
};

class TMainForm : public ui::Form, public RunHost {
 public:
  // `exePath`: the installer's own path; `params`: its parameters after the
  // program name.
  TMainForm(RunPlatform& platform, std::string exePath, std::vector<std::string> params,
            RunSteps steps, RunOptions options = {});
  // Destruction releases the package and removes the working folder.
  ~TMainForm() override;

  // The creation handler: sizes the window to the screen, the picture and
  // labels, the setup description, the titles, the package, the temporary
  // and working folders; the window stays hidden. Throws base::EError (the
  // start-up failure to show) on the first failure.
  void CreateForm();
  // After creation: the wizard is shown, ActivateWizardMessage posted, the
  // unattended run applied when asked; the window is shown. In a quiet
  // run a wizard that did not finish with the answers ends the run with
  // kExitRefused.
  void StartRun();

  // The run's state.
  base::TSetupRun& Run() { return run_; }
  // The exit code once the message loop has ended (see ExitCode).
  int ExitCodeNow() const;

  // RunHost.
  HWND Handle() const override { return ui::Form::Handle(); }
  void WizardFinished() override;
  void CopyFinished() override;
  void RequestClose() override;
  void EndRun() override;
  void EndFatal() override;

  // Members, reachable for tests (null when destroyed).
  std::unique_ptr<ui::Image> BackgroundImage;
  std::unique_ptr<ui::Label> NoticeLabel;
  std::unique_ptr<ui::Label> ProgramNameLabel;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  bool CloseQuery() override;
  void OnClose() override;

 private:
  RunPlatform& platform_;
  // Ends the run at once with `code` (a quiet run that cannot go on).
  void EndWith(int code);
  // Handles CopyFinishedMessage.
  void PostInstallAndFinal();

  RunSteps steps_;
  RunOptions options_;
  base::TSetupRun run_;
  bool finalReached_ = false;
  bool fatal_ = false;
  bool wizardFinished_ = false;
  int endCode_ = -1;  // set by EndWith
  std::unique_ptr<base::ReadableFile> package_;
};

// The close confirmation: true when the user chose to go on with the setup
// ("Возобновить", Enter, Esc); false for "Прервать" or the close box. A
// failure in its handlers is shown through `messages`.
bool ConfirmResume(HWND owner, base::MessageService& messages);

// Before anything else of a run: the copy runs that a killed or powered-off
// installer left unfinished are undone (engine/copy/transaction.h), with
// the wait window up meanwhile.
void RestoreUnfinishedInstallations(RunPlatform& platform);

// The whole run: main window, message loop, exit code. Start-up failures
// are shown as error boxes and end it with kExitFatal; unfinished
// installations are restored first.
int RunSetup(RunPlatform& platform, const std::string& exePath,
             const std::vector<std::string>& params, RunSteps steps, RunOptions options = {});

}  // namespace launcher
