/*
 * Puts each file the Env opens inside a wrapper, so that its reads, writes, truncations, flushes,
 * locks and closes pass the same rules as the Env's own path calls. Every failable call first goes
 * through Check, which records and counts it, advances the kill-at-call countdown for calls that
 * can change a file, and applies each matching Fail rule. Writes then pass KillBudget, which
 * decides whether the simulated process dies within this write, and then Budget and Spend, which
 * model a full disk; reads pass ReadLimit, ReadAllowed and CountRead. Most path calls reach the
 * wrapped Env through Map, while rules, budgets and kept attribute bits all use the caller's
 * unmapped, upper-cased path. mutex_ guards the shared state, and the test callbacks run outside
 * it.
 */
#include "base/testing/fault_env.h"

#include <algorithm>

#include "base/strings.h"
#include "base/text.h"

namespace testing_support {
namespace {

// Only the path is upper-cased here, because the part was upper-cased when it was stored; an empty
// part matches every path.
bool Contains(const std::string& path, const std::string& upperPart) {
  return upperPart.empty() || base::AnsiUpperCase(path).find(upperPart) != std::string::npos;
}

// How many of n bytes at offset a read may see (ShortReads).
size_t Readable(const FaultEnv& env, const std::string& path, uint64_t offset, size_t n) {
  // Example: with a limit of 100, a read of 20 bytes at offset 90 sees 10 bytes, and one at offset
  // 120 sees none.
  const std::optional<uint64_t> limit = env.ReadLimit(path);
  if (!limit) return n;
  return offset >= *limit ? 0 : static_cast<size_t>(std::min<uint64_t>(n, *limit - offset));
}

// One read through the env's rules: a failing call, a short file, the
// failing byte budget; what was read is counted.
template <typename File>
bool ReadThrough(FaultEnv* env, const std::string& path, File& f, uint64_t offset, void* buf,
                 size_t n, size_t* got) {
  *got = 0;
  // Check comes first, so a read is counted even when the file is cut short. The trimmed n, not
  // the requested one, is weighed against ReadsFailAfter. A read wholly past the short end
  // succeeds with *got 0, as at end of file, and only the bytes actually read are counted.
  if (env->Check(Op::kRead, path)) return false;
  n = Readable(*env, path, offset, n);
  if (!env->ReadAllowed(path, n)) return false;
  if (n != 0 && !f.ReadAt(offset, buf, n, got)) return false;
  env->CountRead(*got);
  return true;
}

class FaultReadable : public base::ReadableFile {
 public:
  FaultReadable(FaultEnv* env, std::string path, std::unique_ptr<base::ReadableFile> f)
      : env_(env), path_(std::move(path)), f_(std::move(f)) {}
  // The size comes straight from the wrapped file, so ShortReads does not shrink it.
  uint64_t Size() const override { return f_->Size(); }
  bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    return ReadThrough(env_, path_, *f_, offset, buf, n, got);
  }

 private:
  FaultEnv* env_;
  std::string path_;
  std::unique_ptr<base::ReadableFile> f_;
};

class FaultWritable : public base::WritableFile {
 public:
  FaultWritable(FaultEnv* env, std::string path, std::unique_ptr<base::WritableFile> f)
      : env_(env), path_(std::move(path)), f_(std::move(f)) {}
  bool Write(const void* data, size_t n) override {
    if (env_->Check(Op::kWrite, path_)) return false;
    // The kill is weighed before the disk budget: a write the process dies in stores its first
    // bytes and fails, even when the disk would have refused them. Otherwise the disk decides:
    // with DiskFull(100) and 90 bytes spent, a 30-byte write stores 10, spends 10 and returns
    // false, and the next write stores nothing.
    uint64_t fits = n;
    if (!env_->KillBudget(n, &fits)) {
      if (fits > 0) f_->Write(data, static_cast<size_t>(fits));
      return false;
    }
    const bool whole = env_->Budget(path_, n, &fits);
    // Only bytes actually written are spent; if the wrapped write fails, nothing is spent.
    if (fits > 0 && !f_->Write(data, static_cast<size_t>(fits))) return false;
    env_->Spend(path_, fits);
    return whole;
  }
  bool SetModifiedTime(base::FileTime time) override {
    if (env_->Check(Op::kSetTime, path_)) return false;
    return f_->SetModifiedTime(time);
  }
  bool Close() override {
    // The wrapped file is closed even when a rule fails the call, so the handle is not left open;
    // the result is false if either one failed.
    const bool failed = env_->Check(Op::kClose, path_);
    return f_->Close() && !failed;
  }

