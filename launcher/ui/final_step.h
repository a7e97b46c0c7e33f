// The final window as a step of the run.
#pragma once

#include <memory>

#include "engine/ui/final_form.h"
#include "launcher/ui/run_steps.h"

namespace launcher {

class FinalWindowStep : public FinalStep {
 public:
  explicit FinalWindowStep(RunPlatform& platform) : platform_(platform) {}
  // Creates the final window owned by the main window and shows it; in an
  // unattended run presses "Готово" at once. Closing the window, through
  // "Готово", Esc or its close box, ends the run (host.EndRun).
  void Show(base::TSetupRun& run, RunHost& host) override;

 private:
  RunPlatform& platform_;
  std::unique_ptr<engine::TFinalForm> form_;
};

}  // namespace launcher
