/*
 * Takes the profile list's byte-range lock, reads the whole list once under it, and offers an Env
 * in which the list's path resolves to an in-memory copy while every other path goes to the
 * wrapped Env. The constructor opens the file for writing, retries TryLock with random pauses
 * until the wait budget runs out, then reads the bytes into original_ and builds the CopyEnv from
 * them. Callers change the list only through View. Save compares the copy with original_ and
 * rewrites the file only when they differ. The destructor releases the byte while file_ is still
 * held.
 */
#include "postinstall/profile_list_lock.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "base/strings.h"
#include "base/text.h"

namespace postinstall {
namespace {

// Bounds of one pause between lock attempts; uniform_int_distribution includes both ends, so each
// pause is 50 to 99 ms.
constexpr int kMinPauseMs = 50;
constexpr int kMaxPauseMs = 99;

std::string BusyMessage(const std::string& path) {
  return base::Format(
      "Список пользователей (%s) занят другой программой установки. Повторите попытку позже.",
      {path});
}

std::string WriteError(const std::string& path) {
  return base::Format("Нельзя произвести запись в  %s", {path});
}

std::string ReadError(const std::string& path) {
  return base::Format("Ошибка чтения списка пользователей (%s).", {path});
}

// The list's bytes in memory, open through the view.
class CopyReader : public base::ReadableFile {
 public:
  explicit CopyReader(const std::string& data) : data_(data) {}
  uint64_t Size() const override { return data_.size(); }
  bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    *got = offset >= data_.size() ? 0 : std::min<uint64_t>(n, data_.size() - offset);
    if (*got) std::memcpy(buf, data_.data() + offset, *got);
    return true;
  }

 private:
  // A reference, so the reader sees later writes to the owning CopyEnv's string, and it must not
  // outlive that CopyEnv.
  const std::string& data_;
};

class CopyFile : public base::SharedFile {
 public:
  explicit CopyFile(std::string* data) : data_(data) {}
  bool Size(uint64_t* size) override {
    *size = data_->size();
    return true;
  }
  bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    return CopyReader(*data_).ReadAt(offset, buf, n, got);
  }
  bool WriteAt(uint64_t offset, const void* data, size_t n) override {
    // Writing past the end grows the string and zero-fills any gap; e.g. size 4, WriteAt(6, ...,
    // 2) gives size 8 with bytes 4 and 5 zero.
    if (offset + n > data_->size()) data_->resize(offset + n, '\0');
    std::memcpy(data_->data() + offset, data, n);
    return true;
  }
  bool Truncate(uint64_t size) override {
    data_->resize(size, '\0');
    return true;
  }
  bool Flush() override { return true; }
  // The copy belongs to this holder alone, and the holder already has the real file's lock, so
  // locks on the copy always succeed.
  bool TryLock(uint64_t, uint64_t) override { return true; }
  bool Unlock(uint64_t, uint64_t) override { return true; }

 private:
  std::string* data_;
};

}  // namespace

class LockedProfileList::CopyEnv : public base::EnvWrapper {
 public:
  CopyEnv(base::Env& env, std::string path, std::string data)
      : base::EnvWrapper(env), path_(std::move(path)), data_(std::move(data)) {}
  const std::string& Data() const { return data_; }

  bool FileExists(const std::string& p) override {
    return IsList(p) || EnvWrapper::FileExists(p);
  }
  bool GetFileSize(const std::string& p, uint64_t* s) override {
    if (!IsList(p)) return EnvWrapper::GetFileSize(p, s);
    *s = data_.size();
    return true;
  }
  std::unique_ptr<base::ReadableFile> OpenRead(const std::string& p) override {
    if (!IsList(p)) return EnvWrapper::OpenRead(p);
    return std::make_unique<CopyReader>(data_);
  }
  std::unique_ptr<base::ReadableFile> OpenReadDenyWrite(const std::string& p) override {
    if (!IsList(p)) return EnvWrapper::OpenReadDenyWrite(p);
    return std::make_unique<CopyReader>(data_);
  }
  std::unique_ptr<base::SharedFile> OpenShared(const std::string& p, bool writable) override {
    if (!IsList(p)) return EnvWrapper::OpenShared(p, writable);
    return std::make_unique<CopyFile>(&data_);
  }

 private:
  // Only the one list path is redirected, matched through base::AnsiSameText rather than byte
  // equality.
  bool IsList(const std::string& p) const { return base::AnsiSameText(p, path_); }
  std::string path_;
  std::string data_;
};

LockedProfileList::LockedProfileList(base::Env& env, const std::string& path, int waitMs)
    : path_(path) {
  // Opened for writing, as the list is to be written: one that cannot be
  // gets the writer's message.
  file_ = env.OpenShared(path, true);
  if (!file_) throw base::EInOutError(WriteError(path));
  // Seeded per holder, so that two waiters started together part at once.
  std::minstd_rand random(static_cast<uint32_t>(env.NowUtc()) ^
                          static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)));
  std::uniform_int_distribution<int> pause(kMinPauseMs, kMaxPauseMs);
  int waited = 0;
  // waited adds up only the pause lengths, not the time spent in TryLock. With 60000 ms that
  // allows about 606 to 1200 attempts. With waitMs 0, a single failed attempt throws.
  while (!file_->TryLock(kProfileListLockOffset, 1)) {
    if (waited >= waitMs) {
      file_.reset();
      throw EProfileListBusy(BusyMessage(path));
    }
    const int ms = pause(random);
    env.SleepMs(ms);
    waited += ms;
  }
  // Read under the lock: what another writer saved before is in.
  uint64_t size = 0;
  // A size above 2^31 counts as a read failure, which keeps the size_t cast and the allocation
  // bounded.
  bool read = file_->Size(&size) && size <= (uint64_t(1) << 31);
  if (read) {
    original_.resize(static_cast<size_t>(size));
    size_t got = 0;
    // A short read also counts as a failure.
    read = file_->ReadAt(0, original_.data(), original_.size(), &got) && got == original_.size();
  }
  if (!read) {
    // The destructor does not run when the constructor throws, so the lock is released here before
    // the handle closes.
    file_->Unlock(kProfileListLockOffset, 1);
    file_.reset();
    throw base::EInOutError(ReadError(path));
  }
  // The view gets its own copy of the bytes, and original_ stays as read, so Save can tell whether
  // anything changed.
  view_ = std::make_unique<CopyEnv>(env, path, original_);
}

LockedProfileList::~LockedProfileList() {
  if (file_) file_->Unlock(kProfileListLockOffset, 1);
}

base::Env& LockedProfileList::View() { return *view_; }

void LockedProfileList::Save() {
  // An unchanged copy writes nothing and leaves the file untouched.
  if (view_->Data() == original_) return;
  if (!base::RewriteFile(*file_, view_->Data())) {
    throw base::EInOutError(WriteError(path_));
  }
  // After a successful rewrite the baseline follows the copy, so a second Save with no new changes
  // writes nothing.
  original_ = view_->Data();
}

}  // namespace postinstall
