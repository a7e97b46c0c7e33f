// Helpers of the copy run's tests: packages built at test time, a view
// that records what the progress window would show, and a distribution
// laid out in a test folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/setup_state.h"
#include "base/testing/testing.h"
#include "engine/copy/copy_run.h"
#include "engine/package/tests/package_test_support.h"

namespace engine::testing_copy {

// DOS times (local time): "YYYY-MM-DD HH:MM:SS".
uint32_t Dos(const char* text);
// Packages are built by package::testing_package::BuildPackage.
using package::testing_package::BuildPackage;
using package::testing_package::Item;

// A view that records what the window would show. Its progress host hands
// each percent to the run, as the window's command handler does.
class RecordingView : public CopyView, private package::ExtractHost {
 public:
  TCopyRun* run = nullptr;
  std::string group, file, total;
  int filePercent = -1, totalPercent = -1;
  std::vector<int> totals;          // every value of the total bar
  std::vector<std::string> files;   // every text of the file label
  std::vector<std::string> wait;    // "show <text>", "suspend", "hide"
  int dispatches = 0;
  std::function<void()> onDispatch;

  void SetGroupName(const std::string& text) override { group = text; }
  void SetFileName(const std::string& text) override {
    file = text;
    files.push_back(text);
  }
  void SetTotalText(const std::string& text) override { total = text; }
  void SetFileProgress(int percent) override { filePercent = percent; }
  void SetTotalProgress(int percent) override {
    totalPercent = percent;
    totals.push_back(percent);
  }
  void DispatchMessages() override {
    ++dispatches;
    if (onDispatch) onDispatch();
  }
  package::ExtractHost& ProgressHost() override {
    quiet_ = false;
    return *this;
  }
  package::ExtractHost& QuietHost() override {
    quiet_ = true;
    return *this;
  }
  base::WaitView& Wait() override { return waitRecorder_; }

 private:
  bool SendProgress(int percent) override {
    if (!quiet_ && run) run->Progress(percent);
    return true;
  }
  bool AbortRequested() override { return false; }
  bool quiet_ = false;
  // Records the wait window's calls in `wait`.
  struct WaitRecorder : base::WaitView {
    std::vector<std::string>& calls;
    explicit WaitRecorder(std::vector<std::string>& c) : calls(c) {}
    void Show(const std::string& text) override { calls.push_back("show " + text); }
    void Hide() override { calls.push_back("hide"); }
    void Suspend() override { calls.push_back("suspend"); }
    void Resume() override { calls.push_back("resume"); }
  } waitRecorder_{wait};
};

// A distribution and the install folders in one test folder:
//   dist\_setup.dat, dist\Bases\..., work\ (the working folder),
//   common\ and user\ (the answers' folders).
class Layout {
 public:
  Layout();
  testing_support::TempDir dir;
  base::TSetupRun run;  // Prepared, full method, the folders above
  std::string Dist() const { return dir / "dist\\"; }
  std::string Common() const { return dir / "common\\"; }
  std::string User() const { return dir / "user\\"; }
  void WritePackage(const std::vector<Item>& members) const;
  // The file's bytes, or "<missing>".
  std::string Read(const std::string& path) const;
  // Every file under a folder, as "relative path" lines sorted.
  std::vector<std::string> Files(const std::string& folder) const;
};

}  // namespace engine::testing_copy
