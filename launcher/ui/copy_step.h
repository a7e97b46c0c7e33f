// The copy run as a step of the run: the progress window, its preparation
// and run, the fatal box, and the hand-over to the post-install run.
#pragma once

#include <memory>

#include "engine/ui/progress_form.h"
#include "launcher/ui/run_steps.h"

namespace launcher {

class CopyRunStep : public CopyStep {
 public:
  explicit CopyRunStep(RunPlatform& platform) : platform_(platform) {}
  // Creates the progress window owned by the main window and prepares the
  // package, shows the window and runs the copy run. A fatal failure shows
  // its error box and ends the run (host.EndFatal); so does a database
  // file that cannot be copied, with the stop box; a confirmed close ends
  // the run after the current member; a
  // finished run closes the window and hands over (host.CopyFinished).
  void Run(base::TSetupRun& run, RunHost& host) override;

 private:
  void Fatal(RunHost& host, const std::string& text);

  RunPlatform& platform_;
  std::unique_ptr<engine::TProgressForm> form_;
};

}  // namespace launcher
