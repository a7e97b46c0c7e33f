// The native build has no named page-file mappings: named regions and locks
// live in tables inside the process. A region lives while any object holds
// it and is zero-filled when created, as a page-file mapping is; a lock
// lives while any object holds it, as a named mutex does.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "registry/shared_region.h"

namespace registry {
namespace {

struct RegionBlock {
  std::unique_ptr<uint8_t[]> bytes;
  int32_t size = 0;
  int holders = 0;
};

std::mutex& TableMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, RegionBlock>& Regions() {
  static std::map<std::string, RegionBlock> r;
  return r;
}

// A block of the table, released when its last holder goes.
class LocalRegion : public MemoryRegion {
 public:
  LocalRegion(std::string name, uint8_t* base, int32_t size, bool created)
      : MemoryRegion(base, size, created), name_(std::move(name)) {}
  ~LocalRegion() override {
    std::lock_guard<std::mutex> lock(TableMutex());
    auto it = Regions().find(name_);
    if (it != Regions().end() && --it->second.holders == 0) Regions().erase(it);
  }

 private:
  std::string name_;
};

// A named lock as Windows has it: owned by a thread, recursive, and
// abandoned when its owner thread ends while holding it (the stand-in for a
// process that dies holding it).
struct LockEntry {
  std::mutex mutex;
  std::condition_variable released;
  uint64_t owner = 0;  // the owner thread's serial; 0 when free
  int depth = 0;
  bool abandoned = false;
  int holders = 0;  // LocalLock objects open on it
};

std::map<std::string, std::shared_ptr<LockEntry>>& Locks() {
  static std::map<std::string, std::shared_ptr<LockEntry>> l;
  return l;
}

std::atomic<int> lockWaits{0};

// Threads are told apart by serial numbers that are never reused (thread
// ids are, once a thread has ended): a new thread never inherits a lock.
std::atomic<uint64_t> lastThreadSerial{0};
thread_local const uint64_t threadSerial = ++lastThreadSerial;

// The locks this thread owns; abandoned when the thread ends.
struct OwnedLocks {
  std::vector<std::shared_ptr<LockEntry>> entries;
  ~OwnedLocks() {
    for (const std::shared_ptr<LockEntry>& e : entries) {
      std::lock_guard<std::mutex> lock(e->mutex);
      if (e->owner != threadSerial) continue;
      e->owner = 0;
      e->depth = 0;
      e->abandoned = true;
      e->released.notify_all();
    }
  }
};
thread_local OwnedLocks ownedLocks;

class LocalLock : public NamedLock {
 public:
  LocalLock(std::string name, std::shared_ptr<LockEntry> entry)
      : name_(std::move(name)), entry_(std::move(entry)) {}
  ~LocalLock() override {
    std::lock_guard<std::mutex> lock(TableMutex());
    auto it = Locks().find(name_);
    if (it != Locks().end() && --it->second->holders == 0) Locks().erase(it);
  }
  bool Lock() override {
    std::unique_lock<std::mutex> lock(entry_->mutex);
    if (entry_->owner != threadSerial && entry_->owner != 0) {
      ++lockWaits;
      entry_->released.wait(lock, [&] { return entry_->owner == 0; });
    }
    return Take();
  }
  bool TryLock() override {
    std::lock_guard<std::mutex> lock(entry_->mutex);
    if (entry_->owner != threadSerial && entry_->owner != 0) return false;
    Take();
    return true;
  }
  void Unlock() override {
    std::lock_guard<std::mutex> lock(entry_->mutex);
    if (entry_->owner != threadSerial || --entry_->depth > 0) return;
    entry_->owner = 0;
    auto& mine = ownedLocks.entries;
    auto it = std::find(mine.begin(), mine.end(), entry_);
    if (it != mine.end()) mine.erase(it);
    entry_->released.notify_all();
  }

 private:
  // Called with the entry's mutex held and the lock free or ours.
  bool Take() {
    if (entry_->owner == threadSerial) {
      ++entry_->depth;
      return false;
    }
    entry_->owner = threadSerial;
    entry_->depth = 1;
    ownedLocks.entries.push_back(entry_);
    bool abandoned = entry_->abandoned;
    entry_->abandoned = false;
    return abandoned;
  }

  std::string name_;
  std::shared_ptr<LockEntry> entry_;
};

}  // namespace

std::unique_ptr<SharedRegion> OpenSharedRegion(const std::string& name, int32_t size) {
  std::lock_guard<std::mutex> lock(TableMutex());
  auto [it, created] = Regions().try_emplace(name);
  RegionBlock& block = it->second;
  if (created) {
    block.bytes.reset(new uint8_t[static_cast<size_t>(size)]());
    block.size = size;
  }
  ++block.holders;
  return std::make_unique<LocalRegion>(name, block.bytes.get(), block.size, created);
}

std::unique_ptr<NamedLock> OpenNamedLock(const std::string& name) {
  std::lock_guard<std::mutex> lock(TableMutex());
  std::shared_ptr<LockEntry>& entry = Locks()[name];
  if (!entry) entry = std::make_shared<LockEntry>();
  ++entry->holders;
  return std::make_unique<LocalLock>(name, entry);
}

int NamedLockWaits() { return lockWaits.load(); }

// Native flush threads keep their priority: nothing else competes in tests.
void SetIdleThreadPriority() {}

}  // namespace registry
