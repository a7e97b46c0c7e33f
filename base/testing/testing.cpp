/*
 * Provides the shared test helpers: a temporary folder that deletes itself, a message service that
 * records each box and answers from a queue, and conversion of compiled-in build paths to the form
 * the tests see. TempDir reads and writes files by paths relative to its folder. ScriptedMessages
 * records a box first, then runs the onShow hook, then answers.
 */
#include "base/testing/testing.h"

#include <atomic>
#include <stdexcept>

#include "base/strings.h"

namespace testing_support {

TempDir::TempDir() {
  base::Env& env = base::Env::Default();
  // Shared by every TempDir in the process, so two folders made within the same clock reading
  // still get different names.
  static std::atomic<int> counter{0};
  std::string root = env.TempPath();
  // Tries up to 1000 names; a refused CreateDir (for example, a name already taken) moves on to
  // the next counter value, and after that the constructor throws.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string candidate = root + "setup-test-" + base::IntToStr(env.NowUtc() % 1000000007) +
                            "-" + base::IntToStr(counter++);
    if (env.CreateDir(candidate)) {
      // The trailing backslash lets operator/, Write and Read append a relative path directly.
      path_ = candidate + "\\";
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

// Removes the folder and everything in it; if the constructor threw, there is no object and
// nothing to delete.
TempDir::~TempDir() { base::DeleteFolderTree(base::Env::Default(), path_); }

void TempDir::Write(const std::string& relative, const std::string& bytes) const {
  base::Env& env = base::Env::Default();
  std::string full = path_ + relative;
  // Creates the parent folders first, so "a\\b\\c.txt" works in a fresh folder; a failure here is
  // not checked and shows up as the write failing.
  base::ForceDirectories(env, base::ExtractFilePath(full));
  if (!base::WriteStringToFile(env, full, bytes)) throw std::runtime_error("cannot write " + full);
}

std::string TempDir::Read(const std::string& relative) const {
  std::string data;
  if (!base::ReadFileToString(base::Env::Default(), path_ + relative, &data)) {
    throw std::runtime_error("cannot read " + path_ + relative);
  }
  return data;
}

base::MsgResult ScriptedMessages::Show(const std::string& text, const std::string& caption,
                                       base::MsgIcon icon, base::MsgButtons buttons) {
  // The box is recorded before the hook runs, so onShow sees its own box as Boxes().back().
  boxes_.push_back({text, caption, icon, buttons});
  if (onShow) onShow(boxes_.back());
  if (!answers_.empty()) {
    base::MsgResult r = answers_.front();
    answers_.pop_front();
    return r;
  }
  // With no scripted answer left, a yes/no box answers kNo and every other button set answers kOk.
  return buttons == base::MsgButtons::kYesNo ? base::MsgResult::kNo : base::MsgResult::kOk;
}

std::vector<std::string> ScriptedMessages::Texts() const {
  std::vector<std::string> out;
  for (const Box& b : boxes_) out.push_back(b.text);
  return out;
}

std::string HostPath(const std::string& posixPath) {
#ifdef _WIN32
  // The tests run under Wine, which shows the Linux root as drive Z:.
  std::string p = "Z:" + posixPath;
#else
  std::string p = posixPath;
#endif
  // Separators are swapped after the drive is added, e.g. "/src/x" becomes "Z:\\src\\x" under
  // Windows.
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  return p;
}

// SETUP_SOURCE_DIR is fixed at compile time; the result always ends in a backslash.
std::string SourceDir() { return base::IncludeTrailingBackslash(HostPath(SETUP_SOURCE_DIR)); }

}  // namespace testing_support
