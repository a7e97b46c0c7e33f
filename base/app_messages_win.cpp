// The application window is a hidden message-only window of the thread that
// first asks for it. Messages posted to it arrive through that thread's
// message loop, whichever loop is running (the program's own, a modal
// dialog's or ProcessPendingMessages), and its window procedure hands them
// to the registered handlers.
#include "base/app_messages.h"
#include "base/winapi_win.h"

namespace base {
namespace {

LRESULT CALLBACK AppWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg >= WM_USER) {
    AppMessage m;
    m.window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd));
    m.message = msg;
    m.wparam = static_cast<uintptr_t>(wparam);
    m.lparam = static_cast<intptr_t>(lparam);
    if (DispatchAppMessage(m)) return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

uint32_t AppWindowHandle() {
  static HWND window = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = AppWindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TevraAppMessageWindow";
    ::RegisterClassExW(&wc);
    return ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             wc.hInstance, nullptr);
  }();
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
}

bool PostToAppWindow(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
  return window != 0 && ::PostMessageW(hwnd, message, static_cast<WPARAM>(wparam),
                                       static_cast<LPARAM>(lparam)) != 0;
}

void ProcessPendingMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Leave the quit request for the program's own loop.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

}  // namespace base
