// Frames, group-box borders, mark-up and colours painted into memory
// bitmaps and read back pixel by pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ui/font.h"
#include "base/handle_win.h"
#include "base/wide_win.h"
#include "components/ui/draw.h"
#include "components/ui/markup_draw.h"
#include "components/ui/tests/canvas.h"

namespace components {
namespace {

using testing::MemoryCanvas;
using testing::Rgb;

// Fonts without anti-aliasing, so that text pixels have exact colours.
HFONT TestFont(int pixels, bool bold = false) {
  LOGFONTW lf{};
  lf.lfHeight = -pixels;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = RUSSIAN_CHARSET;
  lf.lfQuality = NONANTIALIASED_QUALITY;
  wcscpy(lf.lfFaceName, L"Tahoma");
  return CreateFontIndirectW(&lf);
}

struct PixelCase {
  int x, y;
  COLORREF color;
  const char* what;
};

void ExpectPixels(const MemoryCanvas& c, const std::vector<PixelCase>& cases) {
  for (const PixelCase& p : cases) {
    EXPECT_EQ(Rgb(c.Pixel(p.x, p.y)), Rgb(p.color)) << p.what << " at (" << p.x << ", " << p.y << ")";
  }
}

TEST(Colors, SystemColoursResolveBeforeMixing) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(ColorToRGB(clBtnFace), face);
  EXPECT_EQ(ColorToRGB(clRed), RGB(255, 0, 0));
  EXPECT_EQ(static_cast<COLORREF>(MixColors(clBtnFace, clWhite)),
            RGB((GetRValue(face) + 255) / 2, (GetGValue(face) + 255) / 2, (GetBValue(face) + 255) / 2));
  EXPECT_EQ(static_cast<COLORREF>(LightFaceColor()),
            static_cast<COLORREF>(LightFaceRgb(static_cast<TColor>(face))));
  EXPECT_EQ(static_cast<COLORREF>(ColorAdjust(clBtnFace, 128)), face);
}

TEST(PanelFrame, PassesShrinkAndRightBottomLieInside) {
  MemoryCanvas c(20, 20, RGB(255, 255, 255));
  TPanelFrame f;
  f.SetColor(clRed);
  f.SetLines(flLeft | flBottom);
  f.SetWidth(2);
  f.Draw(c.Dc(), {0, 0, 20, 20}, clWhite);
  const COLORREF red = RGB(255, 0, 0), white = RGB(255, 255, 255);
  ExpectPixels(c, {
      {0, 0, red, "left, pass 1"},    {0, 19, red, "left/bottom corner"},
      {1, 0, white, "pass 2 starts a pixel lower"}, {1, 1, red, "left, pass 2"},
      {1, 18, red, "bottom, pass 2"}, {19, 19, red, "bottom, pass 1"},
      {19, 18, white, "no right line"}, {10, 0, white, "no top line"},
      {18, 18, red, "bottom, pass 2 end"}, {19, 17, white, "inside"},
  });
  EXPECT_EQ(c.Count(red, 0, 0, 20, 20), 20 + 18 + 19 + 17);
}

TEST(PanelFrame, NoLinesDrawNothingAndClNoneUsesTheBackground) {
  MemoryCanvas c(10, 10, RGB(1, 2, 3)), reference(10, 10, RGB(1, 2, 3));
  TPanelFrame f;
  f.SetWidth(5);
  f.Draw(c.Dc(), {0, 0, 10, 10}, clWhite);
  EXPECT_TRUE(c.SameAs(reference));

  f.SetLines(flTop | flRight);
  f.SetColor(clNone);
  f.Draw(c.Dc(), {0, 0, 10, 10}, clYellow);
  EXPECT_EQ(Rgb(c.Pixel(4, 0)), Rgb(RGB(255, 255, 0)));
  EXPECT_EQ(Rgb(c.Pixel(9, 4)), Rgb(RGB(255, 255, 0)));
}

TEST(PanelFrame, SettersNotifyOnlyOnChange) {
  TPanelFrame f;
  int changes = 0, widths = 0;
  f.OnChange = [&] { ++changes; };
  f.OnWidthChange = [&] { ++widths; };
  f.SetColor(clWindowText);  // the default
  f.SetWidth(1);
  f.SetLines(0);
  EXPECT_EQ(changes, 0);
  f.SetWidth(3);
  f.SetColor(clBlack);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(widths, 1);
  EXPECT_FALSE(f.IsDefault());  // width 3
  f.SetWidth(1);
  EXPECT_TRUE(f.IsDefault());   // black, no lines, solid, 1
  TPanelFrame other;
  other.SetLines(flTop);
  other.SetStyle(TPenStyle::psDot);
  f.Assign(&other);
  EXPECT_EQ(f.Lines(), static_cast<TFrameLines>(flTop));
  EXPECT_EQ(f.Color(), clWindowText);
  f.Assign(nullptr);
  EXPECT_EQ(f.Lines(), 0u);
  EXPECT_EQ(f.Style(), TPenStyle::psSolid);
  RECT r = other.AdjustRect({0, 0, 10, 10});
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.left, 0);
}

