// The program's run steps: the one place that names the implementations.
#include "launcher/ui/copy_step.h"
#include "launcher/ui/final_step.h"
#include "launcher/ui/post_install_step.h"
#include "launcher/ui/run_steps.h"
#include "launcher/ui/wizard_step.h"

namespace launcher {

RunSteps MakeProductSteps(RunPlatform& platform) {
  RunSteps steps;
  steps.wizard = std::make_unique<WizardRun>(platform);
  steps.copy = std::make_unique<CopyRunStep>(platform);
  steps.postInstall = std::make_unique<PostInstallRun>(platform);
  steps.final = std::make_unique<FinalWindowStep>(platform);
  return steps;
}

}  // namespace launcher
