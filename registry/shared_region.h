// Named shared memory and named cross-process locks: the platform part under
// the shared-memory heap. On Windows a region is a page-file-backed file
// mapping and a lock a named mutex; the native build keeps both in a table
// inside the process, with the same lifetime rule (a region lives while
// anything holds it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace registry {

class SharedRegion {
 public:
  virtual ~SharedRegion() = default;
  virtual uint8_t* Base() = 0;
  virtual int32_t Size() = 0;  // bytes mapped into this process
  // True when opening created the region (its bytes are zero).
  virtual bool Created() = 0;
};

// A recursive cross-process lock, held by a thread. When a holder's thread
// ends without unlocking (its process died), the lock is abandoned: the
// next Lock or TryLock takes it, and that Lock says so.
class NamedLock {
 public:
  virtual ~NamedLock() = default;
  // Waits for the lock. True when it was abandoned: the data it guards may
  // have been left half changed.
  virtual bool Lock() = 0;
  // One attempt; never waits.
  virtual bool TryLock() = 0;
  virtual void Unlock() = 0;
};

// A block of memory as a region: a caller's (tests, the fuzz target), and
// the base of the platforms' regions.
class MemoryRegion : public SharedRegion {
 public:
  MemoryRegion(uint8_t* base, int32_t size, bool created)
      : base_(base), size_(size), created_(created) {}
  uint8_t* Base() override { return base_; }
  int32_t Size() override { return size_; }
  bool Created() override { return created_; }

 private:
  uint8_t* base_;
  int32_t size_;
  bool created_;
};

// Opens or creates the named region; the name is used as given. Raises
// base::EError "Не удалось открыть общую память %s" when the region cannot
// be created or opened and "Не удалось открыть отображение общей памяти.
// Ошибка %d" when it cannot be mapped.
std::unique_ptr<SharedRegion> OpenSharedRegion(const std::string& name, int32_t size);
// Opens or creates the named lock. Never fails: a lock the system refuses
// to make guards nothing.
std::unique_ptr<NamedLock> OpenNamedLock(const std::string& name);

// The name of the lock that guards the region of this name.
std::string LockNameFor(const std::string& regionName);

// How many NamedLock::Lock calls of this process have found the lock held
// by another thread and waited for it (for tests that must see a waiter).
int NamedLockWaits();

// Lowers the calling thread to idle priority (background flushes).
void SetIdleThreadPriority();

}  // namespace registry
