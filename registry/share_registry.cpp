#include "registry/share_registry.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "base/scope_exit.h"
#include "base/strings.h"
#include "base/text.h"
#include "registry/disk_file.h"
#include "registry/shared_region.h"

namespace registry {
namespace {

constexpr int kLockWaitMs = 3000;

int RandomWaitMs() {
  thread_local std::minstd_rand gen(static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^
      std::hash<std::thread::id>()(std::this_thread::get_id())));
  return 50 + static_cast<int>(gen() % 50);
}

// Calls `attempt` until it succeeds, waiting a random 50-99 ms between
// attempts for up to 3,000 ms in all.
template <typename Attempt>
bool RetryForLockWait(base::Env& env, Attempt attempt) {
  int waited = 0;
  while (!attempt()) {
    if (waited >= kLockWaitMs) return false;
    int wait = RandomWaitMs();
    env.SleepMs(wait);
    waited += wait;
  }
  return true;
}

// Locks the first byte of a registry file.
bool LockFirstByte(base::Env& env, base::SharedFile& file) {
  return RetryForLockWait(env, [&] { return file.TryLock(0, 1); });
}

// A shared file as the loader reads it.
class SharedFileSource : public base::ReadableFile {
 public:
  explicit SharedFileSource(base::SharedFile& file) : file_(file) {
    if (!file_.Size(&size_)) size_ = 0;
  }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    return file_.ReadAt(offset, buf, n, got);
  }

 private:
  base::SharedFile& file_;
  uint64_t size_ = 0;
};

}  // namespace

// What every opener of one file shares besides the tree, in a small region
// of its own so that the heaps keep the layout the family's programs know
// (little-endian):
//    0  i32  1 while the first opener loads the file
//    8  u64  the number of the newest snapshot taken (under the heap's lock)
//   16  u64  the number of the newest snapshot on disk (under the writers'
//            lock)
// and the lock that the file's writers take in turn.
class RegistryState {
 public:
  explicit RegistryState(const std::string& sharedName)
      : region_(OpenSharedRegion(sharedName + " -=- State", kSize)),
        writers_(OpenNamedLock(LockNameFor(sharedName + " -=- State"))) {
    if (region_->Size() < kSize) {
      throw base::EError(
          base::Format("Не удалось открыть общую память %s", {sharedName + " -=- State"}));
    }
  }

  bool Loading() const { return Get<int32_t>(0) == 1; }
  void SetLoading(bool on) { Set<int32_t>(0, on ? 1 : 0); }
  uint64_t Issue() {
    uint64_t seq = Get<uint64_t>(8) + 1;
    Set<uint64_t>(8, seq);
    return seq;
  }
  uint64_t Written() const { return Get<uint64_t>(16); }
  void SetWritten(uint64_t seq) { Set<uint64_t>(16, seq); }
  bool TryLockWriters() { return writers_->TryLock(); }
  void UnlockWriters() { writers_->Unlock(); }

 private:
  static constexpr int32_t kSize = 24;
  template <typename T>
  T Get(int at) const {
    T v;
    std::memcpy(&v, region_->Base() + at, sizeof v);
    return v;
  }
  template <typename T>
  void Set(int at, T v) {
    std::memcpy(region_->Base() + at, &v, sizeof v);
  }

  std::unique_ptr<SharedRegion> region_;
  std::unique_ptr<NamedLock> writers_;
};

namespace {

// The file's bytes for the tree as it is now, and their number in the
// order of the snapshots of the file.
struct Snapshot {
  std::string bytes;
  uint64_t seq = 0;
};

Snapshot TakeSnapshot(TShareMemManager& heap, const TRegistryTree& tree, RegistryState& state) {
  Snapshot snap;
  // Numbered under the heap's lock, so that the numbers follow the order
  // of the tree's changes in every process.
  HeapLock guard(heap);
  snap.bytes = SaveTree(tree);
  snap.seq = state.Issue();
  return snap;
}

// Writers of one file, in every process, take the state's lock in turn and
// never put a snapshot over a newer one: a flush that finds a newer
// snapshot already on disk writes nothing.
bool WriteInOrder(base::Env& env, const std::string& fileName, RegistryState& state,
                  const Snapshot& snap) {
  if (!RetryForLockWait(env, [&] { return state.TryLockWriters(); })) return false;
  base::ScopeExit unlock([&] { state.UnlockWriters(); });
  if (snap.seq < state.Written()) return true;
  if (!WriteRegistryFile(env, fileName, snap.bytes)) return false;
  state.SetWritten(snap.seq);
  return true;
}

}  // namespace

