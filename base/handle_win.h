// One RAII owner for Win32 handles. The empty value is part of the type:
// INVALID_HANDLE_VALUE for files and find handles, nullptr for the others.
#pragma once

#include <utility>

#include "base/winapi_win.h"

namespace base {

template <typename T, auto Close, auto Empty>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(T h) : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }

  T get() const { return h_; }
  explicit operator bool() const { return h_ != Empty(); }
  T release() { return std::exchange(h_, Empty()); }
  void reset(T h = Empty()) {
    T old = std::exchange(h_, h);
    if (old != Empty()) Close(old);
  }

 private:
  T h_ = Empty();
};

namespace handle_detail {
inline HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
inline HANDLE NullHandle() { return nullptr; }
inline void CloseH(HANDLE h) { ::CloseHandle(h); }
inline void CloseFind(HANDLE h) { ::FindClose(h); }
inline void DeleteGdi(HGDIOBJ h) { ::DeleteObject(h); }
inline HGDIOBJ NullGdi() { return nullptr; }
inline void CloseKey(HKEY h) { ::RegCloseKey(h); }
inline HKEY NullKey() { return nullptr; }
}  // namespace handle_detail

// CreateFile results.
using UniqueFile = UniqueHandle<HANDLE, handle_detail::CloseH, handle_detail::Invalid>;
// Events, mutexes, mappings, threads, processes.
using UniqueKernelHandle = UniqueHandle<HANDLE, handle_detail::CloseH, handle_detail::NullHandle>;
// FindFirstFile results.
using UniqueFind = UniqueHandle<HANDLE, handle_detail::CloseFind, handle_detail::Invalid>;
// Fonts, brushes, pens, bitmaps.
using UniqueGdiObject = UniqueHandle<HGDIOBJ, handle_detail::DeleteGdi, handle_detail::NullGdi>;
// RegOpenKeyEx results.
using UniqueRegKey = UniqueHandle<HKEY, handle_detail::CloseKey, handle_detail::NullKey>;

}  // namespace base
