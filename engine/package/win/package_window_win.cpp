#include "engine/package/win/package_window_win.h"

namespace package {

void WindowExtractHost::DispatchMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Left for the program's own message loop.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

bool WindowExtractHost::SendProgress(int percent) {
  if (!window_) return true;
  const LRESULT answer = ::SendMessageW(window_, WM_COMMAND, command_id_, percent);
  return answer != 0xFFFF;
}

bool WindowExtractHost::AbortRequested() {
  return !window_ && command_id_ != 0 && command_id_ < 256 &&
         (::GetAsyncKeyState(static_cast<int>(command_id_)) & 0x8000) != 0;
}

int32_t ExtractMember(const std::string& path, const std::string& destination,
                      const std::string& spec, const NotifyCallback& notify,
                      const BeforeExtractCallback& before, HWND window, UINT command_id) {
  WindowExtractHost host(window, command_id);
  return PackageReader::Default().ExtractMember(path, destination, spec, notify, before, &host);
}

}  // namespace package
