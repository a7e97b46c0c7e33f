// The narrow interface through which the platform-free core reaches the
// operating system: files, folders, time. Env::Default() is the Win32
// implementation (wide APIs) in the product and a POSIX one in the native
// build; tests may substitute their own (for example one that fails chosen
// calls).
//
// Paths are Windows paths in Windows-1251 with "\" separators. The POSIX
// implementation maps "\" to "/" and stores names as UTF-8, so the same core
// code and tests run natively on folders under /tmp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// DOS/Windows file attribute bits, as the Win32 API reports them.
enum FileAttribute : uint32_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolumeId = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrNormal = 0x80,
};

// A point in time as a Windows FILETIME: 100-ns ticks since 1601-01-01 UTC.
using FileTime = int64_t;

// The kind of drive a root ("C:\\", "\\\\server\\share\\") lies on, as the
// system classifies it.
enum class DriveKind { kUnknown, kNoRootDir, kRemovable, kFixed, kRemote, kCdRom, kRamDisk };

struct DirEntry {
  std::string name;         // without the folder; never "." or ".."
  uint32_t attributes = 0;  // FileAttribute bits
  uint64_t size = 0;
  FileTime modified = 0;
};

// A file opened for reading at any offset. Not thread-safe.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  virtual uint64_t Size() const = 0;
  // Reads up to n bytes at offset; *got receives how many were read (0 at
  // or past the end). False on an I/O error.
  virtual bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) = 0;
};

// Bytes in memory read as a file (the package writer's inputs, tests, fuzz
// targets); the bytes must outlive it.
class MemoryFile : public ReadableFile {
 public:
  explicit MemoryFile(std::string_view data) : data_(data) {}
  uint64_t Size() const override { return data_.size(); }
  bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override;

 private:
  std::string_view data_;
};

// A file opened for writing from its start (created or truncated).
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual bool Write(const void* data, size_t n) = 0;
  // Gives the file this modification time (a later Write changes it
  // again); false when it cannot be set.
  virtual bool SetModifiedTime(FileTime time) {
    (void)time;
    return false;
  }
  // Flushes and closes; false when anything written was lost. The
  // destructor closes a file not closed yet, ignoring errors.
  virtual bool Close() = 0;
};

// A file opened for reading, or for reading and writing, with read and
// write sharing, as several processes open one registry file. Byte-range
// locks follow the Windows rules: a range locked through one handle cannot
// be locked through another handle, even in the same process.
class SharedFile {
 public:
  virtual ~SharedFile() = default;
  virtual bool Size(uint64_t* size) = 0;
  // As ReadableFile::ReadAt.
  virtual bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) = 0;
  virtual bool WriteAt(uint64_t offset, const void* data, size_t n) = 0;
  // Cuts (or extends) the file to `size` bytes.
  virtual bool Truncate(uint64_t size) = 0;
  // Puts what was written through any handle on the disk; false when that
  // fails.
  virtual bool Flush() = 0;
  // One attempt; never waits. The range may lie past the end of the file.
  virtual bool TryLock(uint64_t offset, uint64_t length) = 0;
  virtual bool Unlock(uint64_t offset, uint64_t length) = 0;
};

class Env {
 public:
  virtual ~Env() = default;

  // The operating system's implementation; lives for the whole process.
  static Env& Default();

  virtual bool FileExists(const std::string& path) = 0;       // a file, not a folder
  virtual bool DirectoryExists(const std::string& path) = 0;  // a folder
  // Attributes of a file or folder; false when it does not exist.
  virtual bool GetAttributes(const std::string& path, uint32_t* attributes) = 0;
  virtual bool SetAttributes(const std::string& path, uint32_t attributes) = 0;
  virtual bool GetFileSize(const std::string& path, uint64_t* size) = 0;
  virtual bool GetModifiedTime(const std::string& path, FileTime* time) = 0;
  virtual bool SetModifiedTime(const std::string& path, FileTime time) = 0;

  // One level: the parent must exist. False if it exists already.
  virtual bool CreateDir(const std::string& path) = 0;
  // An empty folder only.
  virtual bool RemoveDir(const std::string& path) = 0;
  virtual bool RemoveFile(const std::string& path) = 0;
  // Fails when `to` exists.
  virtual bool RenameFile(const std::string& from, const std::string& to) = 0;
  // Moves `from` over `to`, replacing an existing `to` in one step (a
  // read-only, hidden or system `to` is refused, as the system does).
  virtual bool MoveOver(const std::string& from, const std::string& to) = 0;
  // Replaces `to` if it exists.
  virtual bool CopyFileTo(const std::string& from, const std::string& to) = 0;

