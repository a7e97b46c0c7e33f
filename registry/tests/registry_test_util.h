// Helpers shared by the registry tests and its fuzz target.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/env.h"
#include "base/errors.h"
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

// ---- threads that overlap ---------------------------------------------------

// How long a test waits for another thread to reach a point before it
// counts the point as never reached (a fault) and goes on.
constexpr std::chrono::seconds kReachWait{10};

// A latch: Wait blocks until Open. Waits are bounded, so that a fault fails
// the test instead of hanging it.
class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  bool IsOpen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
  }
  // False when the gate stayed shut for `timeout`.
  bool Wait(std::chrono::milliseconds timeout = kReachWait) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

// Opens its gates when it goes, so that no thread held at a gate outlives a
// test that failed early.
struct OpenOnExit {
  std::vector<Gate*> gates;
  ~OpenOnExit() {
    for (Gate* g : gates) g->Open();
  }
};

// Polls `done` until it holds; false when `timeout` passes first.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = kReachWait) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

// The registry file as a reader that takes the first-byte lock finds it.
struct FileView {
  enum State { kMissing, kHeldOff, kRead } state = kMissing;
  std::string bytes;  // kRead
};

inline FileView LookAtFile(const std::string& path) {
  FileView view;
  std::unique_ptr<base::SharedFile> file = base::Env::Default().OpenShared(path, false);
  if (!file) return view;
  if (!file->TryLock(0, 1)) {
    view.state = FileView::kHeldOff;
    return view;
  }
  uint64_t size = 0;
  size_t got = 0;
  view.state = FileView::kRead;
  if (file->Size(&size)) {
    view.bytes.resize(static_cast<size_t>(size));
    if (!file->ReadAt(0, view.bytes.data(), view.bytes.size(), &got)) got = 0;
    view.bytes.resize(got);
  }
  file->Unlock(0, 1);
  return view;
}

// True when the bytes are a registry file that loads.
inline bool LoadsWhole(const std::string& bytes) {
  try {
    BlockTree t(1 << 20, "WHOLE");
    base::MemoryFile source(bytes);
    LoadTree(t.tree, source, "view");
    return true;
  } catch (const base::EError&) {
    return false;
  }
}

}  // namespace registry::testing_util