TEST(PanelFrame, DeviceContextFormDrawsOneWideLinePerSide) {
  MemoryCanvas c(20, 20, RGB(255, 255, 255));
  TPanelFrame f;
  f.SetColor(clBlue);
  f.SetLines(flTop);
  f.SetWidth(3);
  f.DrawLines(c.Dc(), {0, 10, 20, 20});
  // A 3-pixel pen centred on y 10.
  EXPECT_EQ(c.Count(RGB(0, 0, 255), 2, 9, 18, 12), 16 * 3);
  EXPECT_EQ(c.Count(RGB(0, 0, 255), 0, 0, 20, 8), 0);
  EXPECT_EQ(c.Count(RGB(0, 0, 255), 0, 13, 20, 20), 0);
}

TEST(Heading, AlignmentAndBackground) {
  const COLORREF bg = RGB(0xEE, 0xEE, 0xEE), text = RGB(0, 0, 0x80);
  struct Case {
    int alignment;
    int firstMin, firstMax, lastMin, lastMax;  // ink columns of the title row
  } cases[] = {
      {0, 0, 3, 60, 200},
      {1, 100, 240, 290, 300},
      {2, 40, 120, 180, 260},
  };
  const std::string title = "\xC7\xE0\xE3\xEE\xEB\xEE\xE2\xEE\xEA";  // "Заголовок"
  for (const Case& k : cases) {
    MemoryCanvas c(300, 60, RGB(1, 2, 3));
    DrawHeading(c.Dc(), {0, 0, 300, 60}, static_cast<TColor>(text), static_cast<TColor>(bg), title, "", k.alignment,
                true, false);
    EXPECT_EQ(Rgb(c.Pixel(0, 0)), Rgb(bg)) << "filled unless transparent";
    const int first = c.FirstColumnNot(bg), last = c.LastColumnNot(bg);
    EXPECT_GE(first, k.firstMin) << k.alignment;
    EXPECT_LE(first, k.firstMax) << k.alignment;
    EXPECT_GE(last, k.lastMin) << k.alignment;
    EXPECT_LE(last, k.lastMax) << k.alignment;
  }
  // Transparent: only the text is drawn.
  MemoryCanvas c(300, 60, RGB(1, 2, 3));
  DrawHeading(c.Dc(), {0, 0, 300, 60}, static_cast<TColor>(text), static_cast<TColor>(bg), title, "Sub", 0, true,
              true);
  EXPECT_EQ(Rgb(c.Pixel(299, 59)), Rgb(RGB(1, 2, 3)));
}

