// Named regions are page-file-backed file mappings; the lock of a region is
// a named mutex. Both use the wide API with the name converted from
// Windows-1251.
#include <algorithm>
#include <atomic>

#include "base/errors.h"
#include "base/strings.h"
#include "base/handle_win.h"
#include "base/wide_win.h"
#include "base/winapi_win.h"
#include "registry/shared_region.h"

namespace registry {
namespace {

// A view of a file mapping, unmapped when it goes.
class MappedRegion : public MemoryRegion {
 public:
  MappedRegion(base::UniqueKernelHandle mapping, uint8_t* base, int32_t size, bool created)
      : MemoryRegion(base, size, created), mapping_(std::move(mapping)) {}
  ~MappedRegion() override { ::UnmapViewOfFile(Base()); }

 private:
  base::UniqueKernelHandle mapping_;
};

std::atomic<int> lockWaits{0};

class MutexLock : public NamedLock {
 public:
  explicit MutexLock(base::UniqueKernelHandle mutex) : mutex_(std::move(mutex)) {}
  bool Lock() override {
    if (!mutex_) return false;
    // WAIT_ABANDONED (the holder's thread ended: its process died) also
    // hands the mutex over.
    DWORD r = ::WaitForSingleObject(mutex_.get(), 0);
    if (r == WAIT_TIMEOUT) {
      ++lockWaits;
      r = ::WaitForSingleObject(mutex_.get(), INFINITE);
    }
    return r == WAIT_ABANDONED;
  }
  bool TryLock() override {
    if (!mutex_) return true;
    DWORD r = ::WaitForSingleObject(mutex_.get(), 0);
    return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
  }
  void Unlock() override {
    if (mutex_) ::ReleaseMutex(mutex_.get());
  }

 private:
  base::UniqueKernelHandle mutex_;
};

}  // namespace

std::unique_ptr<SharedRegion> OpenSharedRegion(const std::string& name, int32_t size) {
  std::wstring wide = base::Wide(name);
  base::UniqueKernelHandle mapping(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr,
                                                        PAGE_READWRITE, 0,
                                                        static_cast<DWORD>(size), wide.c_str()));
  if (!mapping) throw base::EError(base::Format("Не удалось открыть общую память %s", {name}));
  bool created = ::GetLastError() != ERROR_ALREADY_EXISTS;
  void* view = ::MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0);
  if (!view) {
    throw base::EError(base::Format("Не удалось открыть отображение общей памяти. Ошибка %d",
                                    {static_cast<unsigned long>(::GetLastError())}));
  }
  int32_t mapped = size;
  if (!created) {
    // Another process made the region, maybe with another size: the view
    // covers what it made.
    MEMORY_BASIC_INFORMATION info{};
    if (::VirtualQuery(view, &info, sizeof info) != 0) {
      mapped = static_cast<int32_t>(std::min<SIZE_T>(info.RegionSize, 0x7FFFFFFF));
    }
  }
  return std::make_unique<MappedRegion>(std::move(mapping), static_cast<uint8_t*>(view), mapped,
                                        created);
}

std::unique_ptr<NamedLock> OpenNamedLock(const std::string& name) {
  return std::make_unique<MutexLock>(
      base::UniqueKernelHandle(::CreateMutexW(nullptr, FALSE, base::Wide(name).c_str())));
}

int NamedLockWaits() { return lockWaits.load(); }

void SetIdleThreadPriority() { ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_IDLE); }

}  // namespace registry
