// The wizard as a step of the run: TMasterForm owned by the main window,
// its Finish handed on as the start of the copy run, its Cancel and close
// requests as close requests of the main window.
#pragma once

#include <memory>
#include <string>

#include "launcher/ui/run_steps.h"
#include "wizard/ui/master_form.h"

namespace launcher {

class WizardRun : public WizardStep {
 public:
  explicit WizardRun(RunPlatform& platform);
  ~WizardRun() override;

  void Show(base::TSetupRun& run, RunHost& host) override;
  void Activate(base::TSetupRun& run) override;
  void RunUnattended(base::TSetupRun& run, const std::string& commonPath,
                     const std::string& userPath) override;
  void RunAnswers(base::TSetupRun& run, const SetupAnswerFile& answers) override;

  // The wizard once shown (its window is gone after Finish).
  wizard::TMasterForm* Form() const { return form_.get(); }

 private:
  RunPlatform& platform_;
  std::unique_ptr<wizard::TMasterForm> form_;
  bool finished_ = false;  // Finish pressed: the window is gone
};

}  // namespace launcher
