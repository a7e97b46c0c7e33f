// FaultEnv: the one test Env that fails chosen calls. It forwards to
// another Env (normally the system's) and, by rules the test sets, fails
// opens, reads, writes, renames, free-space queries or locks; it can run
// out of disk space after a byte budget, cut reads short, refuse what
// Windows refuses, fix the clock, answer drive kinds and free space, take
// paths elsewhere, and it records every call so a test can see that
// nothing went around it. Calls may come from several threads (a
// background flush): the record is kept under a lock, and a test reads it
// once those threads are done.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/env.h"

namespace testing_support {

// The calls a rule can fail.
enum class Op {
  kOpenRead,     // OpenRead, OpenReadDenyWrite
  kOpenWrite,    // OpenWrite (create or truncate), CreateNew
  kOpenShared,   // OpenShared (either mode)
  kRead,         // ReadAt of any open file
  kWrite,        // Write / WriteAt of any open file
  kTruncate,     // SharedFile::Truncate
  kClose,        // WritableFile::Close
  kLock,         // SharedFile::TryLock
  kCreateDir,
  kRemoveDir,
  kRemoveFile,
  kRename,       // RenameFile and MoveOver
  kCopy,
  kSetAttributes,
  kSetTime,      // SetModifiedTime of a path or of an open file
  kListDir,
  kFreeSpace,
};

class FaultEnv : public base::EnvWrapper {
 public:
  explicit FaultEnv(base::Env& target) : base::EnvWrapper(target) {}

  // Fails calls of `op` on paths containing `pathPart` (letter case
  // ignored; empty: every path): the matching calls after the first
  // `skip` ones, `times` of them (-1: all). Returns *this for chaining.
  FaultEnv& Fail(Op op, std::string pathPart = {}, int skip = 0, int times = -1);
  // Drops every rule (the call record stays).
  void ClearFaults();

  // A full disk: once this many bytes have been written (through any file
  // whose path contains `pathPart`), further writes fail, and a growing
  // Truncate fails as well. The write that crosses the budget writes what
  // fits and fails.
  void DiskFull(uint64_t budget, std::string pathPart = {});

  // A process killed in the middle of its work. KillAfterBytes: once this
  // many more bytes have been written (through any file), the write that
  // reaches the budget writes what fits and fails; KillAtCall: the n-th
  // call from now (0: the next) that could change a file fails. From then
  // on every call that could change a file fails and changes nothing, as
  // for a process that is gone; reads still answer, so the code runs on to
  // its end and the test looks at what a kill at that point leaves.
  void KillAfterBytes(uint64_t bytes);
  void KillAtCall(int n);
  bool Killed() const;
  // Bytes written and calls that could change a file, so far (to choose
  // the points to kill at).
  uint64_t BytesWritten() const;
  int ChangingCalls() const;
  // The kill's share of a write of n bytes: false when the process dies in
  // it (then *fits is what is written first).
  bool KillBudget(uint64_t n, uint64_t* fits);

  // Reads of files whose path contains `pathPart` see the file end after
  // `bytes` bytes (a file cut short by another program while it is read);
  // the size reported at the open stays the old one.
  void ShortReads(uint64_t bytes, std::string pathPart = {});

  // A failing device: once reads (of files whose path contains `pathPart`)
  // would take the bytes read from now on past `bytes`, they fail.
  void ReadsFailAfter(uint64_t bytes, std::string pathPart = {});
  // Bytes read so far through this Env's files.
  uint64_t bytesRead = 0;

  // Windows refuses to create a file over an existing hidden, system or
  // read-only file with normal attributes (CREATE_ALWAYS), to replace one
  // by a move, and to open a read-only file for writing; Wine allows some
  // of it, and a POSIX superuser writes read-only files. On (the default),
  // these calls fail here as they do on Windows. The hidden and system bits,
  // and the read-only bit of a folder, are kept by this Env as well, so
  // that they hold where the system has none; GetAttributes and ListDir
  // report them.
  bool windowsCreateRules = true;

  // Answers instead of the system's (per root, upper-case letters as given).
  std::map<std::string, base::DriveKind> driveKinds;
  // Free bytes per root ("C:\\", "\\\\srv\\share\\"); a path is matched by
  // its longest listed prefix, letter case ignored.
  std::map<std::string, uint64_t> freeSpace;
  std::optional<std::string> tempPath;
  std::optional<std::string> localDataPath;
  // Paths that begin with a key (letter case ignored, whole path parts)
  // are taken to the value instead: "C:\\Temp" -> a test folder.
  std::map<std::string, std::string> redirect;
  // A fixed local clock (TDateTime); NowUtc follows it through LocalToUtc.
  std::optional<double> nowLocal;
  // Added to every NowUtc (a clock moved on without waiting).
  int64_t clockOffsetMs = 0;
  // Local times handed out in turn before nowLocal applies; the last one
  // repeats.
  std::deque<double> localTimes;
  // Flushes of open files to the disk are skipped when set (a test that
  // writes a file thousands of times need not wait for the disk each time).
  bool skipFlushes = false;
  // Sleeps are recorded, and skipped when skipSleeps is set; onSleep runs
  // after each with the number of sleeps so far, on the sleeping thread.
  bool skipSleeps = false;
  std::vector<int> sleeps;
  std::function<void(int)> onSleep;
  // Runs before every call a rule could fail (its Op and path, two paths
  // joined by " -> "), on the calling thread and outside this Env's lock:
  // a test may block there to hold a writer at a chosen step, or look at
  // the files meanwhile. Set it before the calls start.
  std::function<void(Op, const std::string&)> onCall;

