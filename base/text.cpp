/*
 * Converts text between Windows-1251 (the ANSI code page), code page 866 (the OEM code page),
 * UTF-8 and UTF-16, and maps case and compares text. Every single-byte conversion goes through
 * UTF-16 code units using the two 128-entry code page arrays. Tables builds the reverse lookups
 * and the per-byte case and OEM/ANSI maps once, on first use through T(). TakeUtf8 decodes UTF-8
 * and turns malformed input into '?'. Characters with no byte in the target become '?'. A zero
 * byte or zero code point is passed through explicitly, because 0 in the reverse tables means "no
 * byte".
 */
#include "base/text.h"

#include <array>

namespace base {
namespace {

// Windows-1251, bytes 0x80..0xFF.
constexpr char16_t kCp1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Code page 866, bytes 0x80..0xFF.
constexpr char16_t kCp866[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};

// What the system's OemToCharBuffA gives (code page 866 to 1251) for the
// OEM characters Windows-1251 lacks: its best-fit replacements, mostly
// ASCII look-alikes of the box drawing characters. Every other byte
// converts through Unicode.
constexpr struct {
  // Applied after the Unicode round trip in Tables(), so for these OEM bytes it replaces the '?'
  // that round trip gives.
  unsigned char oem;
  char ansi;
} kOemBestFit[] = {
    {0xB0, '-'},    {0xB1, '-'},    {0xB2, '-'},    {0xB3, '\xA6'}, {0xB4, '+'},    {0xB5, '\xA6'},
    {0xB6, '\xA6'}, {0xB7, '\xAC'}, {0xB8, '\xAC'}, {0xB9, '\xA6'}, {0xBA, '\xA6'}, {0xBB, '\xAC'},
    {0xBC, '-'},    {0xBD, '-'},    {0xBE, '-'},    {0xBF, '\xAC'}, {0xC0, 'L'},    {0xC1, '+'},
    {0xC2, 'T'},    {0xC3, '+'},    {0xC4, '-'},    {0xC5, '+'},    {0xC6, '\xA6'}, {0xC7, '\xA6'},
    {0xC8, 'L'},    {0xC9, '\xE3'}, {0xCA, '\xA6'}, {0xCB, 'T'},    {0xCC, '\xA6'}, {0xCD, '='},
    {0xCE, '+'},    {0xCF, '\xA6'}, {0xD0, '\xA6'}, {0xD1, 'T'},    {0xD2, 'T'},    {0xD3, 'L'},
    {0xD4, 'L'},    {0xD5, '-'},    {0xD6, '\xE3'}, {0xD7, '+'},    {0xD8, '+'},    {0xD9, '-'},
    {0xDA, '-'},    {0xDB, '-'},    {0xDC, '-'},    {0xDD, '\xA6'}, {0xDE, '\xA6'}, {0xDF, '-'},
    {0xF9, '\x95'}, {0xFB, 'v'},    {0xFE, '\xA6'},
};

// Simple case mapping of the code points the two code pages hold.
char16_t UnicodeUpper(char16_t u) {
  // ASCII a..z shift down by 0x20.
  if (u >= u'a' && u <= u'z') return u - 0x20;
  // The basic Cyrillic small letters U+0430..U+044F map to U+0410..U+042F.
  if (u >= 0x0430 && u <= 0x044F) return u - 0x20;
  // U+0450..U+045F map to U+0400..U+040F; for example 0x0451 gives 0x0401.
  if (u >= 0x0450 && u <= 0x045F) return u - 0x50;
  if (u == 0x0491) return 0x0490;
  return u;
}
char16_t UnicodeLower(char16_t u) {
  if (u >= u'A' && u <= u'Z') return u + 0x20;
  if (u >= 0x0410 && u <= 0x042F) return u + 0x20;
  if (u >= 0x0400 && u <= 0x040F) return u + 0x50;
  if (u == 0x0490) return 0x0491;
  return u;
}

// A result is used only through fromUnicode1251, so a mapped code point with no byte there leaves
// the byte unchanged.
struct Tables {
  // Indexed by any UTF-16 code unit. Only 1..127 and the code units listed in kCp1251 are
  // non-zero.
  std::array<unsigned char, 65536> fromUnicode1251{};  // 0 = none
  std::array<unsigned char, 65536> fromUnicode866{};
  std::array<char, 256> upper{};
  std::array<char, 256> lower{};
  std::array<char, 256> oemToAnsi{};
  std::array<char, 256> ansiToOem{};

