// On Windows the run shows its progress in the program's shared wait window.
#include "components/ui/wait_form.h"
#include "postinstall/post_install.h"

namespace postinstall {
namespace {

class WaitWindowView : public WaitView {
 public:
  void Show(const std::string& text) override { components::TTevraWaitSmallForm::Show(text); }
  void Hide() override { components::TTevraWaitSmallForm::Hide(); }
  void Suspend() override { components::TTevraWaitSmallForm::Suspend(); }
  void Resume() override { components::TTevraWaitSmallForm::Resume(); }
};

}  // namespace

WaitView& DefaultWaitView() {
  static WaitWindowView view;
  return view;
}

void RunPostInstall() { RunPostInstall(DefaultWaitView()); }

}  // namespace postinstall
