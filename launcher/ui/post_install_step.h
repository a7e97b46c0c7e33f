// The post-install run as a step of the run: RunPostInstall with the
// program's shared wait window.
#pragma once

#include <string>

#include "launcher/ui/run_steps.h"
#include "postinstall/post_install.h"

namespace launcher {

class PostInstallRun : public PostInstallStep {
 public:
  explicit PostInstallRun(RunPlatform& platform) : platform_(platform) {}
  void Run(base::TSetupRun& run, RunHost& host) override;

 private:
  RunPlatform& platform_;
};

}  // namespace launcher
