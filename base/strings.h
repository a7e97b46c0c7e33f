// Small string helpers shared by every part: message templates, folder
// backslashes, trimming and integer text. Platform-free.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace base {

// One argument of Format: text (Windows-1251) or an integer.
class FormatArg {
 public:
  FormatArg(std::string_view s) : value_(std::string(s)) {}
  FormatArg(const std::string& s) : value_(s) {}
  FormatArg(const char* s) : value_(std::string(s ? s : "")) {}
  FormatArg(int v) : value_(static_cast<int64_t>(v)) {}
  FormatArg(unsigned v) : value_(static_cast<int64_t>(v)) {}
  FormatArg(long v) : value_(static_cast<int64_t>(v)) {}
  FormatArg(long long v) : value_(static_cast<int64_t>(v)) {}
  FormatArg(unsigned long v) : value_(static_cast<int64_t>(v)) {}
  FormatArg(unsigned long long v) : value_(static_cast<int64_t>(v)) {}

  std::string AsText() const;

 private:
  std::variant<std::string, int64_t> value_;
};

// Fills a message template: each "%s" or "%d" takes the next argument
// (text or integer, either prints as it is), "%%" is a percent sign. A
// directive with no argument left prints nothing; any other "%" is kept.
std::string Format(std::string_view tmpl, std::initializer_list<FormatArg> args);

// Folder values end in a backslash: this appends "\" to a non-empty value
// that lacks one.
std::string IncludeTrailingBackslash(std::string_view path);
// Removes one trailing backslash, if there is one.
std::string ExcludeTrailingBackslash(std::string_view path);

// Removes leading and trailing bytes <= ' ' (spaces and control bytes).
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

std::string IntToStr(int64_t v);
// Decimal text (optional sign, surrounding blanks allowed) or `def`.
int64_t StrToIntDef(std::string_view s, int64_t def);

// Path pieces on Windows-1251 paths. "\" and "/" both separate folders (the
// system's file calls take either, and the native build's paths use "/"),
// ":" ends a drive; the name is what follows the last of the three.
std::string ExtractFilePath(std::string_view path);  // up to and with the last separator
std::string ExtractFileName(std::string_view path);  // after the last separator
std::string ExtractFileExt(std::string_view path);   // from the last "." of the name, with it
// The name's extension replaced by `ext` (appended when it has none).
std::string ChangeFileExt(std::string_view path, std::string_view ext);

}  // namespace base
