// The post-install run as a step of the run: RunPostInstall with the
// program's shared wait window.
#pragma once

#include <string>

#include "launcher/ui/run_steps.h"
#include "postinstall/post_install.h"

namespace launcher {

// The post-install run's wait window: the program's shared one.
class WaitWindowView : public postinstall::WaitView {
 public:
  void Show(const std::string& text) override;
  void Hide() override;
  void Suspend() override;
  void Resume() override;
};

class PostInstallRun : public PostInstallStep {
 public:
  explicit PostInstallRun(RunPlatform& platform) : platform_(platform) {}
  void Run(base::TSetupRun& run, RunHost& host) override;

 private:
  RunPlatform& platform_;
};

}  // namespace launcher
