// The native build has no named page-file mappings: named regions and locks
// live in tables inside the process. A region lives while any object holds
// it and is zero-filled when created, as a page-file mapping is.
#include <map>
#include <mutex>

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

struct LockEntry {
  std::recursive_mutex mutex;
  int holders = 0;
};

std::map<std::string, LockEntry>& Locks() {
  static std::map<std::string, LockEntry> l;
  return l;
}

class LocalLock : public NamedLock {
 public:
  LocalLock(std::string name, std::recursive_mutex* m) : name_(std::move(name)), mutex_(m) {}
  ~LocalLock() override {
    std::lock_guard<std::mutex> lock(TableMutex());
    auto it = Locks().find(name_);
    if (it != Locks().end() && --it->second.holders == 0) Locks().erase(it);
  }
  void Lock() override { mutex_->lock(); }
  void Unlock() override { mutex_->unlock(); }

 private:
  std::string name_;
  std::recursive_mutex* mutex_;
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
  LockEntry& entry = Locks()[name];
  ++entry.holders;
  return std::make_unique<LocalLock>(name, &entry.mutex);
}

// Native flush threads keep their priority: nothing else competes in tests.
void SetIdleThreadPriority() {}

}  // namespace registry