 private:
  FaultEnv* env_;
  std::string path_;
  std::unique_ptr<base::WritableFile> f_;
};

class FaultShared : public base::SharedFile {
 public:
  FaultShared(FaultEnv* env, std::string path, std::unique_ptr<base::SharedFile> f)
      : env_(env), path_(std::move(path)), f_(std::move(f)) {}
  bool Size(uint64_t* size) override { return f_->Size(size); }
  bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    return ReadThrough(env_, path_, *f_, offset, buf, n, got);
  }
  bool WriteAt(uint64_t offset, const void* data, size_t n) override {
    if (env_->Check(Op::kWrite, path_)) return false;
    uint64_t killFits = n;
    // As in Write, the kill takes precedence: the dying write stores its first killFits bytes,
    // wherever they land.
    if (!env_->KillBudget(n, &killFits)) {
      if (killFits > 0) f_->WriteAt(offset, data, static_cast<size_t>(killFits));
      return false;
    }
    // Only bytes past the end take new space; when they do not fit, what
    // lies inside the file is written and the rest is refused.
    uint64_t size = 0;
    // Example: for a 100-byte file, 20 bytes at offset 90 give a growth of 10. With 5 bytes of
    // budget left, the 10 bytes inside the file are written, nothing is spent, and the call fails.
    // Budget is weighed against the growth, not against n.
    f_->Size(&size);
    const uint64_t end = offset + n;
    const uint64_t growth = end > size ? end - size : 0;
    uint64_t fits = 0;
    if (env_->Budget(path_, growth, &fits)) {
      if (!f_->WriteAt(offset, data, n)) return false;
      env_->Spend(path_, growth);
      return true;
    }
    const uint64_t inside = size > offset ? std::min<uint64_t>(n, size - offset) : 0;
    if (inside > 0) f_->WriteAt(offset, data, static_cast<size_t>(inside));
    return false;
  }
  bool Truncate(uint64_t size) override {
    if (env_->Check(Op::kTruncate, path_)) return false;
    uint64_t now = 0;
    f_->Size(&now);
    // Only growth counts against the disk budget; shrinking never gives bytes back. Check has
    // already advanced the kill countdown, because Truncate is a changing call.
    if (size > now) {
      uint64_t fits = 0;
      if (!env_->Budget(path_, size - now, &fits)) return false;
      env_->Spend(path_, size - now);
    }
    return f_->Truncate(size);
  }
  // A dead process flushes nothing; with skipFlushes set, a live one reports success without
  // touching the disk.
  bool Flush() override { return !env_->Killed() && (env_->skipFlushes || f_->Flush()); }
  bool TryLock(uint64_t offset, uint64_t length) override {
    if (env_->Check(Op::kLock, path_)) return false;
    return f_->TryLock(offset, length);
  }
  // Unlock passes no rule and no kill, so a test can always release a lock it holds.
  bool Unlock(uint64_t offset, uint64_t length) override { return f_->Unlock(offset, length); }

 private:
  FaultEnv* env_;
  std::string path_;
  std::unique_ptr<base::SharedFile> f_;
};

// The longest key of `m` that begins `path`, letter case ignored.
template <typename T>
const T* LongestPrefix(const std::map<std::string, T>& m, const std::string& path) {
  // Among keys of equal length, the later one in map order wins (>=). Example: with keys "C:\\"
  // and "C:\\Data\\", the path "c:\\data\\x" gets the second. No part boundary is required here,
  // unlike in Map.
  const T* best = nullptr;
  size_t bestLen = 0;
  for (const auto& [key, value] : m) {
    if (key.size() >= bestLen && path.size() >= key.size() &&
        base::AnsiSameText(path.substr(0, key.size()), key)) {
      best = &value;
      bestLen = key.size();
    }
  }
  return best;
}

}  // namespace

