// The copy run: what the progress window does between the wizard's Finish
// and the post-install run. Preparation lists the package's members, sorts
// them into the common section ("Common\" -> CommonPath) and the user
// section ("User\" -> UserPath), drops the section not being installed and
// unpacks the folder descriptors "_setup.dir" into the working folder. The
// run then extracts each member into its section's folder (an existing file
// is replaced only as the descriptors allow), copies the quarterly
// databases when they are to be installed, and shows its progress per file
// and in total through a CopyView.
//
// Platform-free: files through base::Env, the package through one
// package::PackageReader made for the run, the window through CopyView
// (engine/ui/progress_form.h implements it with the progress window). Runs
// on the window thread; the reader and the database copy dispatch pending
// messages as they go, so a close request of the main window can arrive
// (it sets CloseConfirmed, and the run stops after the current member).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/env.h"
#include "base/errors.h"
#include "base/run_log.h"
#include "base/setup_state.h"
#include "base/wait_view.h"
#include "engine/copy/descriptors.h"
#include "engine/copy/transaction.h"
#include "engine/package/package_reader.h"

namespace engine {

class MemberPrefetch;

// The command id of the reader's progress messages to the progress window
// (WM_COMMAND, lParam the member's percent).
inline constexpr unsigned kProgressCommand = 0x1400;

// Appended to every message that ends the installer.
inline constexpr char kFatalSuffix[] = " Продолжение работы невозможно.";

// A failure that ends the installer: Message() is the text of its error
// box, the suffix above included.
class ECopyFatal : public base::EError {
 public:
  explicit ECopyFatal(const std::string& message) : EError(message + kFatalSuffix) {}
};

// The progress window as the run sees it.
class CopyView {
 public:
  virtual ~CopyView() = default;
  // The labels; each is repainted at once.
  virtual void SetGroupName(const std::string& text) = 0;  // CurrentGroupNameLabel
  virtual void SetFileName(const std::string& text) = 0;   // CurrentFileNameLabel
  virtual void SetTotalText(const std::string& text) = 0;  // TotalProgressLabel
  // The bars, 0..100.
  virtual void SetFileProgress(int percent) = 0;
  virtual void SetTotalProgress(int percent) = 0;
  // Dispatches the thread's pending window messages.
  virtual void DispatchMessages() = 0;
  // The window side of a member's extraction: its progress goes to the
  // window as kProgressCommand (which calls TCopyRun::Progress), and
  // messages are dispatched.
  virtual package::ExtractHost& ProgressHost() = 0;
  // The same without a window: messages are dispatched, nothing else.
  virtual package::ExtractHost& QuietHost() = 0;
  // The shared wait window.
  virtual base::WaitView& Wait() = 0;
};

// Where the time of a run goes, for the benchmark: each figure is the
// wall time spent in that part, in the Env's clock ticks (100 ns).
struct CopyTimes {
  int64_t check = 0;     // the package's structure check (preparation)
  int64_t extract = 0;   // inside the reader (decoding, writing, its dispatching included)
  int64_t settle = 0;    // after a member: the bytes done, the total bar
  int64_t labels = 0;    // label texts and their repainting
  int64_t bases = 0;     // the quarterly databases
  int64_t journal = 0;   // the transaction: planning, the journal, moving aside, commit or undo
};

// Adds the wall time of a scope to a figure (when timing is on: a null
// figure times nothing).
class Timed {
 public:
  Timed(base::Env& env, int64_t* figure) : env_(env), figure_(figure) {
    if (figure_) start_ = env_.NowUtc();
  }
  ~Timed() {
    if (figure_) *figure_ += env_.NowUtc() - start_;
  }

 private:
  base::Env& env_;
  int64_t* figure_;
  int64_t start_ = 0;
};

class TCopyRun {
 public:
  // `reader` is the run's own, made with `env`; `log` gets the package
  // check's result and a line per member ("written", "replaced", "kept",
  // "folder") and per database file ("copied"), with its destination. All
  // references must outlive the object.
  TCopyRun(base::TSetupRun& run, base::Env& env, package::PackageReader& reader, CopyView& view,
           base::RunLog& log);

