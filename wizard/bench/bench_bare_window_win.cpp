// The reference of the wizard start benchmark (wizard/bench/bench-start):
// a bare Win32 program that shows one window and, once it is painted,
// writes "on screen" to the file named on its command line and ends.
// The same rule as the wizard's log line: a timer set at the first paint
// comes through once nothing is left to paint.
#include <windows.h>

#include <cstdio>

namespace {

const wchar_t* g_out = nullptr;

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      ::BeginPaint(hwnd, &ps);
      ::EndPaint(hwnd, &ps);
      ::SetTimer(hwnd, 1, 0, nullptr);
      return 0;
    }
    case WM_TIMER:
      ::KillTimer(hwnd, 1);
      if (FILE* f = _wfopen(g_out, L"w")) {
        std::fputs("on screen\n", f);
        std::fclose(f);
      }
      ::DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  g_out = argv[1];
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"BareWindow";
  ::RegisterClassW(&wc);
  HWND w = ::CreateWindowW(L"BareWindow", L"Bare window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           577, 380, nullptr, nullptr, wc.hInstance, nullptr);
  ::ShowWindow(w, SW_SHOW);
  MSG m;
  while (::GetMessageW(&m, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
  return 0;
}
