#include "launcher/ui/copy_step.h"

#include "base/messages.h"

namespace launcher {

void CopyRunStep::Run(base::TSetupRun& run, RunHost& host) {
  form_ = std::make_unique<engine::TProgressForm>(run, platform_.env, platform_.messages,
                                                  platform_.log, host.Handle());
  // Members are decoded ahead on a second thread: the system's files are
  // safe to use from two.
  form_->Copy().SetPrefetch(true);
  // A transaction: a run that does not complete leaves the folders as they
  // were.
  form_->Copy().SetJournalFolder(engine::JournalFolder(platform_.env));
  bool finished = false;
  try {
    form_->Prepare();
    form_->ShowForm();
    finished = form_->Run();
  } catch (const engine::ECopyFatal& e) {
    Fatal(host, e.Message());
    return;
  } catch (const base::EError& e) {
    // A database file that cannot be copied: a copy failure like any
    // other, shown in the stop box the top-level error handler shows; then
    // the run ends as a failed one.
    base::ShowStop(platform_.messages, e.Message());
    form_.reset();
    host.EndFatal();
    return;
  }
  if (!finished) {
    // The setup was abandoned during the run.
    host.RequestClose();
    return;
  }
  form_->Close();
  form_.reset();
  host.CopyFinished();
}

void CopyRunStep::Fatal(RunHost& host, const std::string& text) {
  base::ShowError(platform_.messages, text);
  form_.reset();
  host.EndFatal();
}

}  // namespace launcher
