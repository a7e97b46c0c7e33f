// uictl: drives the windows of programs running in the same Windows
// session (under Wine: the same prefix), for scripted demos.
//
//   uictl wait CAPTION [SECONDS]    wait until a visible top-level window
//                                   with this caption exists (default 30 s)
//   uictl close CAPTION             ask that window to close (WM_CLOSE)
//   uictl click CAPTION BUTTON      press the button with this text in it
//   uictl settext CAPTION N TEXT    put TEXT into the N-th visible edit field
//                                   of that window (0: the first)
//   uictl rect CAPTION              print the window's screen rectangle as
//                                   WxH+X+Y (for cutting screenshots)
//   uictl list                      print the captions of visible windows
//   uictl type CAPTION TEXT         put TEXT into the control that has the
//                                   keyboard focus in that window
//   uictl snap CAPTION FILE.bmp [SECONDS] [TEXT]
//                                   wait until that window is visible (and,
//                                   with TEXT, shows a text beginning so;
//                                   its program runs in slow motion from
//                                   the window's appearance), save the
//                                   window as it is on the screen (24-bit
//                                   BMP), let the program go on
//
// A CAPTION ending in "*" matches every caption that starts with the rest.
// Exit status: 0 done, 1 no such window or button (or timed out), 2 wrong
// command line.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/wide_win.h"
#include "base/winapi_win.h"
// (after windows.h)
#include <shellapi.h>
#include <tlhelp32.h>