  // Every call, in order: "<Op name> <path>" (two paths joined by " -> ").
  std::vector<std::string> calls;
  // How many calls of `op` were seen (failed ones included).
  int Count(Op op) const;
  // True when a call of `op` on a path containing `pathPart` was seen.
  bool Saw(Op op, const std::string& pathPart) const;

  // Decides one call and records it: true when it must fail.
  bool Check(Op op, const std::string& path);
  // Bytes a file with this path may still take; false when a write of `n`
  // bytes does not fit (then *fits is what does).
  bool Budget(const std::string& path, uint64_t n, uint64_t* fits);
  void Spend(const std::string& path, uint64_t n);
  // Where reads of a file with this path end (ShortReads), if anywhere.
  std::optional<uint64_t> ReadLimit(const std::string& path) const;
  // False when reading n more bytes of this file crosses ReadsFailAfter.
  bool ReadAllowed(const std::string& path, uint64_t n) const;
  // Counts bytes read (bytesRead).
  void CountRead(uint64_t n);

  // The path a call goes to (after `redirect`).
  std::string Map(const std::string& path) const;

  // base::Env.
  bool FileExists(const std::string& p) override;
  bool DirectoryExists(const std::string& p) override;
  bool GetFileSize(const std::string& p, uint64_t* s) override;
  bool GetModifiedTime(const std::string& p, base::FileTime* t) override;
  bool GetAttributes(const std::string& p, uint32_t* a) override;
  bool SetAttributes(const std::string& p, uint32_t a) override;
  bool SetModifiedTime(const std::string& p, base::FileTime t) override;
  bool CreateDir(const std::string& p) override;
  bool RemoveDir(const std::string& p) override;
  bool RemoveFile(const std::string& p) override;
  bool RenameFile(const std::string& f, const std::string& t) override;
  bool MoveOver(const std::string& f, const std::string& t) override;
  bool CopyFileTo(const std::string& f, const std::string& t) override;
  bool ListDir(const std::string& p, std::vector<base::DirEntry>* e) override;
  std::unique_ptr<base::ReadableFile> OpenRead(const std::string& p) override;
  std::unique_ptr<base::ReadableFile> OpenReadDenyWrite(const std::string& p) override;
  std::unique_ptr<base::WritableFile> OpenWrite(const std::string& p) override;
  std::unique_ptr<base::WritableFile> CreateNew(const std::string& p) override;
  std::unique_ptr<base::SharedFile> OpenShared(const std::string& p, bool writable) override;
  std::string TempPath() override;
  std::string LocalDataPath() override;
  bool FreeSpace(const std::string& p, uint64_t* b) override;
  base::DriveKind DriveType(const std::string& root) override;
  base::FileTime NowUtc() override;
  double NowLocal() override;
  void SleepMs(int ms) override;

 private:
  // The kept hidden and system bits follow a file that is moved.
  void MoveKept(const std::string& from, const std::string& to);
  struct Rule {
    Op op;
    std::string pathPart;  // upper-cased
    int skip;
    int times;
    int seen = 0;
  };
  std::vector<Rule> rules_;
  std::optional<uint64_t> budget_;
  std::string budgetPath_;  // upper-cased
  uint64_t spent_ = 0;
  std::optional<uint64_t> readLimit_;
  std::string readLimitPath_;  // upper-cased
  std::optional<uint64_t> readFailAfter_;
  std::string readFailPath_;  // upper-cased
  std::map<Op, int> counts_;
  bool killed_ = false;
  std::optional<uint64_t> killBytes_;  // bytes left before the kill
  std::optional<int> killCall_;        // changing calls left before the kill
  uint64_t bytesWritten_ = 0;
  int changingCalls_ = 0;
  // Counts a call that could change a file; true when the process is dead
  // by then (called under mutex_).
  bool DiesAtChangingCall();
  std::map<std::string, uint32_t> hiddenSystem_;  // upper-cased path -> kept bits
  mutable std::mutex mutex_;  // guards the rules, the budgets and the record
};

const char* OpName(Op op);

}  // namespace testing_support
