// The shared wait window as the platform-free runs see it (the copy run
// while it prepares the package, the post-install run): Show and Hide,
// Suspend and Resume are counted and nest. The program binds it to its one
// wait window; tests record the calls.
#pragma once

#include <string>

namespace base {

class WaitView {
 public:
  virtual ~WaitView() = default;
  virtual void Show(const std::string& text) = 0;
  virtual void Hide() = 0;
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
};

}  // namespace base
