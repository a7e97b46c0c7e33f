#include "base/text.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Text, AnsiUtf8RoundTripOverEveryByte) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
  EXPECT_EQ(Utf16ToAnsi(AnsiToUtf16(all)), all);
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(AnsiToUtf8(all))), AnsiToUtf8(all));
}

TEST(Text, KnownCharacters) {
  // "Ошибка «я» №" in Windows-1251 and UTF-8.
  const std::string ansi = "\xCE\xF8\xE8\xE1\xEA\xE0 \xAB\xFF\xBB \xB9";
  const std::string utf8 = "\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0 \xC2\xAB\xD1\x8F\xC2\xBB \xE2\x84\x96";
  EXPECT_EQ(AnsiToUtf8(ansi), utf8);
  EXPECT_EQ(Utf8ToAnsi(utf8), ansi);
  EXPECT_EQ(AnsiToUtf16("\xA8")[0], u'\u0401');  // Ё
}

TEST(Text, UnmappableAndMalformedBecomeQuestionMarks) {
  EXPECT_EQ(Utf16ToAnsi(u"a\u4E2Db"), "a?b");
  EXPECT_EQ(Utf16ToAnsi(u"\U0001F600"), "?");  // one character, two units
  const struct { const char* in; const char* out; } cases[] = {
      {"\xC3", "?"},              // truncated
      {"\xC0\x80", "??"},         // overlong
      {"\xED\xA0\x80", "???"},    // surrogate
      {"\xF8\x88\x80\x80\x80", "?????"},
      {"a\xD0\x9F" "b", "a\xCF" "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToAnsi(c.in), c.out) << c.in;
}

TEST(Text, OemConversion) {
  // "тест.txt" in code page 866 and in Windows-1251.
  EXPECT_EQ(OemToAnsi("\xE2\xA5\xE1\xE2.txt"), "\xF2\xE5\xF1\xF2.txt");
  EXPECT_EQ(AnsiToOem("\xF2\xE5\xF1\xF2.txt"), "\xE2\xA5\xE1\xE2.txt");
  EXPECT_EQ(OemToAnsi("\xF0\xF1"), "\xA8\xB8");  // Ё ё
  // What Windows-1251 lacks converts to the system's best fit (the table
  // text_diff_test_win.cpp checks against OemToCharBuffA): box drawing
  // 0xB0..0xDF, then 0xF9 (bullet operator), 0xFB (square root), 0xFE.
  std::string box;
  for (int b = 0xB0; b <= 0xDF; ++b) box += static_cast<char>(b);
  EXPECT_EQ(OemToAnsi(box + "\xF9\xFB\xFE"),
            "---\xA6+\xA6\xA6\xAC\xAC\xA6\xA6\xAC---\xAC"   // B0..BF
            "L+T+-+\xA6\xA6L\xE3\xA6T\xA6=+\xA6"              // C0..CF
            "\xA6TTLL-\xE3++----\xA6\xA6-"                     // D0..DF
            "\x95v\xA6");
  // So no name read from a package holds a '?' that was not there.
  for (int b = 0; b < 256; ++b) {
    if (b != '?') {
      EXPECT_NE(OemToAnsi(std::string(1, static_cast<char>(b))), "?") << b;
    }
  }
  std::string all;
  for (int b = 0xC0; b < 256; ++b) all += static_cast<char>(b);  // А..я
  EXPECT_EQ(OemToAnsi(AnsiToOem(all)), all);
}

TEST(Text, Casing) {
  const struct { const char* in; const char* upper; const char* lower; } cases[] = {
      {"abcXYZ09", "ABCXYZ09", "abcxyz09"},
      {"\xE0\xFF\xC0\xDF", "\xC0\xDF\xC0\xDF", "\xE0\xFF\xE0\xFF"},  // а я А Я
      {"\xB8\xA8", "\xA8\xA8", "\xB8\xB8"},                          // ё Ё
      {"\xB3\xBF\xBA\xA2", "\xB2\xAF\xAA\xA1", "\xB3\xBF\xBA\xA2"},  // і ї є ў
      {"\xAB\xB9\xB5", "\xAB\xB9\xB5", "\xAB\xB9\xB5"},              // « № µ unchanged
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnsiUpperCase(c.in), c.upper) << c.in;
    EXPECT_EQ(AnsiLowerCase(c.in), c.lower) << c.in;
  }
  EXPECT_EQ(UpperCaseRussian("\xFF.lnk"), "\xDF.LNK");
  EXPECT_EQ(AsciiUpperCase("a\xE0z"), "A\xE0Z");
}

TEST(Text, Comparisons) {
  EXPECT_TRUE(SameText("Zev32", "ZEV32"));
  EXPECT_FALSE(SameText("\xE0", "\xC0"));  // ASCII folding only
  EXPECT_TRUE(AnsiSameText("\xE0" "b", "\xC0" "B"));
  EXPECT_FALSE(AnsiSameText("ab", "abc"));
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  EXPECT_GT(CompareText("abcd", "ABC"), 0);
}

}  // namespace
}  // namespace base
