// TProgressForm: the copy run's window. Its preparation lists and sorts the
// package (see engine/copy/copy_run.h); the run then shows the section being
// installed, the current file with its progress, and the count and share of
// everything done. It refuses to close until the run has finished.
#pragma once

#include <memory>
#include <string>

#include "base/env.h"
#include "base/messages.h"
#include "base/setup_state.h"
#include "base/ui/ui.h"
#include "components/ui/group_box.h"
#include "components/ui/progress_bar.h"
#include "components/ui/wait_form.h"
#include "engine/copy/copy_run.h"
#include "engine/package/package_reader.h"
#include "engine/package/package_window_win.h"

namespace engine {

class TProgressForm : public ui::Form, public CopyView {
 public:
  // Creates the window, hidden, owned by `owner` (the main window). The
  // run's package is read with a reader of the form's own, made with `env`;
  // `messages` shows failures escaping the window's handlers; `log` gets
  // the run's lines (TCopyRun).
  TProgressForm(base::TSetupRun& run, base::Env& env, base::MessageService& messages,
                base::RunLog& log, HWND owner);
  ~TProgressForm() override;

  // The preparation; throws ECopyFatal.
  void Prepare();
  // The run (see TCopyRun::Run).
  bool Run();
  bool Finished() const { return copy_.Finished(); }
  TCopyRun& Copy() { return copy_; }

  // Where the window's own time goes, for the benchmark (null: not
  // measured): repainting the labels and bars, dispatching messages, the
  // progress command.
  struct Times {
    int64_t paint = 0, dispatch = 0, progress = 0;
  };
  void SetTimes(Times* times) { times_ = times; }

  // Members.
  std::unique_ptr<components::TTevraGroupBox> GroupBox;
  std::unique_ptr<ui::Label> Label2;
  std::unique_ptr<ui::Label> CurrentGroupNameLabel;
  std::unique_ptr<ui::Label> Label1;
  std::unique_ptr<ui::Label> CurrentFileNameLabel;
  std::unique_ptr<components::TSmoothProgressBar> CurrentFileProgressBar;
  std::unique_ptr<ui::Label> TotalProgressLabel;
  std::unique_ptr<components::TSmoothProgressBar> TotalProgressBar;

  // The labels and bars take what the run asks for at once, but the
  // screen follows at most this often (by a timer; the end of the
  // preparation and of the run repaint at once): painting each of
  // thousands of small members would cost more than copying them.
  static constexpr DWORD kRepaintMs = 100;
  // The reader asks for message dispatching at every 4 KB it reads; the
  // window dispatches at most this often.
  static constexpr DWORD kDispatchMs = 20;

  // CopyView.
  void SetGroupName(const std::string& text) override;
  void SetFileName(const std::string& text) override;
  void SetTotalText(const std::string& text) override;
  void SetFileProgress(int percent) override;
  void SetTotalProgress(int percent) override;
  void DispatchMessages() override;
  package::ExtractHost& ProgressHost() override { return progressHost_; }
  package::ExtractHost& QuietHost() override { return quietHost_; }
  base::WaitView& Wait() override { return wait_; }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  bool CloseQuery() override { return copy_.Finished(); }

 private:
  // The window side of the reader, with the dispatching timed when asked.
  class Host : public package::ExtractHost {
   public:
    Host(TProgressForm& form, bool toWindow) : form_(form), toWindow_(toWindow) {}
    void DispatchMessages() override;
    bool SendProgress(int percent) override { return Window().SendProgress(percent); }
    bool AbortRequested() override { return Window().AbortRequested(); }

   private:
    // With the window: progress as kProgressCommand; without: none.
    package::WindowExtractHost Window() const;
    TProgressForm& form_;
    bool toWindow_;
  };
  // What the labels and bars show.
  struct Look {
    std::string group, file, total;
    int filePercent = 0, totalPercent = 0;
  };
  // Asked for a new look: the screen follows within kRepaintMs.
  void Changed();
  // Puts the look on the screen now.
  void Repaint();
  // Dispatches pending messages when kDispatchMs have passed.
  void Dispatch();

  base::Env& env_;
  components::WaitWindow wait_;
  package::PackageReader reader_;
  TCopyRun copy_;
  Host progressHost_;
  Host quietHost_;
  Look wanted_, shown_;
  bool changed_ = false;
  bool timerSet_ = false;
  DWORD lastDispatch_ = 0;
  bool dispatched_ = false;
  Times* times_ = nullptr;
};

}  // namespace engine
