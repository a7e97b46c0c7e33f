// The program's run steps: the one place that names the implementations.
// Steps whose subsystem is not built yet are stand-ins that keep the run
// going: the copy run copies nothing, and the final window only exists in
// an unattended run, where it is closed at once.
#include "launcher/ui/post_install_step.h"
#include "launcher/ui/run_steps.h"
#include "launcher/ui/wizard_step.h"

namespace launcher {
namespace {

class PendingCopy : public CopyStep {
 public:
  void Run(base::TSetupRun&, RunHost& host) override { host.CopyFinished(); }
};

class PendingFinal : public FinalStep {
 public:
  void Show(base::TSetupRun& run, RunHost& host) override {
    // Its OK button, pressed at once: the end of the installer.
    if (run.Unattended) host.EndRun();
  }
};

}  // namespace

RunSteps MakeProductSteps(RunPlatform& platform) {
  RunSteps steps;
  steps.wizard = std::make_unique<WizardRun>(platform);
  steps.copy = std::make_unique<PendingCopy>();
  steps.postInstall = std::make_unique<PostInstallRun>(platform);
  steps.final = std::make_unique<PendingFinal>();
  return steps;
}

}  // namespace launcher
