/*
 * Drives windows from tests through Win32. It pumps messages against deadlines, finds top-level
 * and child windows by caption, class or process, and clicks buttons and sends keys. It also
 * provides a timer-driven watcher that acts on a window as soon as it appears, captures a client
 * area from the screen, and lists folders. Each lookup passes a search struct to EnumWindows or
 * EnumChildWindows through LPARAM, and its callback returns FALSE to stop at the first match.
 * OnWindow objects are kept in a process-wide map keyed by timer id, because the timer callback
 * receives only that id.
 */
#include "base/testing/ui_testing_win.h"

#include <algorithm>
#include <map>

#include "base/env.h"
#include "base/strings.h"
#include "base/ui/app.h"
#include "base/ui/form.h"
#include "base/wide_win.h"

namespace testing_support {

void PumpMessages(int ms) {
  ui::ProcessMessages();
  if (ms <= 0) return;
  // Deadlines compare the signed difference end - now, so a GetTickCount wrap still works: end 5
  // and now 0xFFFFFFFE give 7 ms left.
  DWORD end = ::GetTickCount() + static_cast<DWORD>(ms);
  for (;;) {
    DWORD now = ::GetTickCount();
    if (static_cast<int>(end - now) <= 0) break;
    ui::WaitAndProcessMessages(end - now);
  }
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  DWORD end = ::GetTickCount() + static_cast<DWORD>(timeoutMs);
  ui::ProcessMessages();
  while (!done()) {
    DWORD now = ::GetTickCount();
    // On timeout done() is checked once more, so a condition met during the last wait still counts
    // as success.
    if (static_cast<int>(end - now) <= 0) return done();
    // Waits at most 20 ms at a time, so done() is rechecked that often even when no message
    // arrives.
    ui::WaitAndProcessMessages(std::min<DWORD>(end - now, 20));
  }
  return true;
}

namespace {

// Search state for FindTopProc; found stays null when no window matches.
struct FindTop {
  std::wstring caption;
  DWORD processId;
  HWND found = nullptr;
};

BOOL CALLBACK FindTopProc(HWND h, LPARAM p) {
  auto* f = reinterpret_cast<FindTop*>(p);
  // Hidden windows are skipped before their process and caption are checked.
  if (!::IsWindowVisible(h)) return TRUE;
  DWORD pid = 0;
  ::GetWindowThreadProcessId(h, &pid);
  if (pid != f->processId) return TRUE;
  wchar_t buf[512];
  ::GetWindowTextW(h, buf, 512);
  // An exact, case-sensitive comparison; captions longer than 511 characters are cut by the buffer
  // and cannot match.
  if (f->caption == buf) {
    f->found = h;
    return FALSE;
  }
  return TRUE;
}

struct FindKid {
  std::wstring text;
  const wchar_t* cls;
  HWND found = nullptr;
  // When set, FindKidProc collects the texts of every matching child instead of searching for one.
  std::vector<std::string>* all = nullptr;
};

bool ClassIs(HWND h, const wchar_t* cls) {
  // A null class matches every window.
  if (!cls) return true;
  wchar_t buf[128];
  ::GetClassNameW(h, buf, 128);
  // Class names compare case-insensitively, unlike the text comparison in FindKidProc.
  return ::lstrcmpiW(buf, cls) == 0;
}

BOOL CALLBACK FindKidProc(HWND h, LPARAM p) {
  auto* f = reinterpret_cast<FindKid*>(p);
  if (!ClassIs(h, f->cls)) return TRUE;
  // Collect mode never stops the enumeration, so every descendant of the class is listed.
  if (f->all) {
    f->all->push_back(WindowText(h));
    return TRUE;
  }
  int n = ::GetWindowTextLengthW(h);
  // One extra slot for the terminator; the string is then cut to the number of characters actually
  // copied.
  std::wstring t(static_cast<size_t>(n) + 1, L'\0');
  n = ::GetWindowTextW(h, t.data(), n + 1);
  t.resize(static_cast<size_t>(n));
  if (t == f->text) {
    f->found = h;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND FindTopWindow(const std::string& caption) {
  return FindTopWindowOf(::GetCurrentProcessId(), caption);
}

HWND FindTopWindowOf(DWORD processId, const std::string& caption) {
  // Only windows of processId match, so windows of other test processes with the same caption are
  // ignored.
  FindTop f{base::Wide(caption), processId};
  ::EnumWindows(&FindTopProc, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

namespace {
struct FindVisible {
  DWORD processId;
  const wchar_t* className;
  HWND found = nullptr;
};

BOOL CALLBACK FindVisibleProc(HWND hwnd, LPARAM lp) {
  auto* f = reinterpret_cast<FindVisible*>(lp);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  if (pid != f->processId || !::IsWindowVisible(hwnd)) return TRUE;
  if (f->className) {
    wchar_t cls[64] = L"";
    ::GetClassNameW(hwnd, cls, 64);
    // Here the class name must match exactly, case included, unlike ClassIs.
    if (std::wstring(cls) != f->className) return TRUE;
  }
  // The first visible window of the process, and of the class when one is given, in enumeration
  // order wins.
  f->found = hwnd;
  return FALSE;
}
}  // namespace

HWND FindVisibleWindowOf(DWORD processId, const wchar_t* className) {
  FindVisible f{processId, className};
  ::EnumWindows(&FindVisibleProc, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

HWND FindChild(HWND parent, const std::string& text, const wchar_t* className) {
  if (!parent) return nullptr;
  // A null parent returns null without enumerating; EnumChildWindows visits grandchildren too.
  FindKid f{base::Wide(text), className};
  ::EnumChildWindows(parent, &FindKidProc, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

std::vector<std::string> ChildTexts(HWND parent, const wchar_t* className) {
  std::vector<std::string> all;
  if (!parent) return all;
  FindKid f{L"", className};
  f.all = &all;
  ::EnumChildWindows(parent, &FindKidProc, reinterpret_cast<LPARAM>(&f));
  return all;
}

std::string WindowText(HWND hwnd) {
  if (!hwnd) return {};
  int n = ::GetWindowTextLengthW(hwnd);
  std::wstring t(static_cast<size_t>(n) + 1, L'\0');
  n = ::GetWindowTextW(hwnd, t.data(), n + 1);
  // A failing GetWindowTextW yields an empty string.
  t.resize(static_cast<size_t>(std::max(n, 0)));
  return base::Narrow(t);
}

void ClickButton(HWND button) {
  if (button) ::SendMessageW(button, BM_CLICK, 0, 0);
}

bool ClickButton(const std::string& windowCaption, const std::string& buttonText) {
  HWND top = FindTopWindow(windowCaption);
  // FindChild returns null for a null top window, so a missing window and a missing button both
  // end in false.
  HWND button = FindChild(top, buttonText, L"Button");
  if (!button) return false;
  ClickButton(button);
  return true;
}

void PostKey(HWND target, WORD vk) {
  if (!target) target = ::GetFocus();
  if (!target) return;
  // lParam carries a repeat count of 1 and the scan code in bits 16 to 23; the key-up also sets
  // bit 30 (key was down) and bit 31 (being released).
  UINT scan = ::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  ::PostMessageW(target, WM_KEYDOWN, vk, 1 | (scan << 16));
  ::PostMessageW(target, WM_KEYUP, vk, 1 | (scan << 16) | (1u << 30) | (1u << 31));
}

void TypeKey(WORD vk, unsigned shift) {
  std::vector<INPUT> in;
  auto key = [&](WORD k, bool up) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = k;
    i.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(k, MAPVK_VK_TO_VSC));
    i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    in.push_back(i);
  };
  // Modifiers go down in the order Ctrl, Shift, Alt and come up in reverse around the key, all
  // passed to SendInput as one batch.
  if (shift & ui::kShiftCtrl) key(VK_CONTROL, false);
  if (shift & ui::kShiftShift) key(VK_SHIFT, false);
  if (shift & ui::kShiftAlt) key(VK_MENU, false);
  key(vk, false);
  key(vk, true);
  if (shift & ui::kShiftAlt) key(VK_MENU, true);
  if (shift & ui::kShiftShift) key(VK_SHIFT, true);
  if (shift & ui::kShiftCtrl) key(VK_CONTROL, true);
  ::SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

namespace {
std::map<UINT_PTR, OnWindow*>& Timers() {
  // A function-local static, so the map exists before the first OnWindow registers with it.
  static std::map<UINT_PTR, OnWindow*> timers;
  return timers;
}
}  // namespace

OnWindow::OnWindow(std::string caption, std::function<void(HWND)> action)
    : caption_(std::move(caption)), action_(std::move(action)) {
  // A thread timer every 30 ms; it fires only while a message loop on this thread dispatches
  // WM_TIMER.
  timer_ = ::SetTimer(nullptr, 0, 30, &OnWindow::Tick);
  Timers()[timer_] = this;
}

OnWindow::~OnWindow() {
  if (timer_) {
    ::KillTimer(nullptr, timer_);
    Timers().erase(timer_);
  }
}

void CALLBACK OnWindow::Tick(HWND, UINT, UINT_PTR id, DWORD) {
  auto it = Timers().find(id);
  // A tick for a timer already removed is ignored.
  if (it == Timers().end()) return;
  OnWindow* self = it->second;
  // running_ blocks re-entry, because the action may run a modal loop that dispatches further
  // messages.
  if (self->done_ || self->running_) return;
  HWND w = FindTopWindow(self->caption_);
  if (!w) return;
  // The timer is killed and unregistered before the action runs, so the action runs once and the
  // destructor, seeing timer_ 0, does nothing more.
  self->running_ = true;
  self->done_ = true;
  ::KillTimer(nullptr, self->timer_);
  Timers().erase(self->timer_);
  self->timer_ = 0;
  self->action_(w);
  self->running_ = false;
}

COLORREF Picture::At(int x, int y) const {
  // Outside the picture the result is CLR_INVALID, so Count over a rectangle reaching past the
  // edges counts only pixels inside for any ordinary colour.
  if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
  uint32_t p = pixels[static_cast<size_t>(y) * width + x];
  // Swaps 0x00RRGGBB into COLORREF order: 0x00112233 becomes RGB(0x11, 0x22, 0x33), that is
  // 0x00332211.
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

int Picture::Count(const RECT& r, COLORREF c) const {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    // The comparison adds 1 for each match and 0 otherwise.
    for (int x = r.left; x < r.right; ++x) n += At(x, y) == c;
  }
  return n;
}

Picture CaptureClient(HWND hwnd) {
  Picture pic;
  if (!hwnd) return pic;
  ::RedrawWindow(hwnd, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // The window and its children were repainted synchronously; 50 ms of pumping lets further paint
  // messages finish before copying.
  PumpMessages(50);
  RECT rc;
  ::GetClientRect(hwnd, &rc);
  // The client rectangle starts at 0,0, so right and bottom are the width and height.
  pic.width = rc.right;
  pic.height = rc.bottom;
  if (pic.width <= 0 || pic.height <= 0) return pic;
  HDC wdc = ::GetDC(hwnd);
  HDC mem = ::CreateCompatibleDC(wdc);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = pic.width;
  // A negative height makes a top-down DIB, so row 0 is the top row, as Picture expects.
  bi.bmiHeader.biHeight = -pic.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(mem, dib);
  ::BitBlt(mem, 0, 0, pic.width, pic.height, wdc, 0, 0, SRCCOPY);
  ::GdiFlush();
  // GdiFlush above makes sure BitBlt has finished before the DIB memory is read.
  const auto* src = static_cast<const uint32_t*>(bits);
  pic.pixels.assign(src, src + static_cast<size_t>(pic.width) * pic.height);
  // The high byte is cleared so every pixel is 0x00RRGGBB.
  for (uint32_t& p : pic.pixels) p &= 0xFFFFFF;
  ::SelectObject(mem, old);
  ::DeleteObject(dib);
  ::DeleteDC(mem);
  ::ReleaseDC(hwnd, wdc);
  return pic;
}

void SettleFolders(const std::string& folder) {
  base::Env& env = base::Env::Default();
  std::vector<base::DirEntry> entries;
  const std::string path = base::ExcludeTrailingBackslash(folder);
  // Lists each prefix that ends in a backslash: "C:\\a\\b" lists "C:\\" and then "C:\\a\\"; the
  // folder itself is read in the loop below.
  for (size_t end = path.find('\\'); end != std::string::npos; end = path.find('\\', end + 1)) {
    env.ListDir(path.substr(0, end + 1), &entries);
  }
  // A depth-first walk with an explicit stack; folders that cannot be listed are skipped along
  // with everything below them.
  std::vector<std::string> below{path};
  while (!below.empty()) {
    std::string next = below.back();
    below.pop_back();
    if (!env.ListDir(next, &entries)) continue;
    for (const base::DirEntry& e : entries) {
      if (e.attributes & base::kAttrDirectory) below.push_back(next + "\\" + e.name);
    }
  }
}

}  // namespace testing_support
