// The wizard as a step of the run: TMasterForm owned by the main window,
// its Finish handed on as the start of the copy run, its Cancel and close
// requests as close requests of the main window.
#pragma once

#include <memory>
#include <string>

#include "launcher/ui/run_steps.h"
#include "wizard/system_info.h"
#include "wizard/ui/master_form.h"

namespace launcher {

class WizardRun : public WizardStep {
 public:
  // `system`: the registry and locale values the wizard's defaults come
  // from.
  WizardRun(RunPlatform& platform, std::unique_ptr<wizard::SystemInfo> system);
  ~WizardRun() override;

  void Show(base::TSetupRun& run, RunHost& host) override;
  void Activate(base::TSetupRun& run) override;
  void RunUnattended(base::TSetupRun& run, const std::string& commonPath,
                     const std::string& userPath) override;

  // The wizard once shown (its window is gone after Finish).
  wizard::TMasterForm* Form() const { return form_.get(); }

 private:
  RunPlatform& platform_;
  std::unique_ptr<wizard::SystemInfo> system_;
  std::unique_ptr<wizard::TMasterForm> form_;
};

}  // namespace launcher