TEST(GroupBox, RoundedFrameSegmentsAndShadows) {
  MemoryCanvas c(60, 40);
  base::UniqueGdiObject font(TestFont(11));
  SelectObject(c.Dc(), font.get());
  GroupBoxLook look;
  look.RoundedFrame = true;
  look.Color = clWhite;
  PaintGroupBox(c.Dc(), {60, 40}, look);

  const COLORREF bg = RGB(0x12, 0x34, 0x56), in = RGB(255, 255, 255);
  const COLORREF g = GetSysColor(COLOR_GRAYTEXT);
  const COLORREF s1 = static_cast<COLORREF>(AdjustRgb(static_cast<TColor>(g), 0xA8));
  const COLORREF s2 = static_cast<COLORREF>(AdjustRgb(static_cast<TColor>(s1), 0x99));
  ASSERT_NE(s1, s2);
  // No caption: T = 0. Outline L 0, R 57, B 37; shadows at R 58/59, B 38/39.
  ExpectPixels(c, {
      {0, 0, bg, "top-left corner stays open"}, {2, 0, bg, "top line starts at L+3"},
      {3, 0, g, "top line"},                    {54, 0, g, "top line end"},
      {55, 0, bg, "top-right corner open"},     {55, 1, g, "top-right angle"},
      {56, 2, g, "top-right angle"},            {57, 2, bg, "right edge starts at T+3"},
      {57, 3, g, "right edge"},                 {57, 34, g, "right edge end"},
      {56, 36, g, "bottom-right angle"},        {55, 36, g, "bottom-right angle"},
      {54, 37, g, "bottom edge"},               {3, 37, g, "bottom edge end"},
      {2, 37, bg, "bottom-left corner open"},   {1, 35, g, "bottom-left angle"},
      {0, 34, g, "left edge"},                  {0, 3, g, "left edge top"},
      {0, 35, bg, "left edge stops"},           {1, 1, g, "top-left angle"},
      {2, 1, g, "top-left angle"},
      {56, 10, in, "inner right edge"},         {30, 36, in, "inner bottom edge"},
      {1, 20, in, "inner left edge"},           {2, 34, in, "inner bottom-left angle"},
      {30, 1, bg, "no inner top line"},
      {4, 38, s1, "first shadow bottom"},       {55, 38, s1, "first shadow bottom end"},
      {58, 4, s1, "first shadow right"},        {58, 35, s1, "first shadow right end"},
      {57, 36, s1, "first shadow angle"},       {58, 3, bg, "first shadow starts at T+4"},
      {5, 39, s2, "second shadow bottom"},      {57, 38, s2, "second shadow angle"},
      {59, 5, s2, "second shadow right"},       {59, 36, s2, "second shadow right end"},
      {58, 37, s2, "second shadow angle"},      {59, 39, bg, "outer corner open"},
      {4, 39, bg, "second shadow starts at L+5"}, {59, 4, bg, "second shadow starts at T+5"},
      {30, 20, bg, "inside untouched"},
  });
}

TEST(GroupBox, RoundedFrameWithCaption) {
  MemoryCanvas c(120, 50);
  base::UniqueGdiObject font(TestFont(11));
  SelectObject(c.Dc(), font.get());
  SIZE zero{};
  GetTextExtentPoint32W(c.Dc(), L"0", 1, &zero);
  const int T = zero.cy / 2 + 1;
  GroupBoxLook look;
  look.RoundedFrame = true;
  look.Color = clWhite;
  look.Caption = "  \xCF\xF3\xF2\xFC  ";  // "Путь", trimmed when drawn
  PaintGroupBox(c.Dc(), {120, 50}, look);
  const COLORREF g = GetSysColor(COLOR_GRAYTEXT), white = RGB(255, 255, 255);
  EXPECT_EQ(Rgb(c.Pixel(5, T)), Rgb(g)) << "top line before the caption";
  EXPECT_EQ(Rgb(c.Pixel(9, T)), Rgb(white)) << "the caption's leading space hides the line";
  EXPECT_EQ(Rgb(c.Pixel(110, T)), Rgb(g)) << "top line after the caption";
  EXPECT_EQ(Rgb(c.Pixel(5, T - 1)), Rgb(RGB(0x12, 0x34, 0x56)));
  EXPECT_GT(c.Count(GetSysColor(COLOR_ACTIVECAPTION), 8, 1, 60, 1 + zero.cy), 5)
      << "caption in the active-caption colour";
}

