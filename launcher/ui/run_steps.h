// How the main window hands the run on to the later steps: the wizard, the
// copy run, the post-install configuration and the final window. Each
// subsystem implements its step behind these small interfaces; the
// program's own set is made by MakeProductSteps (product_steps.cpp, the one
// place that names the implementations). Tests give the main window their
// own steps.
//
// Every step is called with the run's one state record (base::TSetupRun,
// owned by the main window) and the host, and reaches the system only
// through the RunPlatform it was made with.
//
// Re-entry: the copy run and the post-install run dispatch pending messages
// while they work, so a close request of the main window can arrive while a
// step is on the stack. The rule: a confirmed close sets CloseConfirmed and
// ends the message loop, but destroys nothing while a step runs; the step
// sees CloseConfirmed at its next check (the copy run after the current
// member), returns, and the main window goes when the loop has ended. A
// step message that arrives after CloseConfirmed is ignored.
#pragma once

#include <memory>
#include <string>

#include "base/env.h"
#include "base/messages.h"
#include "base/process.h"
#include "base/run_log.h"
#include "base/setup_state.h"
#include "base/winapi_win.h"
#include "launcher/answers.h"

namespace postinstall {
class Machine;
}
namespace shell {
class ShellPlatform;
}
namespace wizard {
class SystemInfo;
}

namespace launcher {

// The system as the run reaches it: files and time, message boxes, the
// shell's links and special folders, the machine (computer name, network
// names, tick counter), and the start of the installed program. The
// product passes the system's own; tests pass recording or failing ones.
struct RunPlatform {
  base::Env& env;
  base::MessageService& messages;
  shell::ShellPlatform& shell;
  postinstall::Machine& machine;
  // The Start-menu folder, the registered owner and organisation, the
  // decimal separator: the wizard's defaults.
  wizard::SystemInfo& systemInfo;
  // Starts the installed program (the final window's OK).
  base::ProcessStarter& processes;
  // The install log ("/log="); a NullRunLog without one.
  base::RunLog& log;
};

// What the steps may ask of the main window.
class RunHost {
 public:
  virtual ~RunHost() = default;
  // The main window: the owner of the wizard, progress and final windows.
  virtual HWND Handle() const = 0;
  // The wizard is finished (its Finish): the copy run follows.
  virtual void WizardFinished() = 0;
  // The copy run has ended: the post-install run and the final window
  // follow.
  virtual void CopyFinished() = 0;
  // A close request of the main window (the wizard's Cancel or close box,
  // the final window's close box): the main window asks for confirmation
  // unless the setup is already abandoned or the final window exists.
  virtual void RequestClose() = 0;
  // The final window has closed: the run ends without a question.
  virtual void EndRun() = 0;
  // A failure that ends the installer was shown (the copy run's fatal
  // box): the run ends without a question, as a failed one.
  virtual void EndFatal() = 0;
};

// The wizard (TMasterForm).
class WizardStep {
 public:
  virtual ~WizardStep() = default;
  // Creates the wizard owned by the main window and shows it, not modally.
  virtual void Show(base::TSetupRun& run, RunHost& host) = 0;
  // Makes the wizard the active window, if it exists.
  virtual void Activate(base::TSetupRun& run) = 0;
  // The unattended run, right after Show: the common and user paths
  // (empty when not given).
  virtual void RunUnattended(base::TSetupRun& run, const std::string& commonPath,
                             const std::string& userPath) = 0;
  // The run of an answer file, right after Show: every page's answer put in
  // and checked as a person's, then Finish. A page that refuses its answer
  // ends the walk there (its message shown), as RunUnattended does.
  virtual void RunAnswers(base::TSetupRun& run, const SetupAnswerFile& answers) {
    (void)run;
    (void)answers;
  }
};

// The copy run (TProgressForm).
class CopyStep {
 public:
  virtual ~CopyStep() = default;
  // Creates and shows the progress window and runs the copy run to its
  // end; its last step is host.CopyFinished(). A fatal failure shows its
  // box and ends the run through host.EndFatal().
  virtual void Run(base::TSetupRun& run, RunHost& host) = 0;
};

// The post-install configuration (RunPostInstall).
class PostInstallStep {
 public:
  virtual ~PostInstallStep() = default;
  // Runs it; an exception escaping it ends the run's progress (the final
  // window is not opened) and is shown by the top-level error handler.
  virtual void Run(base::TSetupRun& run, RunHost& host) = 0;
};

// The final window (TFinalForm).
class FinalStep {
 public:
  virtual ~FinalStep() = default;
  // Creates and shows it (owned by the main window); in an unattended run
  // presses its OK button at once. Its close ends the run through
  // host.EndRun().
  virtual void Show(base::TSetupRun& run, RunHost& host) = 0;
};

struct RunSteps {
  std::unique_ptr<WizardStep> wizard;
  std::unique_ptr<CopyStep> copy;
  std::unique_ptr<PostInstallStep> postInstall;
  std::unique_ptr<FinalStep> final;
};

// The program's steps, reaching the system through `platform` (which must
// outlive them).
RunSteps MakeProductSteps(RunPlatform& platform);

}  // namespace launcher