namespace {

bool Matches(const std::wstring& caption, const std::wstring& pattern) {
  if (!pattern.empty() && pattern.back() == L'*') {
    return caption.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
  }
  return caption == pattern;
}

std::wstring TextOf(HWND h) {
  wchar_t buf[1024] = L"";
  ::GetWindowTextW(h, buf, 1024);
  return buf;
}

struct Search {
  std::wstring pattern;
  HWND found = nullptr;
  std::vector<std::wstring>* all = nullptr;
};

BOOL CALLBACK EachTop(HWND h, LPARAM p) {
  auto* s = reinterpret_cast<Search*>(p);
  if (!::IsWindowVisible(h)) return TRUE;
  std::wstring t = TextOf(h);
  if (s->all) {
    if (!t.empty()) s->all->push_back(t);
    return TRUE;
  }
  if (Matches(t, s->pattern)) {
    s->found = h;
    return FALSE;
  }
  return TRUE;
}

struct EditSearch {
  int wanted;
  int seen = 0;
  HWND found = nullptr;
};

BOOL CALLBACK EachEdit(HWND h, LPARAM p) {
  auto* s = reinterpret_cast<EditSearch*>(p);
  wchar_t cls[64] = L"";
  ::GetClassNameW(h, cls, 64);
  if (::lstrcmpiW(cls, L"Edit") != 0 || !::IsWindowVisible(h)) return TRUE;
  if (s->seen++ == s->wanted) {
    s->found = h;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK EachChild(HWND h, LPARAM p) {
  auto* s = reinterpret_cast<Search*>(p);
  wchar_t cls[64] = L"";
  ::GetClassNameW(h, cls, 64);
  if (::lstrcmpiW(cls, L"Button") == 0 && Matches(TextOf(h), s->pattern)) {
    s->found = h;
    return FALSE;
  }
  return TRUE;
}

HWND FindTop(const std::wstring& pattern) {
  Search s{pattern};
  ::EnumWindows(&EachTop, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

void Print(const std::wstring& text) {
  std::printf("%s\n", base::Utf16ToUtf8(std::u16string(text.begin(), text.end())).c_str());
}

// --- snap ---------------------------------------------------------------

struct TextSearch {
  std::wstring prefix;
  bool found = false;
};

BOOL CALLBACK EachText(HWND h, LPARAM p) {
  auto* s = reinterpret_cast<TextSearch*>(p);
  if (TextOf(h).compare(0, s->prefix.size(), s->prefix) == 0) {
    s->found = true;
    return FALSE;
  }
  return TRUE;
}

bool ShowsText(HWND top, const std::wstring& prefix) {
  if (prefix.empty()) return true;
  TextSearch s{prefix};
  ::EnumChildWindows(top, &EachText, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// The threads of a process, held still and let go as one.
class ProcessHold {
 public:
  explicit ProcessHold(DWORD processId) {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    THREADENTRY32 t{};
    t.dwSize = sizeof t;
    for (BOOL more = ::Thread32First(snapshot, &t); more; more = ::Thread32Next(snapshot, &t)) {
      if (t.th32OwnerProcessID != processId) continue;
      if (HANDLE thread = ::OpenThread(THREAD_SUSPEND_RESUME, FALSE, t.th32ThreadID)) {
        threads_.push_back(thread);
      }
    }
    ::CloseHandle(snapshot);
  }
  ~ProcessHold() {
    if (held_) Release();
    for (HANDLE t : threads_) ::CloseHandle(t);
  }
  void Hold() {
    for (HANDLE t : threads_) ::SuspendThread(t);
    held_ = true;
  }
  void Release() {
    for (HANDLE t : threads_) ::ResumeThread(t);
    held_ = false;
  }

 private:
  std::vector<HANDLE> threads_;
  bool held_ = false;
};

// The screen's pixels under a rectangle: 24-bit rows, bottom-up, each
// padded to four bytes (as a BMP file stores them).
struct ScreenArea {
  int width = 0, height = 0;
  std::vector<uint8_t> bits;
};

bool CaptureScreenArea(const RECT& r, ScreenArea* out) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;  // bottom-up
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  const bool ok = dib != nullptr;
  if (ok) {
    HGDIOBJ old = ::SelectObject(mem, dib);
    ::BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ::GdiFlush();
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
    const auto* p = static_cast<const uint8_t*>(bits);
    out->width = w;
    out->height = h;
    out->bits.assign(p, p + stride * static_cast<size_t>(h));
    ::SelectObject(mem, old);
    ::DeleteObject(dib);
  }
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return ok;
}

bool SaveBmp(const ScreenArea& area, const std::wstring& file) {
  BITMAPINFOHEADER ih{};
  ih.biSize = sizeof ih;
  ih.biWidth = area.width;
  ih.biHeight = area.height;
  ih.biPlanes = 1;
  ih.biBitCount = 24;
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof ih;
  fh.bfSize = fh.bfOffBits + static_cast<DWORD>(area.bits.size());
  FILE* f = _wfopen(file.c_str(), L"wb");
  if (!f) return false;
  bool ok = std::fwrite(&fh, sizeof fh, 1, f) == 1 && std::fwrite(&ih, sizeof ih, 1, f) == 1 &&
            std::fwrite(area.bits.data(), area.bits.size(), 1, f) == 1;
  return std::fclose(f) == 0 && ok;
}

int Snap(const std::wstring& caption, const std::wstring& file, int seconds, const std::wstring& text) {
  DWORD end = ::GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  HWND top = nullptr;
  // Polled without pause: the window may not be up for long.
  while (!(top = FindTop(caption))) {
    if (static_cast<int>(end - ::GetTickCount()) <= 0) return 1;
    ::Sleep(1);
  }
  DWORD processId = 0;
  ::GetWindowThreadProcessId(top, &processId);
  ProcessHold hold(processId);
  // From here the program runs in slow motion, a moment at a time, so
  // that a short-lived window stays up. Once the window shows the text,
  // the program is let run a little longer each step until two pictures
  // in a row are the same (its drawing has reached the screen: Wine puts
  // it there when the program next looks for messages), or, for a window
  // that keeps changing (a progress bar), a dozen steps have passed.
  constexpr int kMostSteps = 12;
  int stepsWithText = 0;
  ScreenArea last, now;
  for (;;) {
    hold.Hold();
    if (!::IsWindowVisible(top)) {
      std::fprintf(stderr, "uictl: the window went before it could be saved\n");
      return 1;
    }
    const bool shows = ShowsText(top, text);
    if (shows) {
      RECT r;
      if (!::GetWindowRect(top, &r) || !CaptureScreenArea(r, &now)) {
        std::fprintf(stderr, "uictl: the picture could not be taken\n");
        return 1;
      }
      ++stepsWithText;
      const bool settled = stepsWithText > 2 && now.width == last.width &&
                           now.height == last.height && now.bits == last.bits;
      if (settled || stepsWithText >= kMostSteps) break;
      last = std::move(now);
    }
    if (static_cast<int>(end - ::GetTickCount()) <= 0) return 1;
    ::Sleep(30);
    hold.Release();
    ::Sleep(shows ? 5 * stepsWithText : 0);
  }
  const bool ok = SaveBmp(now, file);
  if (!ok) std::fprintf(stderr, "uictl: the picture could not be saved\n");
  return ok ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: uictl wait CAPTION [SECONDS] | close CAPTION | click CAPTION BUTTON |\n"
               "             settext CAPTION N TEXT | rect CAPTION | list |\n"
               "             type CAPTION TEXT | snap CAPTION FILE.bmp [SECONDS] [TEXT]\n");
  return 2;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (!argv || argc < 2) return Usage();
  std::wstring cmd = argv[1];
  if (cmd == L"list") {
    std::vector<std::wstring> all;
    Search s;
    s.all = &all;
    ::EnumWindows(&EachTop, reinterpret_cast<LPARAM>(&s));
    for (const std::wstring& t : all) Print(t);
    return 0;
  }
  if (argc < 3) return Usage();
  std::wstring caption = argv[2];
  if (cmd == L"snap" && argc >= 4) {
    return Snap(caption, argv[3], argc > 4 ? _wtoi(argv[4]) : 30, argc > 5 ? argv[5] : L"");
  }
  if (cmd == L"wait") {
    int seconds = argc > 3 ? _wtoi(argv[3]) : 30;
    DWORD end = ::GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    while (!FindTop(caption)) {
      if (static_cast<int>(end - ::GetTickCount()) <= 0) return 1;
      ::Sleep(100);
    }
    return 0;
  }
  HWND top = FindTop(caption);
  if (!top) {
    std::fprintf(stderr, "uictl: no such window\n");
    return 1;
  }
  if (cmd == L"close" && argc == 3) {
    ::PostMessageW(top, WM_CLOSE, 0, 0);
    return 0;
  }
  if (cmd == L"type" && argc == 4) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(top, nullptr), &info) || !info.hwndFocus) {
      std::fprintf(stderr, "uictl: nothing has the focus\n");
      return 1;
    }
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(info.hwndFocus, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[3]),
                          SMTO_ABORTIFHUNG, 5000, &result);
    return 0;
  }
  if (cmd == L"rect" && argc == 3) {
    RECT r;
    ::GetWindowRect(top, &r);
    std::printf("%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
    return 0;
  }
  if (cmd == L"settext" && argc == 5) {
    EditSearch s{_wtoi(argv[3])};
    ::EnumChildWindows(top, &EachEdit, reinterpret_cast<LPARAM>(&s));
    if (!s.found) {
      std::fprintf(stderr, "uictl: no such edit field\n");
      return 1;
    }
    ::SendMessageW(s.found, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4]));
    return 0;
  }
  if (cmd == L"click" && argc == 4) {
    Search s{argv[3]};
    ::EnumChildWindows(top, &EachChild, reinterpret_cast<LPARAM>(&s));
    if (!s.found) {
      std::fprintf(stderr, "uictl: no such button\n");
      return 1;
    }
    // Posted, so that a modal loop started by the click does not hold us.
    ::PostMessageW(s.found, BM_CLICK, 0, 0);
    return 0;
  }
  return Usage();
}
