// Helpers shared by the registry tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/env.h"
#include "registry/disk_file.h"
#include "registry/registry_tree.h"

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

}  // namespace registry::testing_util

namespace registry::testing_util {

// The system's Env with sleeps that only count (and may run an action),
// and shared opens that can be made to fail.
class TestEnv : public base::Env {
 public:
  base::Env& real = base::Env::Default();
  std::vector<int> sleeps;
  std::function<void(int)> on_sleep;  // called with the number of sleeps so far
  bool fail_shared_open = false;

  bool FileExists(const std::string& p) override { return real.FileExists(p); }
  bool DirectoryExists(const std::string& p) override { return real.DirectoryExists(p); }
  bool GetAttributes(const std::string& p, uint32_t* a) override { return real.GetAttributes(p, a); }
  bool SetAttributes(const std::string& p, uint32_t a) override { return real.SetAttributes(p, a); }
  bool GetFileSize(const std::string& p, uint64_t* s) override { return real.GetFileSize(p, s); }
  bool GetModifiedTime(const std::string& p, base::FileTime* t) override {
    return real.GetModifiedTime(p, t);
  }
  bool SetModifiedTime(const std::string& p, base::FileTime t) override {
    return real.SetModifiedTime(p, t);
  }
  bool CreateDir(const std::string& p) override { return real.CreateDir(p); }
  bool RemoveDir(const std::string& p) override { return real.RemoveDir(p); }
  bool RemoveFile(const std::string& p) override { return real.RemoveFile(p); }
  bool RenameFile(const std::string& f, const std::string& t) override {
    return real.RenameFile(f, t);
  }
  bool CopyFileTo(const std::string& f, const std::string& t) override {
    return real.CopyFileTo(f, t);
  }
  bool ListDir(const std::string& p, std::vector<base::DirEntry>* e) override {
    return real.ListDir(p, e);
  }
  std::unique_ptr<base::ReadableFile> OpenRead(const std::string& p) override {
    return real.OpenRead(p);
  }
  std::unique_ptr<base::WritableFile> OpenWrite(const std::string& p) override {
    return real.OpenWrite(p);
  }
  std::unique_ptr<base::SharedFile> OpenShared(const std::string& p, bool writable) override {
    if (fail_shared_open) return nullptr;
    return real.OpenShared(p, writable);
  }
  std::string TempPath() override { return real.TempPath(); }
  std::string FullPath(const std::string& p) override { return real.FullPath(p); }
  bool FreeSpace(const std::string& p, uint64_t* b) override { return real.FreeSpace(p, b); }
  base::FileTime NowUtc() override { return real.NowUtc(); }
  double NowLocal() override { return real.NowLocal(); }
  base::FileTime LocalToUtc(base::FileTime t) override { return real.LocalToUtc(t); }
  base::FileTime UtcToLocal(base::FileTime t) override { return real.UtcToLocal(t); }
  void SleepMs(int ms) override {
    sleeps.push_back(ms);
    if (on_sleep) on_sleep(static_cast<int>(sleeps.size()));
  }
};

}  // namespace registry::testing_util
