#include "base/ui/app.h"

#include "base/errors.h"
#include "base/messages.h"
#include "base/strings.h"
#include "base/ui/form.h"
#include "base/ui/internal_win.h"
#include "base/wide_win.h"

namespace ui {
namespace {

std::string title;
bool terminated = false;
int exitCode = 0;
HWND appWindow = nullptr;
bool hiddenApplication = false;

// The application window: activating it (its task-bar entry) activates the
// form that was last active in front of it.
LRESULT CALLBACK AppWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE) {
        HWND last = ::GetLastActivePopup(hwnd);
        if (last && last != hwnd && ::IsWindowVisible(last) && ::IsWindowEnabled(last)) {
          ::SetActiveWindow(last);
          return 0;
        }
      }
      break;
    case WM_CLOSE:
      // The entry's Close asks the form in front, as its close box would.
      if (HWND last = ::GetLastActivePopup(hwnd); last && last != hwnd) {
        ::PostMessageW(last, WM_CLOSE, 0, 0);
      }
      return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

void CreateApplicationWindow() {
  if (appWindow) return;
  const wchar_t kClass[] = L"SetupApplication";
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = AppWindowProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hIcon = ::LoadIconW(wc.hInstance, L"MAINICON");
  if (!wc.hIcon) wc.hIcon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  wc.lpszClassName = kClass;
  ::RegisterClassExW(&wc);
  // No size, in the middle of the screen: only its task-bar entry shows.
  appWindow = ::CreateWindowExW(
      WS_EX_APPWINDOW, kClass, base::Wide(title).c_str(),
      WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
      ::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
      nullptr, wc.hInstance, nullptr);
}

}  // namespace

namespace internal {

void NoteQuit(int code) {
  terminated = true;
  exitCode = code;
}

}  // namespace internal

void InitApplication(const std::string& t) {
  title = t;
  internal::EnsureInitialized();
  CreateApplicationWindow();
}

HWND ApplicationWindow() { return appWindow; }

void SetHiddenApplication(bool hidden) { hiddenApplication = hidden; }
bool HiddenApplication() { return hiddenApplication; }

void ShowApplicationButton() {
  if (hiddenApplication) return;
  if (appWindow && !::IsWindowVisible(appWindow)) ::ShowWindow(appWindow, SW_SHOWNOACTIVATE);
}

base::MessageService& MessagesFor(HWND hwnd) {
  HWND root = hwnd ? ::GetAncestor(hwnd, GA_ROOT) : nullptr;
  if (auto* form = dynamic_cast<Form*>(Window::FromHandle(root))) return form->Messages();
  return internal::LayerMessages();
}

void DispatchOne(MSG& msg) {
  if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST && msg.hwnd) {
    HWND root = ::GetAncestor(msg.hwnd, GA_ROOT);
    if (auto* form = dynamic_cast<Form*>(Window::FromHandle(root))) {
      bool consumed = false;
      try {
        consumed = form->PreTranslateKey(msg);
      } catch (...) {
        HandleException(form->Messages());
        consumed = true;
      }
      if (consumed) return;
      // Enter and Esc not taken above go to the control as they are (a
      // form may still see the Esc character in its key preview); the
      // dialog manager would turn them into commands nobody listens to.
      bool enterOrEsc =
          (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) ||
          (msg.message == WM_CHAR && (msg.wParam == L'\r' || msg.wParam == 27));
      if (!enterOrEsc && ::IsDialogMessageW(root, &msg)) return;
    }
  }
  ::TranslateMessage(&msg);
  ::DispatchMessageW(&msg);
}

int Run() {
  MSG msg;
  for (;;) {
    BOOL r = ::GetMessageW(&msg, nullptr, 0, 0);
    if (r == 0) {
      internal::NoteQuit(static_cast<int>(msg.wParam));
      break;
    }
    if (r == -1) break;
    DispatchOne(msg);
  }
  return exitCode;
}

void ProcessMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Leave the request for the outer loop.
      internal::NoteQuit(static_cast<int>(msg.wParam));
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    DispatchOne(msg);
  }
}

void WaitAndProcessMessages(DWORD timeoutMs) {
  ::MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs, QS_ALLINPUT);
  ProcessMessages();
}

void Terminate(int code) {
  internal::NoteQuit(code);
  ::PostQuitMessage(code);
}

bool Terminated() { return terminated; }

void ResetTerminated() {
  terminated = false;
  exitCode = 0;
  // Drop a quit request still pending.
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

void HandleException(base::MessageService& messages) {
  static bool busy = false;
  if (busy) return;  // a failure inside the box itself: nothing more to show
  busy = true;
  try {
    try {
      throw;
    } catch (const base::EError& e) {
      base::ShowStop(messages, e.Message());
    } catch (const std::exception& e) {
      base::ShowStop(messages, base::Format("Внутренняя ошибка программы: %s.", {e.what()}));
    } catch (...) {
      base::ShowStop(messages, "Внутренняя ошибка программы.");
    }
  } catch (...) {
  }
  busy = false;
}

}  // namespace ui