  Tables() {
    // ASCII maps to itself in both code pages. Index 0 stays 0 because 0 means "none", so callers
    // handle NUL themselves.
    for (int b = 1; b < 128; ++b) {
      fromUnicode1251[b] = static_cast<unsigned char>(b);
      fromUnicode866[b] = static_cast<unsigned char>(b);
    }
    for (int b = 128; b < 256; ++b) {
      // If two bytes ever share a code point, the later loop step (the higher byte) wins.
      fromUnicode1251[kCp1251[b - 128]] = static_cast<unsigned char>(b);
      fromUnicode866[kCp866[b - 128]] = static_cast<unsigned char>(b);
    }
    for (int b = 0; b < 256; ++b) {
      char16_t u = AnsiCharToUnicode(static_cast<unsigned char>(b));
      // Case is mapped through Unicode: byte, then code point, then case partner, then byte. For
      // example 'a' goes to U+0061, then U+0041, then 0x41.
      unsigned char up = fromUnicode1251[UnicodeUpper(u)];
      unsigned char lo = fromUnicode1251[UnicodeLower(u)];
      // When the case partner has no byte in Windows-1251, the byte keeps its own value.
      upper[b] = static_cast<char>(b != 0 && up != 0 ? up : b);
      lower[b] = static_cast<char>(b != 0 && lo != 0 ? lo : b);
      // OEM bytes below 128 are ASCII; higher bytes go through kCp866.
      char16_t o = b < 128 ? char16_t(b) : kCp866[b - 128];
      unsigned char a = fromUnicode1251[o];
      // '?' marks an OEM character with no byte in Windows-1251; the loop at 675 then replaces the
      // ones kOemBestFit lists.
      oemToAnsi[b] = static_cast<char>(b == 0 ? 0 : a != 0 ? a : '?');
      unsigned char back = fromUnicode866[u];
      // ansiToOem has no best-fit step, so any Windows-1251 byte with no 866 equivalent stays '?'.
      ansiToOem[b] = static_cast<char>(b == 0 ? 0 : back != 0 ? back : '?');
    }
    // Must run after the loop, or the loop would overwrite the replacements with '?'.
    for (const auto& f : kOemBestFit) oemToAnsi[f.oem] = f.ansi;
  }
};

// A function-local static: it is built on first call, its initialization is thread-safe in C++11,
// and it takes about 130 KB for the two 65536-entry arrays.
const Tables& T() {
  static const Tables tables;
  return tables;
}

// Appends one code point as UTF-8.
void PutUtf8(std::string& out, char32_t c) {
  // Encodes in 1 to 4 bytes by the size of the value. For example 0x0416 gives 0xC0|0x10 = 0xD0,
  // then 0x80|0x16 = 0x96.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at s[i], advancing i. Returns '?' for a
// malformed, overlong or surrogate sequence (consuming one byte).
char32_t TakeUtf8(std::string_view s, size_t& i) {
  // Precondition: i < s.size().
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  // The number of continuation bytes comes from the lead byte: 0xC2..0xDF take 1, 0xE0..0xEF take
  // 2 and 0xF0..0xF4 take 3. 0x80..0xC1 (stray continuations and overlong two-byte leads) and
  // 0xF5..0xFF are rejected.
  int extra = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? (c < 0xF0 ? 2 : -1) : c >= 0xC2 ? 1 : -1;
  // Truncated: fewer than extra bytes follow the lead byte.
  if (extra < 0 || i + extra >= s.size()) {
    ++i;
    return U'?';
  }
  // The lead byte's payload mask is 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes.
  char32_t v = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) {
      // Only the lead byte is consumed, so the next call examines the following bytes again on
      // their own.
      ++i;
      return U'?';
    }
    v = (v << 6) | (d & 0x3F);
  }
  static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  // Rejects values that a shorter sequence could have held. For example E0 80 80 decodes to 0,
  // which is below 0x800, so it gives '?' and then one '?' for each of the two leftover bytes.
  if (v < kMin[extra] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
    ++i;
    return U'?';
  }
  i += extra + 1;
  return v;
}

}  // namespace

// Never fails: every byte has a code unit.
char16_t AnsiCharToUnicode(unsigned char c) {
  return c < 0x80 ? char16_t(c) : kCp1251[c - 0x80];
}

std::u16string AnsiToUtf16(std::string_view ansi) {
  std::u16string out;
  out.reserve(ansi.size());
  for (char c : ansi) out += AnsiCharToUnicode(static_cast<unsigned char>(c));
  return out;
}