// Names the Op for the call record and for Saw; any value outside the enum gives "?".
const char* OpName(Op op) {
  switch (op) {
    case Op::kOpenRead: return "OpenRead";
    case Op::kOpenWrite: return "OpenWrite";
    case Op::kOpenShared: return "OpenShared";
    case Op::kRead: return "Read";
    case Op::kWrite: return "Write";
    case Op::kTruncate: return "Truncate";
    case Op::kClose: return "Close";
    case Op::kLock: return "Lock";
    case Op::kCreateDir: return "CreateDir";
    case Op::kRemoveDir: return "RemoveDir";
    case Op::kRemoveFile: return "RemoveFile";
    case Op::kRename: return "Rename";
    case Op::kCopy: return "Copy";
    case Op::kSetAttributes: return "SetAttributes";
    case Op::kSetTime: return "SetTime";
    case Op::kListDir: return "ListDir";
    case Op::kFreeSpace: return "FreeSpace";
  }
  return "?";
}

FaultEnv& FaultEnv::Fail(Op op, std::string pathPart, int skip, int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The part is upper-cased once here, so Contains only has to upper-case the path.
  rules_.push_back({op, base::AnsiUpperCase(pathPart), skip, times});
  return *this;
}

void FaultEnv::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The kill settings, the call record, the counts and the kept attribute bits survive this.
  rules_.clear();
  budget_.reset();
  readLimit_.reset();
  readFailAfter_.reset();
}

void FaultEnv::ReadsFailAfter(uint64_t bytes, std::string pathPart) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The limit is absolute and measured from the bytes read so far: with 500 bytes read,
  // ReadsFailAfter(100) lets reads pass until the total would exceed 600.
  readFailAfter_ = bytesRead + bytes;
  readFailPath_ = base::AnsiUpperCase(pathPart);
}

bool FaultEnv::ReadAllowed(const std::string& path, uint64_t n) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A read that would cross the limit fails as a whole; none of it is delivered.
  return !readFailAfter_ || !Contains(path, readFailPath_) || bytesRead + n <= *readFailAfter_;
}

void FaultEnv::ShortReads(uint64_t bytes, std::string pathPart) {
  std::lock_guard<std::mutex> lock(mutex_);
  readLimit_ = bytes;
  readLimitPath_ = base::AnsiUpperCase(pathPart);
}

void FaultEnv::CountRead(uint64_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  bytesRead += n;
}

std::optional<uint64_t> FaultEnv::ReadLimit(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (readLimit_ && Contains(path, readLimitPath_)) return readLimit_;
  return std::nullopt;
}

void FaultEnv::DiskFull(uint64_t budget, std::string pathPart) {
  std::lock_guard<std::mutex> lock(mutex_);
  budget_ = budget;
  budgetPath_ = base::AnsiUpperCase(pathPart);
  // Spending restarts, so the budget counts from this call rather than from earlier writes.
  spent_ = 0;
}

void FaultEnv::KillAfterBytes(uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  killBytes_ = bytes;
}

void FaultEnv::KillAtCall(int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  killCall_ = n;
}

bool FaultEnv::Killed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return killed_;
}

uint64_t FaultEnv::BytesWritten() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytesWritten_;
}

int FaultEnv::ChangingCalls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return changingCalls_;
}

bool FaultEnv::DiesAtChangingCall() {
  // Callers hold mutex_. The countdown is tested and then decremented: KillAtCall(2) lets two
  // changing calls pass and kills at the third (values 2, 1, 0). killed_ is never cleared
  // afterwards, so every later changing call fails.
  ++changingCalls_;
  if (killCall_ && (*killCall_)-- <= 0) killed_ = true;
  return killed_;
}

bool FaultEnv::KillBudget(uint64_t n, uint64_t* fits) {
  std::lock_guard<std::mutex> lock(mutex_);
  *fits = killed_ ? 0 : n;
  // A dead process writes nothing. A write that reaches the remaining count dies in it: with
  // KillAfterBytes(100), writes of 60 and then 60 store 60 and then 40, and the second fails. The
  // remaining count shrinks only while the process is alive, and bytesWritten_ grows whether or
  // not a kill is set.
  if (!killed_ && killBytes_ && n >= *killBytes_ && (n > 0 || *killBytes_ == 0)) {
    *fits = *killBytes_;
    killed_ = true;
  }
  if (killBytes_ && !killed_) *killBytes_ -= n;
  bytesWritten_ += *fits;
  return !killed_;
}

int FaultEnv::Count(Op op) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = counts_.find(op);
  return it == counts_.end() ? 0 : it->second;
}

