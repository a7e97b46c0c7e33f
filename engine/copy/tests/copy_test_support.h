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

namespace engine::testing_copy {

// DOS times (local time): "YYYY-MM-DD HH:MM:SS".
uint32_t Dos(const char* text);
// 2020-01-02 03:04:06, the time of members that name none.
inline constexpr uint32_t kMemberTime =
    (uint32_t((2020 - 1980) << 9 | 1 << 5 | 2) << 16) | (3 << 11 | 4 << 5 | 6 / 2);

// One member: a Windows-1251 name with "\" (stored in code page 866); a
// name ending in "\" is a folder.
struct Member {
  std::string name;
  std::string data;
  uint32_t time = kMemberTime;
  uint32_t attributes = 0x20;
};
// The bytes of a package of these members (deflated).
std::string BuildPackage(const std::vector<Member>& members);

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
  void WritePackage(const std::vector<Member>& members) const;
  // The file's bytes, or "<missing>".
  std::string Read(const std::string& path) const;
  // Every file under a folder, as "relative path" lines sorted.
  std::vector<std::string> Files(const std::string& folder) const;
};

}  // namespace engine::testing_copy
