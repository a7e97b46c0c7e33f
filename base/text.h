// Text in the program is Windows-1251 bytes held in std::string. This unit
// converts between that code page, UTF-16, UTF-8 and the OEM code page 866
// (names inside packages), and cases and compares Windows-1251 text the way
// the Russian Windows ANSI routines do. Platform-free.
#pragma once

#include <string>
#include <string_view>

namespace base {

// Windows-1251 <-> UTF-16. Bytes without a character (0x98) map to the
// code point of the same value, as Windows does; UTF-16 characters that
// Windows-1251 lacks become '?'.
std::u16string AnsiToUtf16(std::string_view ansi);
std::string Utf16ToAnsi(std::u16string_view utf16);

// Windows-1251 <-> UTF-8. Malformed UTF-8 sequences become '?'.
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// True when the bytes are valid UTF-8 holding at least one multi-byte
// sequence. Windows-1251 Cyrillic text practically never is, so tools use
// this to accept UTF-8 input files as well.
bool LooksLikeUtf8(std::string_view bytes);

// Code page 866 (OEM, DOS) <-> Windows-1251. OemToAnsi converts as the
// system's OemToCharBuffA does, box drawing characters to their best-fit
// look-alikes ('-', '+', '|'-like 0xA6 ...), so that no byte becomes '?';
// AnsiToOem turns characters code page 866 lacks into '?'.
std::string OemToAnsi(std::string_view oem);
std::string AnsiToOem(std::string_view ansi);

// One Windows-1251 byte as a Unicode code point.
char16_t AnsiCharToUnicode(unsigned char c);

// Case of Windows-1251 text by the system's Russian ANSI rules
// (CharUpperBuffA / CharLowerBuffA): Latin, Cyrillic and the other letters
// of the code page. Other bytes are left alone.
char AnsiUpperChar(char c);
char AnsiLowerChar(char c);
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);

// Upper case as the product family does it for names and file extensions:
// every 0xFF ("я") is first replaced by 0xDF ("Я"), then the text is upper-
// cased by the ANSI rules. (The first step guards against ANSI routines that
// leave 0xFF alone; AnsiUpperCase does not, so the result is the same.)
std::string UpperCaseRussian(std::string_view s);

// ASCII-only case: only 'a'..'z' / 'A'..'Z' change.
std::string AsciiUpperCase(std::string_view s);
std::string AsciiLowerCase(std::string_view s);

// Comparisons. SameText folds ASCII letters only; AnsiSameText folds every
// letter of the code page. CompareText returns <0, 0, >0 on ASCII-folded
// bytes.
bool SameText(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);

}  // namespace base
