// The Win32 side of the package reader: progress as WM_COMMAND to a window,
// the thread's message pumping, and the held abort key. The decoding itself
// stays in the platform-free reader.
#pragma once

#include "base/winapi_win.h"
#include "engine/package/package_reader.h"

namespace package {

// Whether the key with this virtual-key code is held down.
using KeyDownQuery = bool (*)(int virtualKey);
// The system's answer: GetAsyncKeyState.
bool SystemKeyDown(int virtualKey);

// With a window: each progress value goes to it as WM_COMMAND (wParam the
// command id, lParam the percent), and an answer of 0xFFFF stops the
// extraction. Without a window but with a command id below 256, holding
// down the key whose virtual-key code is the command id stops it (asked of
// keyDown). Either way the thread's pending messages are dispatched at
// every refill and before each member.
class WindowExtractHost : public ExtractHost {
 public:
  WindowExtractHost(HWND window, UINT commandId, KeyDownQuery keyDown)
      : window_(window), commandId_(commandId), keyDown_(keyDown) {}
  void DispatchMessages() override;
  bool SendProgress(int percent) override;
  bool AbortRequested() override;

 private:
  HWND window_;
  UINT commandId_;
  KeyDownQuery keyDown_;
};

}  // namespace package
