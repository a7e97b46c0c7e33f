// ScopeExit: runs a function when the scope ends, however it ends. For
// giving back what a scope took (a lock, a shown window, a setting changed
// for a while) without a class of its own each time:
//   base::ScopeExit unlock([&] { file.Unlock(0, 1); });
#pragma once

#include <utility>

namespace base {

template <typename F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() { f_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F f_;
};

}  // namespace base
