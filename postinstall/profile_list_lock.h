// The lock every writer of the profile list takes: registering a user reads
// the list, chooses a number and an identifier and appends a section, and
// two workstations doing that at once on one common part would each write
// back a list without the other's user.
//
// The lock is a Windows byte-range lock on one byte of `Profiles.ini`
// itself, far past the end of any list, so that it goes through the file
// system (other processes, other computers on a shared folder, Wine
// processes of any prefix) and is never stopped by programs that only read
// the list (a byte-range lock is mandatory on Windows, but only for the
// range it covers). The system drops it when its holder ends, so a killed
// setup never leaves the list locked.
//
// While the lock is held the list is read once into memory; the changes go
// to that copy (View) and reach the file in one in-place rewrite (Save,
// base::RewriteFile), so that a failure leaves the list as it was and no
// half-written section.
#pragma once

#include <memory>
#include <string>

#include "base/env.h"
#include "base/errors.h"

namespace postinstall {

// The locked byte.
constexpr uint64_t kProfileListLockOffset = 0x7FFFFFF0;
// How long a writer waits for the lock before it gives up, in milliseconds
// of pauses; each pause is 50-99 ms, drawn at random so that waiters do not
// retry in step.
constexpr int kProfileListWaitMs = 60000;

class EProfileListBusy : public base::EError {
 public:
  using EError::EError;
};

class LockedProfileList {
 public:
  // Opens the existing list `path` and takes its lock, waiting up to
  // `waitMs`. Throws EProfileListBusy when the lock stays taken, and
  // base::EInOutError when the list cannot be opened for writing or read.
  LockedProfileList(base::Env& env, const std::string& path, int waitMs = kProfileListWaitMs);
  ~LockedProfileList();
  LockedProfileList(const LockedProfileList&) = delete;
  LockedProfileList& operator=(const LockedProfileList&) = delete;

  // An Env in which the list is the copy read under the lock; every other
  // path goes to the real one. Reads and writes of the list through it
  // touch only the copy.
  base::Env& View();
  // Writes the copy into the list in one rewrite, when it changed. Throws
  // base::EInOutError when the rewrite fails (the list is then as it was).
  void Save();

 private:
  class CopyEnv;
  std::string path_;
  std::unique_ptr<base::SharedFile> file_;
  std::string original_;
  std::unique_ptr<CopyEnv> view_;
};

}  // namespace postinstall
