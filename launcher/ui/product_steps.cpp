// The program's run steps: the one place that names the implementations.
// Steps whose subsystem is not built yet are stand-ins that keep the run
// going: the wizard has no window; an unattended run finishes it at once
// with the answers the wizard's unattended run gives (the full method, the
// two folders, the databases left on the CD, no shortcuts, a user name).
#include "base/strings.h"
#include "launcher/ui/copy_step.h"
#include "launcher/ui/final_step.h"
#include "launcher/ui/post_install_step.h"
#include "launcher/ui/run_steps.h"

namespace launcher {
namespace {

class PendingWizard : public WizardStep {
 public:
  void Show(base::TSetupRun&, RunHost& host) override { host_ = &host; }
  void Activate(base::TSetupRun&) override {}
  void RunUnattended(base::TSetupRun& run, const std::string& commonPath,
                     const std::string& userPath) override {
    base::TSetupAnswers& a = run.SetupAnswers;
    a.Prepared = a.InstallCommon = a.InstallUser = true;
    a.CommonPath = base::IncludeTrailingBackslash(commonPath);
    a.UserPath = userPath;
    a.StoreBasesOnCD = true;
    a.UserName = "Пользователь";
    if (host_) host_->WizardFinished();
  }

 private:
  RunHost* host_ = nullptr;
};

}  // namespace

RunSteps MakeProductSteps(RunPlatform& platform) {
  RunSteps steps;
  steps.wizard = std::make_unique<PendingWizard>();
  steps.copy = std::make_unique<CopyRunStep>(platform);
  steps.postInstall = std::make_unique<PostInstallRun>(platform);
  steps.final = std::make_unique<FinalWindowStep>(platform);
  return steps;
}

}  // namespace launcher
