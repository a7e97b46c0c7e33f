/*
 * Formats log timestamps and writes the install log. FileRunLog opens the file through Env and
 * takes its current size as the write offset. Each line is stamped, turned to UTF-8 and written at
 * that offset. LoggedMessages logs each box before passing it on and logs its answer after.
 */
#include "base/run_log.h"

#include <cmath>
#include <cstdio>

#include "base/text.h"

namespace base {

std::string FormatLogTime(double t) {
  // Whole milliseconds, rounded, so that 23:59:59.9996 is not shown as
  // 23:59:59.999 of a day that has ended.
  const int64_t ms = static_cast<int64_t>(std::llround(t * 86400000.0));
  // Second of the day. For example, t = 25569.5 gives ms = 25569 * 86400000 + 43200000, so the day
  // count is 0 (1970-01-01) and second = 43200, printed as 12:00:00.000.
  const int64_t second = ms % 86400000 / 1000;
  int year;
  unsigned month, day;
  CivilFromDays(ms / 86400000 - 25569, &year, &month, &day);  // days since 1970-01-01
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", int(year), int(month), int(day),
                int(second / 3600), int(second / 60 % 60), int(second % 60), int(ms % 1000));
  return buf;
}

FileRunLog::FileRunLog(Env& env, const std::string& path) : env_(env) {
  file_ = env_.OpenShared(path, true);
  // When the size cannot be read, the file is dropped, so Line does nothing. Otherwise new lines
  // go after what the file already holds.
  if (file_ && !file_->Size(&end_)) file_.reset();
}

FileRunLog::~FileRunLog() = default;

void FileRunLog::Line(const std::string& text) {
  if (!file_) return;
  std::string line = FormatLogTime(env_.NowLocal()) + " ";
  // Carriage returns and line feeds become blanks, so each event stays on one log line.
  for (char c : text) line += (c == '\r' || c == '\n') ? ' ' : c;
  line = AnsiToUtf8(line) + "\r\n";
  // The offset moves only after a successful write, so a failed line is lost and the next one is
  // written at the same place.
  if (file_->WriteAt(end_, line.data(), line.size())) end_ += line.size();
}

MsgResult LoggedMessages::Show(const std::string& text, const std::string& caption, MsgIcon icon,
                               MsgButtons buttons) {
  log_.Line("box " + caption + ": " + text);
  const MsgResult answer = inner_.Show(text, caption, icon, buttons);
  // Indexed by the enum's value, so this order must match the order of MsgResult's enumerators
  // kOk, kCancel, kYes, kNo.
  static const char* const kAnswers[] = {"OK", "Cancel", "Yes", "No"};
  log_.Line(std::string("answer ") + kAnswers[static_cast<int>(answer)]);
  return answer;
}

}  // namespace base
