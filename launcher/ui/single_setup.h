// One setup at a time on a computer: a named mutex in the global namespace
// (every session of the computer), held by the running setup until its
// process ends. A second setup started meanwhile says so and ends instead
// of racing the first over the same folders and settings.
#pragma once

#include <string>

#include "base/winapi_win.h"

namespace launcher {

// The mutex's name.
extern const wchar_t kSingleSetupMutex[];
// "Программа установки уже запущена ...": the second setup's message.
extern const char kSetupAlreadyRunning[];

class SingleSetup {
 public:
  SingleSetup() = default;
  ~SingleSetup();
  SingleSetup(const SingleSetup&) = delete;
  SingleSetup& operator=(const SingleSetup&) = delete;

  // True when this process is now the one setup of the computer; false when
  // another holds it (or the system refuses the mutex to this user because
  // another user's setup made it).
  bool Acquire();

 private:
  HANDLE mutex_ = nullptr;
};

}  // namespace launcher