bool FaultEnv::Saw(Op op, const std::string& pathPart) const {
  // The Op name and a space must form the prefix; the part may appear anywhere in the rest, letter
  // case ignored, so for "Rename a -> b" either path matches. Reads and writes of open files are
  // never listed, so Saw cannot find them, though Count can.
  const std::string prefix = std::string(OpName(op)) + " ";
  const std::string part = base::AnsiUpperCase(pathPart);
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) {
    return c.compare(0, prefix.size(), prefix) == 0 &&
           base::AnsiUpperCase(c.substr(prefix.size())).find(part) != std::string::npos;
  });
}

bool FaultEnv::Check(Op op, const std::string& path) {
  // onCall runs before the lock is taken, so it can block or call back into this Env without
  // deadlock.
  if (onCall) onCall(op, path);
  std::lock_guard<std::mutex> lock(mutex_);
  // Reads and writes of open files are counted but not listed one by one.
  if (op != Op::kRead && op != Op::kWrite) calls.push_back(std::string(OpName(op)) + " " + path);
  ++counts_[op];
  bool fail = false;
  switch (op) {
    // These calls can change a file, so they advance the kill countdown, and once the process is
    // killed they fail. A writable OpenShared is counted in OpenShared itself.
    case Op::kOpenWrite:
    case Op::kWrite:
    case Op::kTruncate:
    case Op::kCreateDir:
    case Op::kRemoveDir:
    case Op::kRemoveFile:
    case Op::kRename:
    case Op::kCopy:
    case Op::kSetAttributes:
    case Op::kSetTime:
      fail = DiesAtChangingCall();
      break;
    default:
      break;
  }
  // Every matching rule advances its seen count, even when an earlier rule has already failed the
  // call. Example: skip 2, times 1 fails only the third matching call (seen 2).
  for (Rule& r : rules_) {
    if (r.op != op || !Contains(path, r.pathPart)) continue;
    const int n = r.seen++;
    if (n >= r.skip && (r.times < 0 || n < r.skip + r.times)) fail = true;
  }
  return fail;
}

bool FaultEnv::Budget(const std::string& path, uint64_t n, uint64_t* fits) {
  std::lock_guard<std::mutex> lock(mutex_);
  *fits = n;
  if (!budget_ || !Contains(path, budgetPath_)) return true;
  // left stops at zero rather than wrapping. Nothing is spent here; callers Spend only what they
  // actually wrote.
  const uint64_t left = spent_ >= *budget_ ? 0 : *budget_ - spent_;
  if (n <= left) return true;
  *fits = left;
  return false;
}

void FaultEnv::Spend(const std::string& path, uint64_t n) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (budget_ && Contains(path, budgetPath_)) spent_ += n;
}

std::string FaultEnv::Map(const std::string& path) const {
  // The first matching key in map order is used, not the longest. A key matches only at a part
  // boundary: with "C:\\Temp", the path "C:\\Temp\\a.txt" is redirected but "C:\\Temporary" is
  // not.
  for (const auto& [from, to] : redirect) {
    if (path.size() >= from.size() && base::AnsiSameText(path.substr(0, from.size()), from) &&
        (path.size() == from.size() || path[from.size()] == '\\' || from.back() == '\\')) {
      return to + path.substr(from.size());
    }
  }
  return path;
}

// Queries like this are neither checked nor recorded; they only see the mapped path.
bool FaultEnv::FileExists(const std::string& p) { return EnvWrapper::FileExists(Map(p)); }
bool FaultEnv::DirectoryExists(const std::string& p) {
  return EnvWrapper::DirectoryExists(Map(p));
}
bool FaultEnv::GetFileSize(const std::string& p, uint64_t* s) {
  return EnvWrapper::GetFileSize(Map(p), s);
}
bool FaultEnv::GetModifiedTime(const std::string& p, base::FileTime* t) {
  return EnvWrapper::GetModifiedTime(Map(p), t);
}

