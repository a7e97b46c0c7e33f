// How the main window hands the run on to the later steps: the wizard,
// the copy run, the post-install configuration and the final window. Each
// subsystem implements its step behind these small interfaces; the
// program's own set is made by MakeProductSteps (product_steps.cpp, the one
// place that names the implementations). Tests give the main window their
// own steps.
#pragma once

#include <memory>
#include <string>

#include "base/win/winapi.h"

namespace launcher {

// What the steps may ask of the main window.
class MainWindowHost {
 public:
  virtual ~MainWindowHost() = default;
  // The main window: the owner of the wizard, progress and final windows.
  virtual HWND Handle() const = 0;
  // Posts StartCopyMessage (the wizard's Finish) / CopyFinishedMessage (the
  // last step of the copy run) to the main window.
  virtual void PostStartCopy() = 0;
  virtual void PostCopyFinished() = 0;
  // A close request of the main window (the wizard's Cancel or close box,
  // the final window's close): the main window asks for confirmation unless
  // the setup is already abandoned or the final window exists.
  virtual void RequestClose() = 0;
  // The run is unattended ("/auto").
  virtual bool Unattended() const = 0;
};

// The wizard (TMasterForm).
class WizardStep {
 public:
  virtual ~WizardStep() = default;
  // Creates the wizard owned by the main window and shows it, not modally.
  virtual void Show(MainWindowHost& host) = 0;
  // Makes the wizard the active window, if it exists.
  virtual void Activate() = 0;
  // The unattended run, right after Show: the common and user paths
  // (empty when not given).
  virtual void RunUnattended(const std::string& commonPath, const std::string& userPath) = 0;
};

// The copy run (TProgressForm).
class CopyStep {
 public:
  virtual ~CopyStep() = default;
  // Creates and shows the progress window and runs the copy run to its
  // end; its last step is host.PostCopyFinished().
  virtual void Run(MainWindowHost& host) = 0;
};

// The post-install configuration (RunPostInstall).
class PostInstallStep {
 public:
  virtual ~PostInstallStep() = default;
  // Runs it; an exception escaping it ends the run's progress (the final
  // window is not opened) and is shown by the top-level error handler.
  virtual void Run(MainWindowHost& host) = 0;
};

// The final window (TFinalForm).
class FinalStep {
 public:
  virtual ~FinalStep() = default;
  // Creates and shows it (owned by the main window); in an unattended run
  // presses its OK button at once.
  virtual void Show(MainWindowHost& host, bool unattended) = 0;
  virtual bool Exists() const = 0;
};

struct RunSteps {
  std::unique_ptr<WizardStep> wizard;
  std::unique_ptr<CopyStep> copy;
  std::unique_ptr<PostInstallStep> postInstall;
  std::unique_ptr<FinalStep> final;
};

// The program's steps (those not built yet are stand-ins that let the run
// go on: no wizard window, an empty copy run, no post-install work, no
// final window).
RunSteps MakeProductSteps();

}  // namespace launcher
