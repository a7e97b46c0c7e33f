// The install log: what an unattended run leaves for the administrator
// who started it. The run writes one line per event (the command line,
// the description's values, the wizard's pages and refusals, the answers,
// each member written, replaced or kept, the post-install steps, every
// message box with its answer, the exit code) through the RunLog it is
// handed; without "/log=" that is a NullRunLog and nothing is written.
#pragma once

#include <memory>
#include <string>

#include "base/env.h"
#include "base/messages.h"

namespace base {

class RunLog {
 public:
  virtual ~RunLog() = default;
  // One event, Windows-1251 text; line breaks in it become blanks.
  virtual void Line(const std::string& text) = 0;
};

// Writes nothing: the run without "/log=".
class NullRunLog : public RunLog {
 public:
  void Line(const std::string&) override {}
};

// Appends "YYYY-MM-DD HH:MM:SS.mmm text" lines (local time, UTF-8, CR LF) to a
// file, each written to the system as it comes, so that a run killed at
// any point leaves every line before it readable. The file is opened
// through the Env for appending (created when missing, shared with
// readers and writers). A file that cannot be opened makes a log that
// writes nothing: a box would stop an unattended run, and the log is no
// part of the installation; a line that cannot be written is dropped.
class FileRunLog : public RunLog {
 public:
  FileRunLog(Env& env, const std::string& path);
  ~FileRunLog() override;
  bool Opened() const { return file_ != nullptr; }
  void Line(const std::string& text) override;

 private:
  Env& env_;
  std::unique_ptr<SharedFile> file_;
  uint64_t end_ = 0;
};

// A MessageService that logs every box ("box <caption>: <text>") and its
// answer ("answer <OK|Cancel|Yes|No>") around the service it wraps.
class LoggedMessages : public MessageService {
 public:
  LoggedMessages(MessageService& inner, RunLog& log) : inner_(inner), log_(log) {}
  MsgResult Show(const std::string& text, const std::string& caption, MsgIcon icon,
                 MsgButtons buttons) override;

 private:
  MessageService& inner_;
  RunLog& log_;
};

// "YYYY-MM-DD HH:MM:SS.mmm" of a local TDateTime (days since 1899-12-30).
std::string FormatLogTime(double localDateTime);

}  // namespace base