// Gives one byte per code unit, except that a surrogate pair becomes a single '?', so the output
// can be shorter than the input.
std::string Utf16ToAnsi(std::u16string_view utf16) {
  const Tables& t = T();
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char16_t u = utf16[i];
    // NUL is kept by hand, because the table's 0 would turn it into '?'.
    if (u == 0) {
      out += '\0';
      continue;
    }
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() &&
        utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      ++i;  // a pair stands for one character outside the code page
      out += '?';
      continue;
    }
    // A lone surrogate unit is looked up like any other unit.
    unsigned char b = t.fromUnicode1251[u];
    out += b != 0 ? static_cast<char>(b) : '?';
  }
  return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  // The reserve is only a hint: three-byte sequences can make the output longer, and the string
  // then grows.
  out.reserve(ansi.size() * 2);
  for (char c : ansi) PutUtf8(out, AnsiCharToUnicode(static_cast<unsigned char>(c)));
  return out;
}

// Each byte TakeUtf8 rejects becomes one '?' unit.
std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = TakeUtf8(utf8, i);
    // Code points above U+FFFF become a surrogate pair. For example U+1F600 gives 0xF600, which
    // splits into 0xD83D and 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 2);
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() &&
        utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      // The inverse of Utf8ToUtf16's split: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200
      // = U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = U'?';  // an unpaired surrogate
    }
    PutUtf8(out, c);
  }
  return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  const Tables& t = T();
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = TakeUtf8(utf8, i);
    // NUL is kept by hand, because the reverse table holds 0 for "none".
    if (c == 0) {
      out += '\0';
      continue;
    }
    // Code points above U+FFFF have no byte and become '?'.
    unsigned char b = c < 0x10000 ? t.fromUnicode1251[c] : 0;
    out += b != 0 ? static_cast<char>(b) : '?';
  }
  return out;
}

// Returns true only when every sequence decodes and at least one is multi-byte, so pure ASCII and
// empty input give false. A real '?' byte is told apart from a decode failure by checking the byte
// at position at.
bool LooksLikeUtf8(std::string_view bytes) {
  bool multi = false;
  for (size_t i = 0; i < bytes.size();) {
    size_t at = i;
    char32_t c = TakeUtf8(bytes, i);
    if (c == U'?' && bytes[at] != '?') return false;
    multi |= i - at > 1;
  }
  return multi;
}

// Byte for byte, so the output has the same length as the input, and 0 stays 0.
std::string OemToAnsi(std::string_view oem) {
  const Tables& t = T();
  std::string out(oem);
  for (char& c : out) c = t.oemToAnsi[static_cast<unsigned char>(c)];
  return out;
}

std::string AnsiToOem(std::string_view ansi) {
  const Tables& t = T();
  std::string out(ansi);
  for (char& c : out) c = t.ansiToOem[static_cast<unsigned char>(c)];
  return out;
}

// Both lookups go through the case tables built in Tables(), so bytes whose case partner is
// missing from the code page come back unchanged.
char AnsiUpperChar(char c) { return T().upper[static_cast<unsigned char>(c)]; }
char AnsiLowerChar(char c) { return T().lower[static_cast<unsigned char>(c)]; }

std::string AnsiUpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AnsiUpperChar(c);
  return out;
}

std::string AnsiLowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AnsiLowerChar(c);
  return out;
}

std::string UpperCaseRussian(std::string_view s) {
  // The ANSI table here already takes 0xFF to 0xDF, so the first step of
  // the rule has nothing left to do.
  return AnsiUpperCase(s);
}

// Only a..z change; bytes from 0x80 up pass through untouched.
std::string AsciiUpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

std::string AsciiLowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

namespace {
// Folds only a..z, and compares bytes as unsigned so high bytes sort above ASCII.
unsigned char AsciiFold(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 32) : u;
}
}  // namespace

// Returns the difference of the first pair of folded bytes that differ. For "abc" and "ABD" that
// is 'C' - 'D' = -1. Otherwise the shorter string sorts first.
int CompareText(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int d = int(AsciiFold(a[i])) - int(AsciiFold(b[i]));
    if (d != 0) return d;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The length test is a shortcut; CompareText would already return non-zero for strings of
// different lengths.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

// Unlike SameText, this folds through the full Windows-1251 upper table, so Cyrillic letters match
// across case.
bool AnsiSameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AnsiUpperChar(a[i]) != AnsiUpperChar(b[i])) return false;
  }
  return true;
}

}  // namespace base
