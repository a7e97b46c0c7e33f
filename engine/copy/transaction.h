// The copy run as a transaction: until it has copied its last file, every
// change it makes to the disk can be undone, in the same process (a close
// confirmed, a fatal copy error, an exception) or by the next start of the
// installer (the process was killed, the power went).
//
// The journal is a text file in a fixed folder of the user's (the
// launcher's JournalFolder), one per run, locked by its run for as long as
// the run lives, so that a second start never touches a live run's
// transaction. It is written ahead of the changes: the run plans a batch
// of files (a record each: the file, whether it was there, the name its
// old content moves to) and writes the batch in one write, flushed to the
// disk, before the first of them changes. A file that is replaced is
// moved aside on its own volume to that name ("<file>.~kp" and eight
// random hex digits); a new file is written in place, and an undo removes
// it; folders that may be created are recorded, and an undo removes them
// when empty, as it does the folders the wizard created for the run.
//
// Undo goes through the records backwards: a kept old file goes back over
// the file's name; a file that was not there is removed; a folder is
// removed when empty. It needs no state but the journal and the disk, so a
// kill in the middle of an undo is undone again at the next start.
//
// A completed run writes its end mark, deletes the kept old files and the
// journal. Files kept by the override rules are never moved.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/env.h"
#include "base/run_log.h"
#include "engine/package/package_reader.h"

namespace engine {

// The folder of the journals under the user's local data folder; empty
// when the system names none (then there is no journal).
std::string JournalFolder(base::Env& env);

class CopyTransaction : public package::TargetKeeper {
 public:
  CopyTransaction(base::Env& env, base::RunLog& log);
  // An open transaction is rolled back.
  ~CopyTransaction() override;
  CopyTransaction(const CopyTransaction&) = delete;
  CopyTransaction& operator=(const CopyTransaction&) = delete;

  // Opens a new journal in `folder` (created as needed) and locks it;
  // `createdFolders`: the folders the wizard created for this run,
  // outermost first, removed (when empty) by an undo. False when the
  // journal cannot be made or written.
  bool Begin(const std::string& folder, const std::vector<std::string>& createdFolders);
  bool Open() const { return journal_ != nullptr; }

  // Plans a file that the run may write (a member's or a database file's
  // destination) or a folder it may create (a folder member, and every
  // missing folder above a file). Whether a file is there is read from
  // its folder's listing, read once. The records wait for Flush.
  void PlanFile(const std::string& path);
  void PlanFolder(const std::string& path);
  // Writes the waiting records in one write and flushes the journal to the
  // disk. False when that failed (nothing planned since may change).
  bool Flush();
  // True when `path` was not there when it was planned (a new file, which
  // may be written in place ahead of its turn).
  bool PlannedNew(const std::string& path) const;

  // Before `path` is written: when a file is there (`exists`), it moves
  // aside to its recorded name. False when it cannot: the file stays, and
  // nothing may be written (a read-only, hidden or system file is not
  // replaced, as the system refuses to write over one).
  bool BeforeWrite(const std::string& path, bool exists) override;
  // The write of `path` failed and what was written of it is gone: the
  // old file comes back.
  void WriteFailed(const std::string& path) override;
  // Moves a file aside that the run removes (an index companion of a
  // replaced table); false when it cannot.
  bool SetAside(const std::string& path);

  // The run completed: the end mark, then the kept old files and the
  // journal are deleted.
  void Commit();
  // The run did not complete: every change is undone, the journal deleted.
  void RollBack();

  // Counts, for tests and the log.
  int MovedAside() const { return movedAside_; }
  int Flushes() const { return flushes_; }

 private:
  // A record is kept small, as a package may hold 65,535 members: its path
  // lies in pathBlocks_, and the name its old file goes to is the path
  // with ".~kp" and the record's eight hex digits.
  struct Record {
    uint32_t pathBlock = 0, pathAt = 0, pathLength = 0;  // in pathBlocks_
    char kind = 0;        // 'N' new file, 'E' existing file, 'D' folder, 'F' the wizard's folder
    char keptHex[8] = {};  // N, E
    bool moved = false;   // the old file is at its kept name now
    bool began = false;   // BeforeWrite let the file be written
  };
  std::string PathOf(const Record& r) const {
    return pathBlocks_[r.pathBlock].substr(r.pathAt, r.pathLength);
  }
  std::string KeptOf(const Record& r) const;  // empty for D and F
  static void NewKeptName(Record& r);
  Record& Add(char kind, const std::string& path);
  // The next record of `path` not used yet (a file planned twice has two:
  // the members of one file), or a new one.
  Record* Use(const std::string& path, bool exists);
  bool Exists(const std::string& path);
  bool MoveAside(Record& r);

  base::Env& env_;
  base::RunLog& log_;
  std::string path_;  // the journal
  std::unique_ptr<base::SharedFile> journal_;
  uint64_t size_ = 0;   // bytes written to the journal
  std::string pending_;  // records not written yet
  std::vector<Record> records_;
  // Every record's path, one after another, in blocks that are never
  // moved (a package's worth of paths grows without being copied).
  static constexpr size_t kPathBlock = 256 * 1024;
  std::vector<std::string> pathBlocks_;
  // Per file (upper-cased path): its records not used yet, in order, and
  // the one used last.
  static constexpr uint32_t kNoRecord = 0xFFFFFFFFu;
  struct Slot {
    std::vector<uint32_t> unused;
    uint32_t lastUsed = kNoRecord;
  };
  std::unordered_map<std::string, Slot> slots_;
  // Folder listings (upper-cased folder -> upper-cased names; absent: the
  // folder does not exist) and folders planned.
  std::unordered_map<std::string, std::unique_ptr<std::unordered_set<std::string>>> listings_;
  std::unordered_set<std::string> folders_;
  int movedAside_ = 0;
  int flushes_ = 0;
};

// At start-up: every journal of `folder` that no live run holds is
// undone (or, with its end mark, finished) and deleted. `onFirst` is
// called before the first one (the wait window); `log` gets a line for
// each. Returns how many there were.
int RecoverUnfinishedRuns(base::Env& env, const std::string& folder, base::RunLog& log,
                          const std::function<void()>& onFirst);

}  // namespace engine
