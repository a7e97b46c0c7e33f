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
//
// A CAPTION ending in "*" matches every caption that starts with the rest.
// Exit status: 0 done, 1 no such window or button (or timed out), 2 wrong
// command line.
#include <cstdio>
#include <string>
#include <vector>

#include "base/wide_win.h"
#include "base/winapi_win.h"
// (after windows.h)
#include <shellapi.h>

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

int Usage() {
  std::fprintf(stderr,
               "usage: uictl wait CAPTION [SECONDS] | close CAPTION | click CAPTION BUTTON |\n"
               "             settext CAPTION N TEXT | rect CAPTION | list\n");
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
