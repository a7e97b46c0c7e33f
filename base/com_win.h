// COM basics for the shell's interfaces: an owning interface pointer and
// COM initialised for the calling thread for as long as an object lives.
#pragma once

#include "base/winapi_win.h"
// (after windows.h)
#include <objbase.h>

#include <utility>

namespace base {

// Holds one reference to a COM interface; releases it when it goes.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller holds (does not AddRef).
  explicit ComPtr(T* p) : p_(p) {}
  ~ComPtr() { reset(); }
  ComPtr(const ComPtr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComPtr& operator=(const ComPtr& o) {
    if (this != &o) {
      if (o.p_) o.p_->AddRef();
      reset(o.p_);
    }
    return *this;
  }
  ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& o) noexcept {
    if (this != &o) reset(std::exchange(o.p_, nullptr));
    return *this;
  }

  T* operator->() const { return p_; }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Releases the interface held and hands out the slot for a call that
  // returns a new reference: Create(IID_..., ptr.Out()).
  void** Out() {
    reset();
    return reinterpret_cast<void**>(&p_);
  }
  T** OutTyped() {
    reset();
    return &p_;
  }
  void reset(T* p = nullptr) {
    T* old = std::exchange(p_, p);
    if (old) old->Release();
  }

 private:
  T* p_ = nullptr;
};

// COM (single-threaded apartment) for the calling thread while the object
// lives. Initialising a thread that already is (S_FALSE) counts as success;
// both need the matching CoUninitialize, which the destructor makes.
class ComScope {
 public:
  ComScope() : ok_(SUCCEEDED(::CoInitialize(nullptr))) {}
  ~ComScope() {
    if (ok_) ::CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  bool Ok() const { return ok_; }

 private:
  bool ok_;
};

}  // namespace base
