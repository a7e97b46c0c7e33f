// The native build has no wait window: the run shows its progress nowhere.
#include "postinstall/post_install.h"

namespace postinstall {
namespace {

class NoWaitView : public WaitView {
 public:
  void Show(const std::string&) override {}
  void Hide() override {}
  void Suspend() override {}
  void Resume() override {}
};

}  // namespace

WaitView& DefaultWaitView() {
  static NoWaitView view;
  return view;
}

void RunPostInstall() { RunPostInstall(DefaultWaitView()); }

}  // namespace postinstall
