// Helpers for tests of windows (Windows only; the tests run under Wine and
// Xvfb). Every wait pumps messages through the window layer's own dispatch,
// so key preview and dialog keys behave as in the program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/winapi_win.h"

namespace testing_support {

// Dispatches the messages waiting now; with ms > 0 goes on for that long.
void PumpMessages(int ms = 0);
// Pumps until `done` holds or the time is up; returns done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// A visible top-level window of this process with exactly this caption
// (Windows-1251), or null.
HWND FindTopWindow(const std::string& caption);
// Same, in the given process (for programs started by a test; name the
// process: other tests may show windows of the same caption meanwhile).
HWND FindTopWindowOf(DWORD processId, const std::string& caption);
// A visible top-level window of the process, of the window class when one
// is given ("#32770": a dialog box of the system's), or null.
HWND FindVisibleWindowOf(DWORD processId, const wchar_t* className = nullptr);
// A descendant of `parent` whose text is exactly `text` ("&" included),
// optionally of one window class ("Button", "Static" ...), or null.
HWND FindChild(HWND parent, const std::string& text, const wchar_t* className = nullptr);
// The texts of every descendant of `parent` of that class, in z order.
std::vector<std::string> ChildTexts(HWND parent, const wchar_t* className);
std::string WindowText(HWND hwnd);

// Presses a button as a click does (BM_CLICK, sent).
void ClickButton(HWND button);
// Presses the button with this text in the top-level window with this
// caption (this process); false when either is missing.
bool ClickButton(const std::string& windowCaption, const std::string& buttonText);

// Posts a key press (WM_KEYDOWN, WM_KEYUP) to `target` (null: the focused
// window); pump to deliver it. No modifiers (see TypeKey). Name the target:
// another program on the same display (tests run in parallel) may hold the
// foreground, and the focus with it.
void PostKey(HWND target, WORD vk);
// Real keyboard input through the system (SendInput), with Shift bits
// (ui::kShiftCtrl ...) held around the key. Goes to the focused window of
// the foreground window.
void TypeKey(WORD vk, unsigned shift = 0);

// Runs `action` once on the first visible top-level window of this
// process with this caption, as soon as it appears: checked by a timer
// while any message loop runs (ShowModal included). Stops at destruction.
class OnWindow {
 public:
  OnWindow(std::string caption, std::function<void(HWND)> action);
  ~OnWindow();
  OnWindow(const OnWindow&) = delete;
  OnWindow& operator=(const OnWindow&) = delete;
  bool Done() const { return done_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);
  std::string caption_;
  std::function<void(HWND)> action_;
  UINT_PTR timer_ = 0;
  bool done_ = false;
  bool running_ = false;
};

// A picture of a window's client area as it is on the screen now.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows from the top
  // The colour at (x, y) as a COLORREF (0x00BBGGRR); CLR_INVALID outside.
  COLORREF At(int x, int y) const;
  // Counts the pixels of a rectangle that have this colour.
  int Count(const RECT& r, COLORREF c) const;
};
// Repaints the window and copies its client area from the screen.
Picture CaptureClient(HWND hwnd);

// Reads the listing of every folder from the drive down to `folder` and of
// every folder below it. Wine keeps a folder's last access time in its
// shell item, and the first reading of a folder since it changed moves
// that time on; the system's browse window finds a selection among its
// items by comparing the lists byte for byte. A test that made folders
// calls this before showing them in a browse window.
void SettleFolders(const std::string& folder);

}  // namespace testing_support
