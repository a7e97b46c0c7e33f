// Starting other programs. The run starts the program it installed when
// the user asks for it in the final window; it neither waits for it nor
// reports a failure. The system's starter is in base/process_win.h;
// tests record the command lines.
#pragma once

#include <string>

namespace base {

class ProcessStarter {
 public:
  virtual ~ProcessStarter() = default;
  // Starts a command line (Windows-1251) as a new process: no separate
  // program name, so the command line is taken as it is, unquoted (its
  // first blank-separated word is the program); the window shown normally,
  // the current folder inherited. Does not wait. False when it could not
  // be started.
  virtual bool Start(const std::string& commandLine) = 0;
};

}  // namespace base
