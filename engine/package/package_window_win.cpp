#include "engine/package/package_window_win.h"

#include "base/app_messages.h"

namespace package {

bool SystemKeyDown(int virtual_key) { return (::GetAsyncKeyState(virtual_key) & 0x8000) != 0; }

// The same pump as every other nested loop of the program uses; it leaves
// WM_QUIT for the program's own loop.
void WindowExtractHost::DispatchMessages() { base::ProcessPendingMessages(); }

bool WindowExtractHost::SendProgress(int percent) {
  if (!window_) return true;
  const LRESULT answer = ::SendMessageW(window_, WM_COMMAND, command_id_, percent);
  return answer != 0xFFFF;
}

bool WindowExtractHost::AbortRequested() {
  return !window_ && command_id_ != 0 && command_id_ < 256 && key_down_(static_cast<int>(command_id_));
}

int32_t ExtractMember(PackageReader& reader, const std::string& path, const std::string& destination,
                      const std::string& spec, const NotifyCallback& notify,
                      const BeforeExtractCallback& before, HWND window, UINT command_id) {
  WindowExtractHost host(window, command_id, SystemKeyDown);
  return reader.ExtractMember(path, destination, spec, notify, before, &host);
}

}  // namespace package