TEST(GroupBox, EtchedSingleAndDoubleLines) {
  base::UniqueGdiObject font(TestFont(11));
  const COLORREF bg = RGB(0x12, 0x34, 0x56);
  const COLORREF sh = GetSysColor(COLOR_BTNSHADOW), hi = GetSysColor(COLOR_BTNHIGHLIGHT);
  ASSERT_NE(sh, hi);
  int m;
  {
    MemoryCanvas c(50, 30);
    SelectObject(c.Dc(), font.get());
    SIZE zero{};
    GetTextExtentPoint32W(c.Dc(), L"0", 1, &zero);
    m = zero.cy / 2;
    GroupBoxLook look;  // all four borders, no caption
    PaintGroupBox(c.Dc(), {50, 30}, look);
    ExpectPixels(c, {
        {0, m, sh, "top shadow"},       {48, m, sh, "top shadow end"},
        {49, m, bg, "top shadow stops at W-1"},
        {20, m + 1, hi, "top highlight"}, {0, m + 1, sh, "left shadow over the highlight"},
        {1, m + 1, hi, "left highlight"}, {0, 27, sh, "left shadow end"},
        {20, 28, sh, "bottom shadow"},  {20, 29, hi, "bottom highlight"},
        {49, m + 1, hi, "right highlight"}, {48, m + 1, sh, "right shadow"},
        {49, 28, hi, "right highlight over the bottom shadow"},
        {20, m - 1, bg, "above the top line"}, {20, 15, bg, "inside"},
    });
  }
  {
    MemoryCanvas c(50, 30);
    SelectObject(c.Dc(), font.get());
    GroupBoxLook look;
    look.Borders = btTop | btLeft;
    look.DoubleLine = true;
    PaintGroupBox(c.Dc(), {50, 30}, look);
    ExpectPixels(c, {
        {0, m - 2, hi, "first highlight"}, {49, m - 2, hi, "first highlight to W"},
        {0, m - 1, sh, "first shadow"},    {0, m, bg, "second highlight starts at x 1"},
        {1, m, hi, "second highlight from x 1"},
        {1, m + 1, sh, "second shadow from x 1 with a left border"},
        {0, m + 1, bg, "left border starts at m+2"}, {0, m + 2, sh, "left shadow"},
        {1, m + 2, hi, "left highlight"},  {20, 28, bg, "no bottom border"},
        {49, 20, bg, "no right border"},
    });
  }
  {
    MemoryCanvas c(50, 30);
    SelectObject(c.Dc(), font.get());
    GroupBoxLook look;
    look.Borders = btTop;
    look.DoubleLine = true;
    PaintGroupBox(c.Dc(), {50, 30}, look);
    EXPECT_EQ(Rgb(c.Pixel(0, m + 1)), Rgb(sh)) << "second shadow from x 0 without a left border";
    EXPECT_EQ(Rgb(c.Pixel(0, m)), Rgb(bg)) << "second highlight from x 1";
  }
}

TEST(GroupBox, DisabledCaptionIsEmbossedAndExtTextEndsBeforeTheEdge) {
  MemoryCanvas c(200, 40, RGB(255, 255, 255));
  base::UniqueGdiObject font(TestFont(11));
  SelectObject(c.Dc(), font.get());
  SIZE zero{};
  GetTextExtentPoint32W(c.Dc(), L"0", 1, &zero);
  GroupBoxLook look;
  look.Borders = 0;
  look.Enabled = false;
  look.Color = clWhite;
  look.Caption = "Caption";
  look.LeftCaptionText = "1.";
  look.ExtText = "(ext)";
  PaintGroupBox(c.Dc(), {200, 40}, look);
  const COLORREF sh = GetSysColor(COLOR_BTNSHADOW), grey = GetSysColor(COLOR_GRAYTEXT);
  EXPECT_GT(c.Count(sh, 0, 0, 100, 40), 10) << "caption in the shadow colour";
  EXPECT_EQ(c.Count(GetSysColor(COLOR_WINDOWTEXT), 0, 0, 100, 40), 0);
  if (grey != sh) {
    int last = -1;
    for (int x = 0; x < 200; ++x)
      if (c.Count(grey, x, 0, x + 1, 40) > 0) last = x;
    EXPECT_GT(last, 150);
    EXPECT_LT(last, 200 - zero.cy) << "ext text ends h pixels before the right edge";
  }
  EXPECT_EQ(GroupBoxCaptionText(look), " 1. Caption ");
}

TEST(GroupBox, DisplayRect) {
  struct Case {
    bool caption;
    int borderWidth;
    RECT expected;
  } cases[] = {
      {true, 0, {2, 15, 97, 57}},
      {false, 0, {2, 2, 97, 57}},  // no caption band
      {true, -1, {2, 15, 97, 57}}, // negative widths are ignored
      {true, 5, {7, 20, 92, 52}},
  };
  for (const Case& c : cases) {
    RECT r = GroupBoxDisplayRect({100, 60}, c.caption, 13, c.borderWidth);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top) << c.caption << c.borderWidth;
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
}

// Draws mark-up black on white into a fresh canvas.
struct Drawn {
  explicit Drawn(int width = 200) : canvas(width, 60, RGB(255, 255, 255)) {}
  MemoryCanvas canvas;
  int height = 0;
};

void DrawInto(Drawn& d, HFONT font, const std::string& text, UINT flags = DT_LEFT, bool wrap = false,
              int width = 0) {
  RECT r{0, 0, width ? width : d.canvas.Width(), 60};
  d.height = DrawMarkupText(d.canvas.Dc(), font, clBlack, text, flags, wrap, r);
}