  // The entries of a folder in the order the system gives them.
  virtual bool ListDir(const std::string& path, std::vector<DirEntry>* entries) = 0;

  virtual std::unique_ptr<ReadableFile> OpenRead(const std::string& path) = 0;
  // Opens for reading and denies other writers for as long as the file
  // stays open (where the system has share modes; elsewhere as OpenRead).
  virtual std::unique_ptr<ReadableFile> OpenReadDenyWrite(const std::string& path) {
    return OpenRead(path);
  }
  virtual std::unique_ptr<WritableFile> OpenWrite(const std::string& path) = 0;
  // Creates a new file for writing; nullptr when the name is taken (by a
  // file or a folder) or the file cannot be made. The check and the
  // creation are one step where the system offers it.
  virtual std::unique_ptr<WritableFile> CreateNew(const std::string& path) {
    if (FileExists(path) || DirectoryExists(path)) return nullptr;
    return OpenWrite(path);
  }
  // Opens an existing file (or, with `writable`, creates a missing one) with
  // read and write sharing; nullptr on failure. The default implementation
  // has no such files.
  virtual std::unique_ptr<SharedFile> OpenShared(const std::string& path, bool writable) {
    (void)path;
    (void)writable;
    return nullptr;
  }

  // The system's temporary folder with a trailing backslash, or empty.
  virtual std::string TempPath() = 0;
  // The user's folder for the local data of programs (Windows: the local
  // application data folder), with a trailing backslash; empty when the
  // system names none.
  virtual std::string LocalDataPath() { return std::string(); }
  // The full form of a path relative to the current folder.
  virtual std::string FullPath(const std::string& path) = 0;
  // Free bytes for the caller on the volume holding `path`; false if unknown.
  virtual bool FreeSpace(const std::string& path, uint64_t* bytes) = 0;
  // The kind of drive holding `root` (a drive root or a network share root
  // with its trailing backslash).
  virtual DriveKind DriveType(const std::string& root) = 0;

  // Current time as a Windows FILETIME (UTC) and local time as days since
  // 1899-12-30 with the time of day as the fraction (a TDateTime).
  virtual FileTime NowUtc() = 0;
  virtual double NowLocal() = 0;
  // Conversions between local time and UTC as the system does them.
  virtual FileTime LocalToUtc(FileTime local) = 0;
  virtual FileTime UtcToLocal(FileTime utc) = 0;
  virtual void SleepMs(int ms) = 0;
};

