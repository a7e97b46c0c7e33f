#include "engine/package/package_window_win.h"

#include "base/app_messages.h"

namespace package {

bool SystemKeyDown(int virtualKey) { return (::GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

// The same pump as every other nested loop of the program uses; it leaves
// WM_QUIT for the program's own loop.
void WindowExtractHost::DispatchMessages() { base::ProcessPendingMessages(); }

bool WindowExtractHost::SendProgress(int percent) {
  if (!window_) return true;
  const LRESULT answer = ::SendMessageW(window_, WM_COMMAND, commandId_, percent);
  return answer != 0xFFFF;
}

bool WindowExtractHost::AbortRequested() {
  return !window_ && commandId_ != 0 && commandId_ < 256 && keyDown_(static_cast<int>(commandId_));
}

}  // namespace package
