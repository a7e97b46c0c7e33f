#include "launcher/ui/post_install_step.h"

#include "components/ui/wait_form.h"

namespace launcher {

using components::TTevraWaitSmallForm;

void WaitWindowView::Show(const std::string& text) { TTevraWaitSmallForm::Show(text); }
void WaitWindowView::Hide() { TTevraWaitSmallForm::Hide(); }
void WaitWindowView::Suspend() { TTevraWaitSmallForm::Suspend(); }
void WaitWindowView::Resume() { TTevraWaitSmallForm::Resume(); }

void PostInstallRun::Run(base::TSetupRun& run, RunHost&) {
  WaitWindowView wait;
  postinstall::PostInstallServices services{platform_.env, platform_.messages, platform_.shell,
                                            platform_.machine, wait, platform_.log};
  postinstall::RunPostInstall(run, services);
}

}  // namespace launcher