// An Env that passes every call to another one. Tests and tools derive
// from it and override only the calls they change (fail a write, fix the
// clock, drop data).
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env& target) : target_(&target) {}
  Env& Target() const { return *target_; }

  bool FileExists(const std::string& p) override { return target_->FileExists(p); }
  bool DirectoryExists(const std::string& p) override { return target_->DirectoryExists(p); }
  bool GetAttributes(const std::string& p, uint32_t* a) override {
    return target_->GetAttributes(p, a);
  }
  bool SetAttributes(const std::string& p, uint32_t a) override {
    return target_->SetAttributes(p, a);
  }
  bool GetFileSize(const std::string& p, uint64_t* s) override {
    return target_->GetFileSize(p, s);
  }
  bool GetModifiedTime(const std::string& p, FileTime* t) override {
    return target_->GetModifiedTime(p, t);
  }
  bool SetModifiedTime(const std::string& p, FileTime t) override {
    return target_->SetModifiedTime(p, t);
  }
  bool CreateDir(const std::string& p) override { return target_->CreateDir(p); }
  bool RemoveDir(const std::string& p) override { return target_->RemoveDir(p); }
  bool RemoveFile(const std::string& p) override { return target_->RemoveFile(p); }
  bool RenameFile(const std::string& f, const std::string& t) override {
    return target_->RenameFile(f, t);
  }
  bool MoveOver(const std::string& f, const std::string& t) override {
    return target_->MoveOver(f, t);
  }
  bool CopyFileTo(const std::string& f, const std::string& t) override {
    return target_->CopyFileTo(f, t);
  }
  bool ListDir(const std::string& p, std::vector<DirEntry>* e) override {
    return target_->ListDir(p, e);
  }
  std::unique_ptr<ReadableFile> OpenRead(const std::string& p) override {
    return target_->OpenRead(p);
  }
  std::unique_ptr<ReadableFile> OpenReadDenyWrite(const std::string& p) override {
    return target_->OpenReadDenyWrite(p);
  }
  std::unique_ptr<WritableFile> OpenWrite(const std::string& p) override {
    return target_->OpenWrite(p);
  }
  std::unique_ptr<WritableFile> CreateNew(const std::string& p) override {
    return target_->CreateNew(p);
  }
  std::unique_ptr<SharedFile> OpenShared(const std::string& p, bool writable) override {
    return target_->OpenShared(p, writable);
  }
  std::string TempPath() override { return target_->TempPath(); }
  std::string LocalDataPath() override { return target_->LocalDataPath(); }
  std::string FullPath(const std::string& p) override { return target_->FullPath(p); }
  bool FreeSpace(const std::string& p, uint64_t* b) override { return target_->FreeSpace(p, b); }
  DriveKind DriveType(const std::string& r) override { return target_->DriveType(r); }
  FileTime NowUtc() override { return target_->NowUtc(); }
  double NowLocal() override { return target_->NowLocal(); }
  FileTime LocalToUtc(FileTime t) override { return target_->LocalToUtc(t); }
  FileTime UtcToLocal(FileTime t) override { return target_->UtcToLocal(t); }
  void SleepMs(int ms) override { target_->SleepMs(ms); }

 private:
  Env* target_;
};

// Whole-file helpers over an Env. WriteStringToFile creates the file or
// empties an existing one first (and Windows refuses that over a hidden or
// system file): for new files and outputs, not for settings files.
bool ReadFileToString(Env& env, const std::string& path, std::string* data);
bool WriteStringToFile(Env& env, const std::string& path, std::string_view data);

// Saves a settings file: its whole content becomes `data`, written into the
// same file (its identity, hidden, system and other attributes stay), or a
// new file when there is none. A save that fails (a full disk, a refused
// write or cut, a read-only file) leaves the file as it was, bytes and
// length, and removes a file it created.
bool RewriteFile(Env& env, const std::string& path, std::string_view data);
// The same on a file already open for reading and writing (a caller holding
// a lock on it): the old bytes are read first; a longer content first grows
// the file, so that a full disk fails before anything is overwritten; on any
// failure the old bytes and length are put back (into space the file
// already had, so this works on a full disk as well).
bool RewriteFile(SharedFile& file, std::string_view data);

// Deletes a folder with everything in it: each entry whose attribute set is
// exactly kAttrDirectory is deleted the same way, every other entry as a
// file (a read-only one loses the attribute first); then the folder itself
// (after dropping one trailing backslash). Failures are ignored. A path shorter than 3 characters is left alone.
void DeleteFolderTree(Env& env, const std::string& path);

// Where new content for `path` is written before it takes the file's place,
// so that a failure or a killed process halfway never costs the old file: a
// new file beside it, "<path>.~st" and eight hex digits drawn at random
// (a name no user's file has by chance), created exclusively, so that it
// never replaces or removes a file that is there. *name gets its name;
// nullptr when no such file can be made.
std::unique_ptr<WritableFile> CreateScratchBeside(Env& env, const std::string& path,
                                                  std::string* name);
// Eight hex digits drawn at random: a per-process random seed and a
// counter, mixed (callers that need a free name still check for one).
std::string RandomHex8();

// Creates a folder and any missing parents; true when it exists afterwards.
bool ForceDirectories(Env& env, const std::string& path);

// Days since 1970-01-01 of a civil date, and the civil date of such a day
// number (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d);
void CivilFromDays(int64_t z, int* y, unsigned* m, unsigned* d);

// DOS date-time (date in the high word, time in the low word) <-> FILETIME
// of the same calendar reading; callers convert local <-> UTC themselves.
FileTime DosDateTimeToFileTime(uint32_t dos);
uint32_t FileTimeToDosDateTime(FileTime t);
// TDateTime (days since 1899-12-30) <-> FILETIME of the same reading, to
// the millisecond.
double FileTimeToDateTime(FileTime t);
FileTime DateTimeToFileTime(double dt);

}  // namespace base
