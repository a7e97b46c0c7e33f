/*
 * Starts a command line as a new process through CreateProcessW after widening its Windows-1251
 * text.
 */
#include "base/process_win.h"

#include "base/wide_win.h"
#include "base/winapi_win.h"

namespace base {

bool SystemProcessStarter::Start(const std::string& commandLine) {
  std::wstring command = Wide(commandLine);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  // The Unicode CreateProcessW may write into its command-line buffer, so the writable data of a
  // local wide string is passed.
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE,
                        nullptr, nullptr, &startup, &process)) {
    return false;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

}  // namespace base
