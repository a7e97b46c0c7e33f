// The program's run steps. Steps whose subsystem is not built yet are
// stand-ins that keep the run going: the wizard has no window (an
// unattended run finishes it at once), the copy run copies nothing, the
// post-install run does nothing, and the final window only exists in an
// unattended run, where it is closed at once.
#include "base/setup_state.h"
#include "launcher/ui/run_steps.h"

namespace launcher {
namespace {

class PendingWizard : public WizardStep {
 public:
  void Show(MainWindowHost& host) override { host_ = &host; }
  void Activate() override {}
  void RunUnattended(const std::string&, const std::string&) override {
    if (host_) host_->PostStartCopy();
  }

 private:
  MainWindowHost* host_ = nullptr;
};

class PendingCopy : public CopyStep {
 public:
  void Run(MainWindowHost& host) override { host.PostCopyFinished(); }
};

class PendingPostInstall : public PostInstallStep {
 public:
  void Run(MainWindowHost&) override {}
};

class PendingFinal : public FinalStep {
 public:
  void Show(MainWindowHost& host, bool unattended) override {
    if (base::CloseConfirmed || !unattended) return;
    // Its OK button, pressed at once: the end of the installer.
    base::CloseConfirmed = true;
    host.RequestClose();
  }
  bool Exists() const override { return false; }
};

}  // namespace

RunSteps MakeProductSteps() {
  RunSteps steps;
  steps.wizard = std::make_unique<PendingWizard>();
  steps.copy = std::make_unique<PendingCopy>();
  steps.postInstall = std::make_unique<PendingPostInstall>();
  steps.final = std::make_unique<PendingFinal>();
  return steps;
}

}  // namespace launcher
