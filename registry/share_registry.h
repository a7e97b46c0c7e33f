// TShareRegistry: the object a program uses to open a registry of the
// product family, walk to a key, set values, import registry text and save
// the tree. The tree lives in named shared memory (a main heap named after
// the upper-cased file name, with "\" as "/", and a notification heap of a
// 32nd of its size named that plus " -=- Notify"), so every process that
// opens the same file shares it; the first opener loads the disk file.
//
// Changes reach the disk only through Flush: the snapshot is taken on the
// calling thread under the registry's cross-process lock, and a background
// thread writes it (backup to ".bkp", first-byte lock with retries). Other
// processes learn of value changes through message 0x527 posted to their
// application window (base/app_messages.h) for the keys they watch.
//
// Platform boundary: files through base::Env, shared memory and the lock
// through shared_region.h, sibling order through collate.h, messages
// through base/app_messages.h. One object belongs to one thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/app_messages.h"
#include "base/env.h"
#include "registry/registry_tree.h"
#include "registry/share_mem.h"

namespace registry {

class RegistryState;

// A value as a watch rule receives it: the text and the type that says how
// to read it.
struct TRegistryValue {
  std::string text;
  uint8_t type = kRegString;

  int64_t AsInteger() const;      // decimal text, 0 otherwise
  bool AsBoolean() const;         // the text "True"
  double AsFloat() const;         // "1,5" or "1.5"; 0 otherwise
  double AsDateTime() const;      // "dd.mm.yyyy[ hh:nn[:ss]]" as days since 1899-12-30; 0 otherwise
};

using TWatchProc = std::function<void(const TRegistryValue&)>;

class TShareRegistry : public base::AppMessageHandler {
 public:
  // The size the installer opens its registries with.
  static constexpr int32_t kDefaultSize = 5242880;

  // Opens the registry of `fileName` with a main heap of `size` bytes. The
  // first opener in the system loads the file, creating it with an empty
  // root when it does not exist; a file that exists but cannot be opened or
  // read, or is damaged, raises ERegistryError and is left as it is, unless
  // a writer that was stopped left a complete pending copy beside it: then
  // the copy is loaded and written into the file. `env` must outlive every
  // flush this object starts.
  TShareRegistry(const std::string& fileName, int32_t size, base::Env& env);
  // Waits up to 3 s for running flushes, removes this object's watch rules
  // and detaches. Does not save.
  ~TShareRegistry() override;
  TShareRegistry(const TShareRegistry&) = delete;
  TShareRegistry& operator=(const TShareRegistry&) = delete;

  // Makes the key at `path` current, creating missing keys. The path is
  // rooted at the root name ("Тевра-Софт\A\B"; any "?????-Софт" root will
  // do); runs of "\" count as one and a leading and a trailing one are
  // dropped.
  void OpenKey(const std::string& path);
  // Sets a value under the current key; "" means "(По умолчанию)".
  void WriteString(const std::string& name, const std::string& value);
  // Applies a registry text file (Windows-1251) or such text.
  void ImportText(const std::string& fileName);
  void ImportTextData(std::string_view text);
  // When anything changed through this object: takes a snapshot and writes
  // it in the background.
  void Flush();
  // Writes a snapshot now on this thread, whether or not anything changed;
  // false when the file could not be written (then it is left as it was).
  bool FlushNow();
  // Waits up to timeoutMs for this object's flush threads; true when none
  // is left running.
  bool WaitForFlushes(int timeoutMs);

  std::string RootName() const;
  // Watches the value `name` under the current key (created when missing):
  // `proc` runs on this thread, from the message loop, whenever any process
  // changes the value.
  void Watch(const std::string& name, TWatchProc proc);
  // The same, storing the value into a variable by the value's type.
  void WatchVariable(const std::string& name, std::string* target);
  void WatchVariable(const std::string& name, int64_t* target);
  void WatchVariable(const std::string& name, bool* target);
  void WatchVariable(const std::string& name, double* target);

  const std::string& FileName() const { return fileName_; }
  const std::string& SharedName() const { return sharedName_; }
  TRegistryTree& Tree() { return *tree_; }
  TShareMemManager& Heap() { return *heap_; }
  int32_t AttachCount() const { return heap_->AttachCount(); }
  // Flush threads started by this object so far.
  int FlushesStarted() const { return flushesStarted_; }

  bool HandleAppMessage(const base::AppMessage& message) override;

 private:
  struct Rule {
    int32_t node;
    int32_t entry;  // subscriber entry in the notification heap
    bool ownsEntry;  // the first rule of its node made the entry
    TWatchProc proc;
  };

  // Creates the root and loads the file into it (the first opener).
  void Load();
  void LoadFromDisk();
  void RemoveRules();

  std::string fileName_;
  std::string sharedName_;
  base::Env& env_;
  std::unique_ptr<TShareMemManager> notify_;
  // Shared with the flush threads, which may outlive this object.
  std::shared_ptr<RegistryState> state_;
  std::unique_ptr<TShareMemManager> heap_;
  std::unique_ptr<TRegistryTree> tree_;
  std::vector<Rule> rules_;
  std::shared_ptr<std::atomic<int>> runningFlushes_;
  int flushesStarted_ = 0;
  bool busy_ = false;
};

// The name of the shared memory of a registry file: the name upper-cased
// for the Russian code page, every "\" replaced by "/".
std::string SharedNameFor(const std::string& fileName);

// Writes registry file bytes as a flush does: keeps a ".bkp" backup (a
// copy of the file when there is none; a backup whose size differs from the
// file's is replaced), clears the read-only attribute, opens the file with
// read and write sharing, locks its first byte (retrying after random 50-99
// ms waits for up to 3,000 ms), puts the whole new file beside it as its
// pending copy (PendingCopyName, on the disk before the file is touched),
// marks the file (disk_file.h), writes from the start and cuts the file
// there (growing it first, so that a full disk fails before anything is
// overwritten), takes the mark off and removes the copy. The file stays in
// place throughout, never missing or empty, and a writer killed at any
// point leaves the old tree or the new one to the loader. False when it
// could not open, lock or write the file or its copy: the file is then left
// as it was, and a read-only attribute cleared by this write is set again.
bool WriteRegistryFile(base::Env& env, const std::string& fileName, std::string_view bytes);

// Where a writer puts the whole new file before it writes the file in
// place: the file's name with ".pending" appended.
std::string PendingCopyName(const std::string& fileName);

}  // namespace registry
