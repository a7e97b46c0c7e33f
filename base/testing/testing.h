// Test helpers shared by every test executable.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/messages.h"
#include "base/process.h"
#include "base/run_log.h"

namespace testing_support {

// A fresh folder under the system's temporary folder, deleted with
// everything in it when the object goes. Path() ends in a backslash.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // Path() + relative (a "\"-separated relative path).
  std::string operator/(const std::string& relative) const { return path_ + relative; }

  // Writes a file (creating missing folders) with these bytes.
  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;

 private:
  std::string path_;
};

// A file written into a string (the string must outlive the file).
class StringFile : public base::WritableFile {
 public:
  explicit StringFile(std::string* out) : out_(out) {}
  bool Write(const void* data, size_t n) override {
    out_->append(static_cast<const char*>(data), n);
    return true;
  }
  bool Close() override { return true; }

 private:
  std::string* out_;
};

// A MessageService that records every box and answers from a script.
class ScriptedMessages : public base::MessageService {
 public:
  struct Box {
    std::string text, caption;
    base::MsgIcon icon;
    base::MsgButtons buttons;
  };

  // Answers for the next boxes, in order; when the script is empty an OK box
  // answers kOk and a yes/no box kNo.
  void Answer(base::MsgResult r) { answers_.push_back(r); }

  base::MsgResult Show(const std::string& text, const std::string& caption, base::MsgIcon icon,
                       base::MsgButtons buttons) override;

  // Runs while each box is up (after it is recorded), as a person would
  // act on the screen before answering.
  std::function<void(const Box&)> onShow;

  const std::vector<Box>& Boxes() const { return boxes_; }
  // The texts of the boxes shown, in order.
  std::vector<std::string> Texts() const;

 private:
  std::vector<Box> boxes_;
  std::deque<base::MsgResult> answers_;
};

// A RunLog that keeps its lines (the text as given, no time).
class RecordingLog : public base::RunLog {
 public:
  std::vector<std::string> lines;
  void Line(const std::string& text) override { lines.push_back(text); }
};

// A ProcessStarter that records the command lines it is asked to start
// and starts nothing.
class RecordingStarter : public base::ProcessStarter {
 public:
  bool Start(const std::string& commandLine) override {
    started.push_back(commandLine);
    return true;
  }
  std::vector<std::string> started;
};

// Where the shared fixtures and the source tree are (compiled in).
std::string SourceDir();  // Windows-1251 path of the repository, "\"-terminated
// A path of the build machine ("/...", as the build compiles them in) the
// way the tests see it: with "\" separators, on drive Z: under Wine.
std::string HostPath(const std::string& posixPath);

}  // namespace testing_support
