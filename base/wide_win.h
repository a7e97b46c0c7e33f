// Conversions at the OS boundary: the program's Windows-1251 strings to and
// from the UTF-16 strings of the wide Win32 API. These never depend on the
// system's ANSI code page.
#pragma once

#include <string>
#include <string_view>

#include "base/text.h"

namespace base {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wchar_t is UTF-16");

inline std::wstring Wide(std::string_view ansi) {
  std::u16string u = AnsiToUtf16(ansi);
  return std::wstring(u.begin(), u.end());
}

inline std::string Narrow(std::wstring_view wide) {
  return Utf16ToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

inline std::string Narrow(const wchar_t* wide) { return wide ? Narrow(std::wstring_view(wide)) : std::string(); }

}  // namespace base
