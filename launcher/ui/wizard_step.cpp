#include "launcher/ui/wizard_step.h"

#include "wizard/ui/folder_windows.h"

namespace launcher {

WizardRun::WizardRun(RunPlatform& platform) : platform_(platform) {}

WizardRun::~WizardRun() = default;

void WizardRun::Show(base::TSetupRun& run, RunHost& host) {
  form_ = std::make_unique<wizard::TMasterForm>(run, platform_.env, platform_.messages,
                                                platform_.log, platform_.systemInfo,
                                                host.Handle());
  form_->OnCloseRequest = [&host] { host.RequestClose(); };
  // The browse buttons: the folder selection window (network folders only
  // for the common part) and the search for an existing common part.
  wizard::TMasterForm* form = form_.get();
  base::Env& env = platform_.env;
  base::MessageService& messages = platform_.messages;
  form_->BrowseCommonPath = [form, &env, &messages](std::string* path) {
    return wizard::SelectFolder(form->Handle(), env, messages, false, path);
  };
  form_->FindCommonPart = [form, &env](std::string* path) {
    return wizard::BrowseCommonPart(form->Handle(), env, path);
  };
  form_->BrowseUserPath = [form, &env, &messages](std::string* path) {
    return wizard::SelectFolder(form->Handle(), env, messages, true, path);
  };
  // The window is gone by now; the object stays until the run ends, as a
  // handler of its button may still be on the stack.
  form_->OnFinished = [this, &run, &host] {
    finished_ = true;
    // What an abandoned or failed copy run removes again, as Back does.
    run.WizardFolders = form_->Model().CommonCreatedFolders();
    for (const std::string& f : form_->Model().UserCreatedFolders()) run.WizardFolders.push_back(f);
    host.WizardFinished();
  };
  form_->ShowForm();
}

void WizardRun::Activate(base::TSetupRun&) {
  if (!finished_ && form_ && form_->Handle()) ::SetActiveWindow(form_->Handle());
}

void WizardRun::RunUnattended(base::TSetupRun&, const std::string& commonPath,
                              const std::string& userPath) {
  if (!finished_ && form_) form_->RunUnattended(commonPath, userPath);
}

}  // namespace launcher
