// Helpers shared by the registry tests and its fuzz target.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/env.h"
#include "registry/disk_file.h"
#include "registry/registry_tree.h"
#include "registry/share_mem.h"
#include "registry/shared_region.h"

namespace registry::testing_util {

// The names from the root to the node, joined by "\".
inline std::string PathOf(const TRegistryTree& t, int32_t node) {
  std::string path;
  for (; node != -1; node = t.Parent(node)) {
    path = t.Name(node) + (path.empty() ? "" : "\\" + path);
  }
  return path;
}

inline std::vector<std::string> ChildNames(const TRegistryTree& t, int32_t node) {
  std::vector<std::string> out;
  for (int32_t c = t.FirstChild(node); c != -1; c = t.Next(c)) out.push_back(t.Name(c));
  return out;
}

// A heap and a tree with a fresh root over a private block: a registry's
// tree without a registry object or a named region.
struct BlockTree {
  explicit BlockTree(int32_t size, const std::string& name)
      : block(static_cast<size_t>(size)),
        heap(name, std::make_unique<MemoryRegion>(block.data(), size, true), nullptr),
        tree(heap, nullptr) {
    tree.CreateRoot();
  }
  std::vector<uint8_t> block;
  TShareMemManager heap;
  TRegistryTree tree;
};

// Disk-file bytes put together by hand.
class FileBuilder {
 public:
  FileBuilder() {
    bytes_.append(kRegistrySignature);
    bytes_.append(kRegistryVersion);
  }
  FileBuilder& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
  }
  FileBuilder& Text(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    bytes_ += s;
    return *this;
  }
  // A record head: name, value, type, child count.
  FileBuilder& Node(const std::string& name, const std::string& value, uint8_t type,
                    uint32_t children) {
    Text(name);
    Text(value);
    bytes_ += static_cast<char>(type);
    return U32(children);
  }
  FileBuilder& Raw(const std::string& s) {
    bytes_ += s;
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The system's Env with sleeps that only count (and may run an action),
// and shared opens that can be made to fail.
class TestEnv : public base::EnvWrapper {
 public:
  std::vector<int> sleeps;
  std::function<void(int)> on_sleep;  // called with the number of sleeps so far
  bool fail_shared_open = false;

  std::unique_ptr<base::SharedFile> OpenShared(const std::string& p, bool writable) override {
    if (fail_shared_open) return nullptr;
    return target().OpenShared(p, writable);
  }
  void SleepMs(int ms) override {
    sleeps.push_back(ms);
    if (on_sleep) on_sleep(static_cast<int>(sleeps.size()));
  }
};

}  // namespace registry::testing_util
