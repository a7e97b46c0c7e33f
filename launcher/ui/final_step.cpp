#include "launcher/ui/final_step.h"

namespace launcher {

void FinalWindowStep::Show(base::TSetupRun& run, RunHost& host) {
  form_ = std::make_unique<engine::TFinalForm>(run, platform_.env, platform_.messages,
                                               platform_.processes, platform_.log,
                                               host.Handle());
  form_->OnEnd = [&host] { host.EndRun(); };
  form_->OnCloseBox = [&host] { host.EndRun(); };
  form_->ShowForm();
  // A quiet run starts no program that nobody is there to use.
  if (run.Quiet) form_->StartProgramCheckBox->SetChecked(false);
  if (run.Unattended) form_->OkBtn->Click();
}

}  // namespace launcher