std::string SharedNameFor(const std::string& fileName) {
  std::string name = base::UpperCaseRussian(fileName);
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

std::string PendingCopyName(const std::string& fileName) { return fileName + ".pending"; }

namespace {

// Puts a file's pending copy beside it, on the disk; what an earlier writer
// left there goes first.
bool WritePendingCopy(base::Env& env, const std::string& copyName, std::string_view bytes) {
  uint32_t attributes = 0;
  if (env.GetAttributes(copyName, &attributes)) {
    if (attributes & (base::kAttrReadOnly | base::kAttrHidden | base::kAttrSystem)) {
      env.SetAttributes(copyName, base::kAttrNormal);
    }
    if (!env.RemoveFile(copyName)) return false;
  }
  std::unique_ptr<base::SharedFile> copy = env.OpenShared(copyName, true);
  const std::string data = PendingCopyOf(bytes);
  return copy && copy->WriteAt(0, data.data(), data.size()) && copy->Flush();
}

// The bytes of a complete pending copy of the file; false when there is
// none, or only part of one.
bool ReadPendingCopy(base::Env& env, const std::string& fileName, std::string* bytes) {
  std::string copy;
  return env.FileExists(PendingCopyName(fileName)) &&
         base::ReadFileToString(env, PendingCopyName(fileName), &copy) &&
         FileFromPendingCopy(copy, bytes);
}

// Writes the file under its first-byte lock. The whole new tree goes beside
// the file first (on the disk before the file is touched), then the file is
// marked, written in place and unmarked, and the copy is removed. Stopped
// anywhere, the writer leaves an unmarked file with the old or the new tree,
// or a marked one next to a complete copy of the new tree, which the loader
// takes. Where the copy cannot be made (no room or no right to create a
// file beside it), the file is written in place unmarked, as before there
// were copies. A failure leaves the file as it was.
bool WriteLocked(base::Env& env, const std::string& fileName, base::SharedFile& file,
                 std::string_view bytes) {
  const std::string copyName = PendingCopyName(fileName);
  uint64_t oldSize = 0;
  if (!file.Size(&oldSize)) return false;
  const bool copied = WritePendingCopy(env, copyName, bytes);
  auto removeCopy = [&] {
    if (env.FileExists(copyName)) env.RemoveFile(copyName);
  };
  if (!copied) removeCopy();
  const size_t markSize = copied ? std::min(kWritingMark.size(), bytes.size()) : 0;
  std::string oldHead(static_cast<size_t>(std::min<uint64_t>(markSize, oldSize)), '\0');
  size_t got = 0;
  if (markSize > 0) {
    if (!file.ReadAt(0, oldHead.data(), oldHead.size(), &got) || got != oldHead.size()) {
      removeCopy();
      return false;
    }
  }
  bool ok = markSize == 0 || (file.WriteAt(0, kWritingMark.data(), markSize) && file.Flush());
  // Written into the file as it is; a write that fails (a full disk) puts
  // the old bytes and length back. A shorter tree is written with zeros up
  // to the old length and the file is cut afterwards: a writer stopped in
  // between leaves the new tree and padding the loader accepts, never the
  // new tree followed by the old one's tail.
  std::string content(bytes);
  content.replace(0, markSize, kWritingMark.substr(0, markSize));
  if (oldSize > content.size()) content.resize(static_cast<size_t>(oldSize), '\0');
  ok = ok && base::RewriteFile(file, content) && file.Flush();
  if (!ok) {
    if (markSize > 0) {
      file.WriteAt(0, oldHead.data(), oldHead.size());
      file.Truncate(oldSize);
      file.Flush();
    }
    removeCopy();
    return false;
  }
  if (oldSize > bytes.size()) file.Truncate(bytes.size());
  // The tree is whole in the file now; if the mark cannot be taken off, the
  // copy stays for the loader.
  if (markSize > 0 && file.WriteAt(0, bytes.data(), markSize) && file.Flush()) removeCopy();
  return true;
}

// Writes the file in place (see WriteRegistryFile), without the backup.
bool WriteInPlace(base::Env& env, const std::string& fileName, std::string_view bytes) {
  uint32_t attributes = 0;
  const bool readOnly =
      env.GetAttributes(fileName, &attributes) && (attributes & base::kAttrReadOnly);
  if (readOnly) env.SetAttributes(fileName, attributes & ~uint32_t(base::kAttrReadOnly));
  std::unique_ptr<base::SharedFile> file = env.OpenShared(fileName, true);
  bool ok = false;
  if (file && LockFirstByte(env, *file)) {
    ok = WriteLocked(env, fileName, *file, bytes);
    file->Unlock(0, 1);
  }
  file.reset();
  if (!ok && readOnly) env.SetAttributes(fileName, attributes);
  return ok;
}

}  // namespace

bool WriteRegistryFile(base::Env& env, const std::string& fileName, std::string_view bytes) {
  if (env.FileExists(fileName)) {
    std::string backup = base::ChangeFileExt(fileName, ".bkp");
    if (!base::AnsiSameText(backup, fileName)) {
      uint64_t backupSize = 0, file_size = 0;
      if (env.GetFileSize(backup, &backupSize) && env.GetFileSize(fileName, &file_size) &&
          backupSize != file_size) {
        env.RemoveFile(backup);
      }
      // Copied, not moved: the file itself must never be missing or empty
      // while a flush writes it, or a first opener loading it then would
      // start from an empty registry.
      if (!env.FileExists(backup)) env.CopyFileTo(fileName, backup);
    }
  }
  return WriteInPlace(env, fileName, bytes);
}

// ---- values -----------------------------------------------------------

int64_t TRegistryValue::AsInteger() const { return base::StrToIntDef(text, 0); }

bool TRegistryValue::AsBoolean() const { return text == "True"; }

double TRegistryValue::AsFloat() const {
  std::string t = base::Trim(text);
  std::replace(t.begin(), t.end(), ',', '.');
  if (t.empty()) return 0;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  return end && *end == '\0' && std::isfinite(v) ? v : 0;
}

double TRegistryValue::AsDateTime() const {
  int d = 0, m = 0, y = 0, hh = 0, nn = 0, ss = 0;
  std::string t = base::Trim(text);
  int fields = std::sscanf(t.c_str(), "%d.%d.%d %d:%d:%d", &d, &m, &y, &hh, &nn, &ss);
  if (fields < 3 || m < 1 || m > 12 || d < 1 || d > 31 || y < 1 || y > 9999 || hh < 0 ||
      hh > 23 || nn < 0 || nn > 59 || ss < 0 || ss > 59) {
    return 0;
  }
  // Days from 1899-12-30 by the proleptic Gregorian calendar.
  const double days = double(base::DaysFromCivil(y, unsigned(m), unsigned(d)) -
                             base::DaysFromCivil(1899, 12, 30));
  return days + (hh * 3600 + nn * 60 + ss) / 86400.0;
}

// ---- the registry object -------------------------------------------------

TShareRegistry::TShareRegistry(const std::string& fileName, int32_t size, base::Env& env)
    : fileName_(fileName),
      sharedName_(SharedNameFor(fileName)),
      env_(env),
      runningFlushes_(std::make_shared<std::atomic<int>>(0)) {
  busy_ = true;
  base::AddAppMessageHandler(this);
  try {
    notify_ = std::make_unique<TShareMemManager>(sharedName_ + " -=- Notify", size / 32);
    // Opened before the region's lock is waited for: if the first opener
    // dies while it loads, its "loading" mark stays readable here.
    state_ = std::make_shared<RegistryState>(sharedName_);
    // The region's lock is held from before the region exists until the
    // first opener has loaded the file: a second opener never sees a half-
    // loaded tree, and a failed load leaves no region behind.
    std::unique_ptr<NamedLock> lock = OpenNamedLock(LockNameFor(sharedName_));
    bool abandoned = lock->Lock();
    try {
      heap_ = std::make_unique<TShareMemManager>(sharedName_, size);
      tree_ = std::make_unique<TRegistryTree>(*heap_, notify_.get());
      // Held through the heap object as well, so the allocations of a long
      // load only count their nesting instead of asking the system.
      HeapLock guard(*heap_);
      if (heap_->AttachCount() == 1) {
        Load();
      } else if (abandoned && state_->Loading()) {
        // The first opener died while it loaded (its process ended holding
        // the lock): what it left is part of a tree. Nobody else is
        // attached yet, so the region starts afresh and the file is loaded
        // again.
        heap_->Reset();
        Load();
      } else {
        tree_->AttachRoot();
      }
    } catch (...) {
      tree_.reset();
      heap_.reset();
      lock->Unlock();
      throw;
    }
    lock->Unlock();
  } catch (...) {
    state_.reset();
    notify_.reset();
    base::RemoveAppMessageHandler(this);
    throw;
  }
  busy_ = false;
}

TShareRegistry::~TShareRegistry() {
  busy_ = true;
  base::RemoveAppMessageHandler(this);
  WaitForFlushes(kLockWaitMs);
  try {
    RemoveRules();
  } catch (const base::EError&) {
    // A damaged subscriber list is left behind; the heaps go anyway.
  }
  tree_.reset();
  notify_.reset();
  heap_.reset();
  state_.reset();
}

void TShareRegistry::Load() {
  state_->SetLoading(true);
  try {
    tree_->CreateRoot();
    LoadFromDisk();
  } catch (...) {
    state_->SetLoading(false);
    throw;
  }
  state_->SetLoading(false);
}

void TShareRegistry::LoadFromDisk() {
  if (!env_.FileExists(fileName_)) {
    // Only a missing file is created: one that exists but cannot be opened
    // is never replaced by an empty tree.
    // A file that cannot be written whole is not left behind.
    if (!base::RewriteFile(env_, fileName_, EmptyRegistryFile())) {
      throw ERegistryError(
          base::Format("Реестр: Не удалось создать файл реестра %s.", {fileName_}));
    }
  }
  std::unique_ptr<base::SharedFile> file = env_.OpenShared(fileName_, false);
  if (!file) {
    throw ERegistryError(base::Format("Реестр: Не удалось открыть файл реестра %s.", {fileName_}));
  }
  // A writer holds the first byte while it writes: wait for it, so that the
  // file is read whole. If it never lets go, the read goes ahead and fails
  // or succeeds on its own.
  bool locked = LockFirstByte(env_, *file);
  SharedFileSource source(*file);
  // A file marked as being written, or one that does not load, next to a
  // complete pending copy: the writer was stopped, and the copy holds the
  // tree it was writing.
  std::string copy;
  bool fromCopy = false;
  {
    base::ScopeExit unlock([&] {
      if (locked) file->Unlock(0, 1);
    });
    char head[5] = {};
    size_t got = 0;
    const bool marked = file->ReadAt(0, head, sizeof head, &got) && got == sizeof head &&
                        std::string_view(head, sizeof head) == kWritingMark;
    if (marked && ReadPendingCopy(env_, fileName_, &copy)) {
      fromCopy = true;
    } else {
      try {
        LoadTree(*tree_, source, fileName_);
      } catch (const ERegistryError&) {
        if (!ReadPendingCopy(env_, fileName_, &copy)) throw;
        // Part of the damaged file is in the heap: start afresh.
        heap_->Reset();
        tree_->CreateRoot();
        fromCopy = true;
      }
    }
    if (fromCopy) {
      base::MemoryFile copySource(copy);
      LoadTree(*tree_, copySource, fileName_);
    }
    // A copy beside a file that loaded as it is was left by a writer
    // stopped before it marked the file, or after it took the mark off.
    if (locked && !fromCopy && env_.FileExists(PendingCopyName(fileName_))) {
      env_.RemoveFile(PendingCopyName(fileName_));
    }
  }
  file.reset();
  // The file is put right at once for the programs that read it in place;
  // when that fails the copy stays, and the next flush writes the file.
  if (fromCopy) WriteInPlace(env_, fileName_, copy);
}

void TShareRegistry::OpenKey(const std::string& path) {
  HeapLock guard(*heap_);
  tree_->OpenKey(path);
}

void TShareRegistry::WriteString(const std::string& name, const std::string& value) {
  HeapLock guard(*heap_);
  tree_->WriteString(name, value);
}

void TShareRegistry::ImportText(const std::string& fileName) {
  std::string text;
  if (!base::ReadFileToString(env_, fileName, &text)) {
    throw ERegistryError(base::Format("Реестр: Не удалось прочитать файл %s.", {fileName}));
  }
  ImportTextData(text);
}

void TShareRegistry::ImportTextData(std::string_view text) {
  HeapLock guard(*heap_);
  tree_->ImportText(text);
}

std::string TShareRegistry::RootName() const {
  HeapLock guard(*heap_);
  return tree_->RootName();
}

void TShareRegistry::Flush() {
  if (!tree_->Modified()) return;
  Snapshot snap = TakeSnapshot(*heap_, *tree_, *state_);
  ++flushesStarted_;
  runningFlushes_->fetch_add(1);
  std::thread([running = runningFlushes_, &env = env_, file = fileName_, state = state_,
               snap = std::move(snap)] {
    SetIdleThreadPriority();
    try {
      WriteInOrder(env, file, *state, snap);
    } catch (...) {
      // A flush reports nothing; the file stays as it was.
    }
    running->fetch_sub(1);
  }).detach();
  env_.SleepMs(10);
  tree_->SetModified(false);
}

bool TShareRegistry::FlushNow() {
  if (!WriteInOrder(env_, fileName_, *state_, TakeSnapshot(*heap_, *tree_, *state_))) {
    return false;
  }
  tree_->SetModified(false);
  return true;
}

bool TShareRegistry::WaitForFlushes(int timeoutMs) {
  // Real time, not the Env's clock: the flush threads use this object's
  // Env, so waiting for them must not return early because a test's Env
  // skips its sleeps.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (runningFlushes_->load() > 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// ---- watch rules ---------------------------------------------------------

void TShareRegistry::Watch(const std::string& name, TWatchProc proc) {
  HeapLock guard(*heap_);
  HeapLock notifyGuard(*notify_);
  int32_t node = tree_->FindChild(tree_->CurrentKey(), name);
  if (node == -1) {
    node = tree_->CreateChild(tree_->CurrentKey(), name, false);
    tree_->SetModified(true);
  }
  // One subscriber entry per node and object: each change posts one
  // message, which runs every rule of the node.
  for (const Rule& rule : rules_) {
    if (rule.node == node) {
      rules_.push_back(Rule{node, rule.entry, false, std::move(proc)});
      return;
    }
  }
  uint8_t* entry = static_cast<uint8_t*>(notify_->Alloc(kSubscriberSize));
  int32_t offset = notify_->PointerToOffset(entry);
  int32_t first = tree_->Subscribers(node);
  int32_t none = -1;
  uint32_t window = base::AppWindowHandle();
  std::memcpy(entry, &first, 4);
  std::memcpy(entry + 4, &none, 4);
  std::memcpy(entry + 8, &window, 4);
  if (uint8_t* old = first == -1 ? nullptr : notify_->OffsetToPointer(first)) {
    std::memcpy(old + 4, &offset, 4);
  }
  tree_->SetSubscribers(node, offset);
  rules_.push_back(Rule{node, offset, true, std::move(proc)});
}

void TShareRegistry::WatchVariable(const std::string& name, std::string* target) {
  Watch(name, [target](const TRegistryValue& v) { *target = v.text; });
}
void TShareRegistry::WatchVariable(const std::string& name, int64_t* target) {
  Watch(name, [target](const TRegistryValue& v) { *target = v.AsInteger(); });
}
void TShareRegistry::WatchVariable(const std::string& name, bool* target) {
  Watch(name, [target](const TRegistryValue& v) { *target = v.AsBoolean(); });
}
void TShareRegistry::WatchVariable(const std::string& name, double* target) {
  Watch(name, [target](const TRegistryValue& v) {
    *target = v.type == kRegDateTime ? v.AsDateTime() : v.AsFloat();
  });
}

void TShareRegistry::RemoveRules() {
  if (rules_.empty()) return;
  HeapLock guard(*heap_);
  HeapLock notifyGuard(*notify_);
  for (Rule& rule : rules_) {
    if (!rule.ownsEntry) continue;
    uint8_t* entry = notify_->OffsetToPointer(rule.entry);
    if (!entry || int64_t(rule.entry) + kSubscriberSize > notify_->TotalSize()) continue;
    int32_t next, prev;
    std::memcpy(&next, entry, 4);
    std::memcpy(&prev, entry + 4, 4);
    if (prev == -1) {
      tree_->SetSubscribers(rule.node, next);
    } else if (uint8_t* p = notify_->OffsetToPointer(prev)) {
      std::memcpy(p, &next, 4);
    }
    if (next != -1) {
      if (uint8_t* n = notify_->OffsetToPointer(next)) std::memcpy(n + 4, &prev, 4);
    }
    void* block = entry;
    notify_->Free(block);
  }
  rules_.clear();
}

bool TShareRegistry::HandleAppMessage(const base::AppMessage& message) {
  if (busy_ || message.message != kRegistryChangedMessage) return false;
  bool handled = false;
  for (size_t i = 0; i < rules_.size(); ++i) {
    if (rules_[i].node != static_cast<int32_t>(message.lparam)) continue;
    TRegistryValue value;
    {
      HeapLock guard(*heap_);
      value.text = tree_->Value(rules_[i].node);
      value.type = tree_->Type(rules_[i].node);
    }
    // Copied: the procedure may add rules.
    TWatchProc proc = rules_[i].proc;
    if (proc) proc(value);
    handled = true;
  }
  return handled;
}

}  // namespace registry