TEST(Markup, ColourTagColoursOnlyItsLetter) {
  base::UniqueGdiObject font(TestFont(20, true));
  Drawn d;
  DrawInto(d, static_cast<HFONT>(font.get()), "H<color=clRed>W</color>H");
  HDC dc = d.canvas.Dc();
  SelectObject(dc, font.get());
  SIZE h{}, hw{};
  GetTextExtentPoint32W(dc, L"H", 1, &h);
  GetTextExtentPoint32W(dc, L"HW", 2, &hw);
  const COLORREF red = RGB(255, 0, 0), black = RGB(0, 0, 0);
  EXPECT_GT(d.canvas.Count(red, h.cx, 0, hw.cx, 60), 10);
  EXPECT_EQ(d.canvas.Count(red, 0, 0, h.cx, 60), 0);
  EXPECT_EQ(d.canvas.Count(red, hw.cx, 0, 200, 60), 0);
  EXPECT_GT(d.canvas.Count(black, hw.cx, 0, 200, 60), 10) << "base colour after </color>";
  EXPECT_EQ(d.canvas.Count(black, h.cx, 0, hw.cx, 60), 0);
}

TEST(Markup, CapitalTagsAreNoStyleTags) {
  base::UniqueGdiObject font(TestFont(16));
  HFONT f = static_cast<HFONT>(font.get());
  Drawn caps, plain, bold;
  DrawInto(caps, f, "<u></u>ab<B>cd</B>ef");
  DrawInto(plain, f, "<u></u>abcdef");
  DrawInto(bold, f, "<u></u>ab<b>cd</b>ef");
  EXPECT_TRUE(caps.canvas.SameAs(plain.canvas));
  EXPECT_FALSE(bold.canvas.SameAs(plain.canvas));
}

TEST(Markup, RunsMeetWhereTheLayoutPutsThem) {
  // A tag pair that changes nothing still cuts the text into two runs; no
  // glyph may move because of it, however long the first run is.
  for (HFONT f : {ui::GetFont(ui::FontSpec{}), ui::GetFont(ui::FontSpec{.name = "Arial", .pointSize = 9})}) {
    const std::string text =
        "\xC4\xEB\xE8\xED\xED\xFB\xE9 \xF2\xE5\xEA\xF1\xF2 \xEF\xE5\xF0\xE5\xED\xEE\xF1\xE8\xF2\xF1\xFF "
        "\xEF\xEE \xF1\xEB\xEE\xE2\xE0\xEC: ";  // "Длинный текст переносится по словам: "
    Drawn whole(500), cut(500);
    DrawInto(whole, f, "<u></u>" + text + "end of the line");
    DrawInto(cut, f, "<u></u>" + text + "<i></i>end of the line");
    ASSERT_LT(whole.canvas.LastColumnNot(RGB(255, 255, 255)), 490);
    EXPECT_TRUE(whole.canvas.SameAs(cut.canvas));
  }
}

TEST(Markup, TextWithoutTagsIsPlainDrawText) {
  base::UniqueGdiObject font(TestFont(13));
  const UINT flags = DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS;
  const std::string text = "\xD2\xE5\xEA\xF1\xF2 a > b \xE1\xE5\xE7 \xF2\xE5\xE3\xEE\xE2";  // "Текст a > b без тегов"
  Drawn ours;
  DrawInto(ours, static_cast<HFONT>(font.get()), text, flags, true, 120);
  MemoryCanvas theirs(200, 60, RGB(255, 255, 255));
  SelectObject(theirs.Dc(), font.get());
  RECT r{0, 0, 120, 60};
  std::wstring w = base::Wide(text);
  int height = DrawTextW(theirs.Dc(), w.c_str(), -1, &r, flags);
  EXPECT_TRUE(ours.canvas.SameAs(theirs));
  EXPECT_EQ(ours.height, height);
}

TEST(Markup, HeightCountsWrappedLines) {
  base::UniqueGdiObject font(TestFont(13));
  HFONT f = static_cast<HFONT>(font.get());
  Drawn one;
  DrawInto(one, f, "<b>one</b>", DT_LEFT, true);
  ASSERT_GT(one.height, 0);
  Drawn three;
  DrawInto(three, f, "<b>one</b>\rtwo three four five six", DT_LEFT, true, 80);
  EXPECT_EQ(three.height, 3 * one.height);
  // A word that cannot be broken after its first character stays one line.
  Drawn narrow;
  DrawInto(narrow, f, "<b>WWWW</b>", DT_LEFT, true, 12);
  EXPECT_EQ(narrow.height, one.height);
  // A second line starts at the left edge, below the first.
  EXPECT_GT(three.canvas.Count(RGB(0, 0, 0), 0, one.height, 10, 2 * one.height), 0);
}

}  // namespace
}  // namespace components
