/*
 * Implements the shared string helpers: a printf-like template filler over FormatArg values,
 * backslash and blank trimming, integer text through <charconv>, and path splitting on "\", "/"
 * and ":".
 */
#include "base/strings.h"

#include <charconv>

namespace base {

std::string FormatArg::AsText() const {
  if (const auto* s = std::get_if<std::string>(&value_)) return *s;
  return IntToStr(std::get<int64_t>(value_));
}

std::string Format(std::string_view tmpl, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(tmpl.size() + 32);
  auto next = args.begin();
  for (size_t i = 0; i < tmpl.size(); ++i) {
    char c = tmpl[i];
    // A lone "%" at the very end of the template is copied as it is.
    if (c != '%' || i + 1 >= tmpl.size()) {
      out += c;
      continue;
    }
    char d = tmpl[i + 1];
    if (d == '%') {
      out += '%';
      ++i;
    } else if (d == 's' || d == 'd') {
      // The directive is consumed even when no argument is left; arguments beyond the last
      // directive are ignored. For example, Format("%d%%", {5}) gives "5%".
      if (next != args.end()) out += (next++)->AsText();
      ++i;
    } else {
      // Any other "%" is copied here, and the character after it is copied on the next pass, so
      // "%x" stays "%x".
      out += c;
    }
  }
  return out;
}

std::string IncludeTrailingBackslash(std::string_view path) {
  std::string out(path);
  if (!out.empty() && out.back() != '\\') out += '\\';
  return out;
}

std::string ExcludeTrailingBackslash(std::string_view path) {
  std::string out(path);
  if (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

namespace {
// The byte is compared as unsigned, so Cyrillic bytes above 0x7F are never taken for blanks.
bool Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::string TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && Blank(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && Blank(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::string IntToStr(int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

int64_t StrToIntDef(std::string_view s, int64_t def) {
  std::string t = Trim(s);
  std::string_view v = t;
  // from_chars takes no leading "+", so it is removed here, while a "-" is left for from_chars to
  // read.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return def;
  int64_t out = 0;
  auto r = std::from_chars(v.data(), v.data() + v.size(), out);
  // Overflow, or text left after the digits, gives the default. For example, " 12 " gives 12 and
  // "12a" gives def.
  if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return def;
  return out;
}

namespace {
// What ends a folder or drive part of a path, and the same with the dot that
// starts an extension.
constexpr const char* kSeparators = "\\/:";
constexpr const char* kSeparatorsAndDot = ".\\/:";

size_t LastDelimiter(std::string_view path) { return path.find_last_of(kSeparators); }
}  // namespace

std::string ExtractFilePath(std::string_view path) {
  size_t p = LastDelimiter(path);
  // For example, "C:\a\b.txt" gives "C:\a\", and a path with no separator gives the empty string.
  return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p + 1));
}

std::string ExtractFileName(std::string_view path) {
  size_t p = LastDelimiter(path);
  return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string ExtractFileExt(std::string_view path) {
  size_t p = path.find_last_of(kSeparatorsAndDot);
  // The dot counts only when it comes after the last separator: "C:\a.b\c" has no extension.
  if (p == std::string_view::npos || path[p] != '.') return std::string();
  return std::string(path.substr(p));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  size_t p = path.find_last_of(kSeparatorsAndDot);
  std::string out(path);
  // For example, "a.txt" with ".bak" gives "a.bak", while "dir.x\a" gives "dir.x\a.bak" because
  // its only dot is in a folder name.
  if (p != std::string_view::npos && path[p] == '.') out.resize(p);
  out += ext;
  return out;
}

}  // namespace base
