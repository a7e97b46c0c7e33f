#include "components/markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace components {
namespace {

std::string Describe(const TMarkup& m) {
  // plain text, then each tag as @pos:kind
  std::string s = m.Plain;
  for (const TTagInfo& t : m.Tags) {
    s += " @" + std::to_string(t.Position) + ":";
    if (t.Color != clNone) {
      s += t.IsClose ? "/color" : "color=" + std::to_string(t.Color);
    } else {
      s += t.IsClose ? "/" : "";
      s += t.Style == fsBold ? "b" : t.Style == fsItalic ? "i" : "u";
    }
  }
  return s;
}

TEST(MarkupParse, TagsAndPlainText) {
  const int kDefault = clDefault;
  struct Case {
    const char* text;
    std::string expected;
  } cases[] = {
      {"plain", "plain"},
      {"a<b>bold</b>c", "aboldc @1:b @5:/b"},
      {"<i>x</i><u>y</u>", "xy @0:i @1:/i @1:u @2:/u"},
      // Capitals are no style tags: they vanish and change nothing.
      {"<B>x</B>", "x"},
      {"<color=clRed>r</color>n", "rn @0:color=255 @1:/color"},
      {"<color=$FF0000>b", "b @0:color=16711680"},
      {"<color=0x00FF00>g", "g @0:color=65280"},
      {"<color=123>g", "g @0:color=123"},
      {"<color=clBtnFace>f", "f @0:color=" + std::to_string(clBtnFace)},
      // Unreadable values fall back to the base font colour.
      {"<color=clNoSuch>q", "q @0:color=" + std::to_string(kDefault)},
      {"<color=12z>q", "q @0:color=" + std::to_string(kDefault)},
      {"<color=>q", "q @0:color=" + std::to_string(kDefault)},
      {"<color=clNone>q", "q @0:color=" + std::to_string(kDefault)},
      // Unknown tags and an unterminated "<" are dropped.
      {"a<br>b<font size=2>c", "abc"},
      {"a<b", "a"},
      {"<>x<", "x"},
      {"a>b", "a>b"},
      // Line ends: CR stays, CR LF keeps the CR, a lone LF becomes a CR.
      {"a\r\nb\nc\rd", "a\rb\rc\rd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(ParseMarkup(c.text)), c.expected) << c.text;
  }
}

TEST(MarkupParse, StripTags) {
  EXPECT_EQ(StripTags("<b>Bold</b> and <color=clRed>red</color>"), "Bold and red");
  EXPECT_EQ(StripTags("a<unknown>b"), "ab");
  EXPECT_EQ(StripTags("a<unterminated"), "a");
  EXPECT_EQ(StripTags("x > y"), "x > y");
  EXPECT_EQ(StripTags("\xC0\xE1<i>\xE2</i>"), "\xC0\xE1\xE2");
}

TEST(MarkupWidths, EachCharacterInTheStyleInForce) {
  // Width: 10 plain, 20 bold, 30 bold-italic; a CR is measured as a space.
  auto measure = [](unsigned char ch, TFontStyles style) {
    EXPECT_NE(ch, '\r');
    if (ch == ' ') return 4;
    if ((style & fsBold) && (style & fsItalic)) return 30;
    return style & fsBold ? 20 : 10;
  };
  TMarkup m = ParseMarkup("a<b>b<i>c</i></b>d\re");
  EXPECT_EQ(MarkupCharWidths(m, 0, measure), (std::vector<int>{10, 20, 30, 10, 4, 10}));
  // Several tags at one position all apply before the character is measured.
  EXPECT_EQ(MarkupCharWidths(ParseMarkup("<b><i>x"), 0, measure), std::vector<int>{30});
  // The base style counts, and a closing tag turns it off.
  EXPECT_EQ(MarkupCharWidths(ParseMarkup("x</b>y"), fsBold, measure), (std::vector<int>{20, 10}));
}

TEST(MarkupBreak, LineBreakingRules) {
  struct Case {
    const char* plain;
    int maxWidth;
    bool wrap;
    std::vector<std::size_t> starts;
  } cases[] = {
      {"aaa bbb", 100, true, {0}},
      {"aaa bbb", 60, true, {0, 4}},        // breaks after the space
      {"aaa bbb", 30, true, {0, 4}},        // "aaa" fits exactly
      {"aa bb cc dd", 50, true, {0, 6}},    // last space that keeps the line within
      {"aaa bbb", 60, false, {0}},          // no wrapping: one line
      {"a\rb", 100, true, {0, 2}},          // CR ends the line
      {"a\rb", 100, false, {0}},
      {"ab\r", 100, true, {0}},             // a final CR adds no empty line
      {"a\r\rb", 100, true, {0, 2, 3}},
      {"abcdefgh", 35, true, {0, 3, 6}},    // no space: before the overflowing character
      {"ab cdefghij", 45, true, {0, 3, 7}}, // a long word after a space
      {"abc", 15, true, {0}},               // the second character overflows: one line
      {"abc", 5, true, {0}},                // not even one character fits
      {"abc", -10, true, {0}},
      {"", 10, true, {0}},
      {" abc", 25, true, {0, 2}},           // a leading space is no break point
  };
  for (const Case& c : cases) {
    std::string plain = c.plain;
    std::vector<int> widths(plain.size(), 10);
    EXPECT_EQ(BreakMarkupLines(plain, widths, c.maxWidth, c.wrap), c.starts)
        << '"' << c.plain << "\" in " << c.maxWidth;
  }
}

TEST(MarkupBreak, UsesEachCharactersOwnWidth) {
  // "ii WW": i is 2, W is 20, the space 5.
  std::string plain = "ii WW";
  std::vector<int> widths = {2, 2, 5, 20, 20};
  EXPECT_EQ(BreakMarkupLines(plain, widths, 49, true), (std::vector<std::size_t>{0}));
  EXPECT_EQ(BreakMarkupLines(plain, widths, 40, true), (std::vector<std::size_t>{0, 3}));
  // At 25 the second line "WW" overflows at its second character, which
  // drops every break, the earlier one included.
  EXPECT_EQ(BreakMarkupLines(plain, widths, 25, true), (std::vector<std::size_t>{0}));
}

TEST(MarkupRuns, SplitAtTagsAndLines) {
  TMarkup m = ParseMarkup("ab<b>cd <color=clRed>ef</color></b>g\rh");
  std::vector<int> widths(m.Plain.size(), 10);
  std::vector<std::size_t> starts = BreakMarkupLines(m.Plain, widths, 55, true);
  ASSERT_EQ(starts, (std::vector<std::size_t>{0, 5, 9}));
  std::vector<TMarkupRun> runs = LayoutMarkupRuns(m, widths, starts, 0);
  struct Expected {
    std::size_t line, start;
    int x;
    std::string text;
    TFontStyles style;
    TColor color;
  } expected[] = {
      {0, 0, 0, "ab", 0, clDefault},  {0, 2, 20, "cd ", fsBold, clDefault},
      {1, 5, 0, "ef", fsBold, clRed}, {1, 7, 20, "g ", 0, clDefault},
      {2, 9, 0, "h", 0, clDefault},
  };
  ASSERT_EQ(runs.size(), std::size(expected));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].Line, expected[i].line) << i;
    EXPECT_EQ(runs[i].X, expected[i].x) << i;
    EXPECT_EQ(runs[i].Start, expected[i].start) << i;
    EXPECT_EQ(runs[i].Text, expected[i].text) << i;
    EXPECT_EQ(runs[i].Style, expected[i].style) << i;
    EXPECT_EQ(runs[i].Color, expected[i].color) << i;
  }
}

TEST(MarkupRuns, TagsAtTheEndAndEmptyText) {
  EXPECT_TRUE(LayoutMarkupRuns(ParseMarkup(""), {}, {0}, 0).empty());
  TMarkup m = ParseMarkup("<b></b>x<i>");
  std::vector<TMarkupRun> runs = LayoutMarkupRuns(m, {7}, {0}, fsUnderline);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].Text, "x");
  EXPECT_EQ(runs[0].Style, fsUnderline);
  EXPECT_EQ(runs[0].Width, 7);
}

}  // namespace
}  // namespace components
