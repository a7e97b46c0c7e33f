/*
 * Runs the post-install configuration with a wait window that lives only for the call; the host
 * argument is not used.
 */
#include "launcher/ui/post_install_step.h"

#include "components/ui/wait_form.h"

namespace launcher {

void PostInstallRun::Run(base::TSetupRun& run, RunHost&) {
  components::WaitWindow wait(platform_.messages);
  postinstall::PostInstallServices services{platform_.env, platform_.messages, platform_.shell,
                                            platform_.machine, wait, platform_.log};
  postinstall::RunPostInstall(run, services);
}

}  // namespace launcher