bool FaultEnv::GetAttributes(const std::string& p, uint32_t* a) {
  if (!EnvWrapper::GetAttributes(Map(p), a)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // Kept bits are keyed by the caller's path, not the mapped one, so they follow the name the test
  // uses.
  auto it = hiddenSystem_.find(base::AnsiUpperCase(p));
  if (it != hiddenSystem_.end()) *a |= it->second;
  return true;
}
bool FaultEnv::SetAttributes(const std::string& p, uint32_t a) {
  if (Check(Op::kSetAttributes, p) || !EnvWrapper::SetAttributes(Map(p), a)) return false;
  // Hidden and system bits are kept for any path, but read-only only for a folder; a file's
  // read-only bit is left to the system. Setting none of these bits removes the entry, so
  // attributes can be cleared.
  uint32_t kept = a & (base::kAttrHidden | base::kAttrSystem);
  if (EnvWrapper::DirectoryExists(Map(p))) kept |= a & base::kAttrReadOnly;
  std::lock_guard<std::mutex> lock(mutex_);
  if (kept) {
    hiddenSystem_[base::AnsiUpperCase(p)] = kept;
  } else {
    hiddenSystem_.erase(base::AnsiUpperCase(p));
  }
  return true;
}
bool FaultEnv::SetModifiedTime(const std::string& p, base::FileTime t) {
  return !Check(Op::kSetTime, p) && EnvWrapper::SetModifiedTime(Map(p), t);
}
bool FaultEnv::CreateDir(const std::string& p) {
  return !Check(Op::kCreateDir, p) && EnvWrapper::CreateDir(Map(p));
}
bool FaultEnv::RemoveDir(const std::string& p) {
  return !Check(Op::kRemoveDir, p) && EnvWrapper::RemoveDir(Map(p));
}
bool FaultEnv::RemoveFile(const std::string& p) {
  if (Check(Op::kRemoveFile, p) || !EnvWrapper::RemoveFile(Map(p))) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // A later file created at the same path starts without the removed file's kept bits.
  hiddenSystem_.erase(base::AnsiUpperCase(p));
  return true;
}
bool FaultEnv::RenameFile(const std::string& f, const std::string& t) {
  // The rule and the record see both paths as "from -> to", so a path part can match either one.
  if (Check(Op::kRename, f + " -> " + t) || !EnvWrapper::RenameFile(Map(f), Map(t))) return false;
  MoveKept(f, t);
  return true;
}
bool FaultEnv::MoveOver(const std::string& f, const std::string& t) {
  // Check comes before the attribute test, so a refused move is still recorded and counted as a
  // changing call. GetAttributes here is this Env's own, so kept bits count.
  if (Check(Op::kRename, f + " -> " + t)) return false;
  // As Windows: a read-only, hidden or system file is not replaced.
  uint32_t a = 0;
  if (windowsCreateRules && GetAttributes(t, &a) &&
      (a & (base::kAttrReadOnly | base::kAttrHidden | base::kAttrSystem))) {
    return false;
  }
  if (!EnvWrapper::MoveOver(Map(f), Map(t))) return false;
  MoveKept(f, t);
  return true;
}

void FaultEnv::MoveKept(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = hiddenSystem_.find(base::AnsiUpperCase(from));
  // A target replaced by a file with no kept bits loses its own, so no stale bits remain.
  const uint32_t bits = it == hiddenSystem_.end() ? 0 : it->second;
  if (it != hiddenSystem_.end()) hiddenSystem_.erase(it);
  if (bits) {
    hiddenSystem_[base::AnsiUpperCase(to)] = bits;
  } else {
    hiddenSystem_.erase(base::AnsiUpperCase(to));
  }
}
bool FaultEnv::CopyFileTo(const std::string& f, const std::string& t) {
  return !Check(Op::kCopy, f + " -> " + t) && EnvWrapper::CopyFileTo(Map(f), Map(t));
}
bool FaultEnv::ListDir(const std::string& p, std::vector<base::DirEntry>* e) {
  if (Check(Op::kListDir, p)) {
    // A failed listing leaves no entries behind.
    e->clear();
    return false;
  }
  if (!EnvWrapper::ListDir(Map(p), e)) return false;
  // Entry keys are built from the caller's folder path, matching how SetAttributes stored them.
  const std::string folder = base::AnsiUpperCase(base::IncludeTrailingBackslash(p));
  std::lock_guard<std::mutex> lock(mutex_);
  for (base::DirEntry& entry : *e) {
    auto it = hiddenSystem_.find(folder + base::AnsiUpperCase(entry.name));
    if (it != hiddenSystem_.end()) entry.attributes |= it->second;
  }
  return true;
}

std::unique_ptr<base::ReadableFile> FaultEnv::OpenRead(const std::string& p) {
  if (Check(Op::kOpenRead, p)) return nullptr;
  auto f = EnvWrapper::OpenRead(Map(p));
  // The wrapper keeps the unmapped path, so per-file rules and budgets match what the caller
  // opened.
  return f ? std::make_unique<FaultReadable>(this, p, std::move(f)) : nullptr;
}

std::unique_ptr<base::ReadableFile> FaultEnv::OpenReadDenyWrite(const std::string& p) {
  if (Check(Op::kOpenRead, p)) return nullptr;
  auto f = EnvWrapper::OpenReadDenyWrite(Map(p));
  return f ? std::make_unique<FaultReadable>(this, p, std::move(f)) : nullptr;
}

std::unique_ptr<base::WritableFile> FaultEnv::OpenWrite(const std::string& p) {
  if (Check(Op::kOpenWrite, p)) return nullptr;
  uint32_t a = 0;
  // The Windows refusal comes after Check, so the open is still recorded and still advances the
  // kill countdown. A folder is left for the wrapped Env to refuse.
  if (windowsCreateRules && GetAttributes(p, &a) && !(a & base::kAttrDirectory) &&
      (a & (base::kAttrHidden | base::kAttrSystem | base::kAttrReadOnly))) {
    return nullptr;
  }
  auto f = EnvWrapper::OpenWrite(Map(p));
  return f ? std::make_unique<FaultWritable>(this, p, std::move(f)) : nullptr;
}

std::unique_ptr<base::WritableFile> FaultEnv::CreateNew(const std::string& p) {
  if (Check(Op::kOpenWrite, p)) return nullptr;
  auto f = EnvWrapper::CreateNew(Map(p));
  return f ? std::make_unique<FaultWritable>(this, p, std::move(f)) : nullptr;
}

std::unique_ptr<base::SharedFile> FaultEnv::OpenShared(const std::string& p, bool writable) {
  if (Check(Op::kOpenShared, p)) return nullptr;
  if (writable) {
    // Only a writable open can change a file, so only it advances the kill countdown;
    // DiesAtChangingCall needs mutex_ held.
    std::lock_guard<std::mutex> lock(mutex_);
    if (DiesAtChangingCall()) return nullptr;
  }
  // As Windows: no write access to a read-only file.
  uint32_t a = 0;
  if (writable && windowsCreateRules && GetAttributes(p, &a) && !(a & base::kAttrDirectory) &&
      (a & base::kAttrReadOnly)) {
    return nullptr;
  }
  auto f = EnvWrapper::OpenShared(Map(p), writable);
  return f ? std::make_unique<FaultShared>(this, p, std::move(f)) : nullptr;
}

std::string FaultEnv::TempPath() { return tempPath ? *tempPath : EnvWrapper::TempPath(); }
std::string FaultEnv::LocalDataPath() {
  return localDataPath ? *localDataPath : EnvWrapper::LocalDataPath();
}

bool FaultEnv::FreeSpace(const std::string& p, uint64_t* b) {
  if (Check(Op::kFreeSpace, p)) return false;
  // A value set in freeSpace is given for the caller's path without redirect; otherwise the system
  // answers for the mapped path.
  if (const uint64_t* v = LongestPrefix(freeSpace, p)) {
    *b = *v;
    return true;
  }
  return EnvWrapper::FreeSpace(Map(p), b);
}

base::DriveKind FaultEnv::DriveType(const std::string& root) {
  // Neither checked nor recorded.
  if (const base::DriveKind* k = LongestPrefix(driveKinds, root)) return *k;
  return EnvWrapper::DriveType(root);
}

base::FileTime FaultEnv::NowUtc() {
  // FileTime counts 100-ns units, 10000 per millisecond, so an offset of 1500 ms adds 15,000,000.
  // A fixed local clock takes precedence, and reading it through NowLocal also uses up one
  // localTimes entry.
  const base::FileTime offset = clockOffsetMs * 10000;
  if (!localTimes.empty() || nowLocal) {
    return LocalToUtc(base::DateTimeToFileTime(NowLocal())) + offset;
  }
  return EnvWrapper::NowUtc() + offset;
}

double FaultEnv::NowLocal() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!localTimes.empty()) {
    const double t = localTimes.front();
    // The last entry is never popped, so it repeats: {1, 2} gives 1, 2, 2, and so on.
    if (localTimes.size() > 1) localTimes.pop_front();
    return t;
  }
  return nowLocal ? *nowLocal : EnvWrapper::NowLocal();
}

void FaultEnv::SleepMs(int ms) {
  int n = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sleeps.push_back(ms);
    n = static_cast<int>(sleeps.size());
  }
  // The sleep and onSleep run outside the lock, so the callback may call into this Env; n includes
  // this sleep.
  if (!skipSleeps) EnvWrapper::SleepMs(ms);
  if (onSleep) onSleep(n);
}

}  // namespace testing_support