  // The preparation. Throws ECopyFatal on the first failure, with the
  // wait window suspended when it was up. A package whose structure fails
  // the reader's check (CheckStructure) is refused as a damaged one, right
  // after it is listed, before any file is written. With a journal folder
  // (a transaction), a failure removes the folders the wizard created for
  // the run again, when empty.
  void Prepare();

  // The run. True when it finished (Finished() is set; the window closes
  // and the post-install run follows); false when CloseConfirmed stopped
  // it after a member. Throws ECopyFatal when a member cannot be
  // extracted, and base::EInOutError when a database file cannot be read
  // or written. With a journal folder the run is a transaction
  // (transaction.h): whichever way it does not finish, every change it
  // made is undone before it returns or throws, and the folders the
  // wizard created for it are removed when empty.
  bool Run();

  // The progress command: the current member's percent (lParam).
  void Progress(int64_t percent);

  bool Finished() const { return finished_; }

  // State, for the window and tests.
  const package::TFileList& Members() const { return members_; }
  const package::TFileList& Descriptors() const { return descriptors_; }
  int64_t BytesTotal() const { return bytesTotal_; }
  int64_t BytesDone() const { return bytesDone_; }
  int Total() const { return total_; }
  int Done() const { return done_; }

  // Timing of the parts (for the benchmark); null: none.
  void SetTimes(CopyTimes* times) { times_ = times; }
  // Members are decoded ahead on a second thread (engine/copy/prefetch.h):
  // the Env must then be safe to use from two threads. Off by default.
  void SetPrefetch(bool on) { prefetch_ = on; }
  // Where the transaction's journal goes (JournalFolder); empty, the
  // default: the run keeps no journal and undoes nothing.
  void SetJournalFolder(std::string folder) { journalFolder_ = std::move(folder); }

 private:
  // The quarterly databases are copied: a full or common installation
  // whose distribution has them and keeps them off the CD.
  bool BasesToCopy();
  void PrepareSteps();
  void RemoveWizardFolders();
  // The members and the databases; false when CloseConfirmed stopped it.
  bool CopyAll(bool bases, const std::string& basesSource);
  // A member's destination.
  std::string TargetOf(const package::TFileInfo& m) const;
  // Records the next members (and tells the prefetch which may be decoded
  // ahead); throws ECopyFatal when the journal cannot be written.
  void PlanMembers(MemberPrefetch* prefetch);
  void EndTransaction(bool completed);
  std::string SectionFolder(const package::TFileInfo& m) const;
  void Notify(int32_t code, package::ZipEntryInfo& entry);
  bool BeforeExtract(package::ZipEntryInfo& entry);
  void RemoveCompanions(const std::string& destination);
  void CopyDatabaseFile(const std::string& source, const std::string& destination);
  void ShowDone();
  int TotalPercent(int64_t done) const;
  int64_t Now();

  base::TSetupRun& run_;
  base::Env& env_;
  package::PackageReader& reader_;
  CopyView& view_;
  base::RunLog& log_;
  TFolderDescriptors descriptorsFiles_;

  package::TFileList members_;
  package::TFileList descriptors_;
  package::TFileInfo* currentFile_ = nullptr;
  bool replacing_ = false;  // the current member replaces a file
  std::unordered_set<std::string> written_;  // destinations written, upper-cased
  bool finished_ = false;
  std::vector<base::DirEntry> bases_;  // files of the distribution's "Bases\"
  int64_t bytesTotal_ = 0;
  int64_t bytesDone_ = 0;
  int total_ = 0;
  int done_ = 0;
  CopyTimes* times_ = nullptr;
  bool prefetch_ = false;
  std::string journalFolder_;
  std::unique_ptr<CopyTransaction> transaction_;
  int planned_ = 0;  // members recorded in the journal
};

}  // namespace engine
