// The tip panel and the mark-up label painted into memory bitmaps.
#include <gtest/gtest.h>

#include <string>

#include "base/handle_win.h"
#include "components/ui/label_paint.h"
#include "components/ui/markup_draw.h"
#include "components/ui/tests/canvas.h"
#include "components/ui/tip_paint.h"

namespace components {
namespace {

using testing::MemoryCanvas;
using testing::Rgb;

// Background of most canvases, so that painted pixels differ from unpainted ones.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A negative lfHeight asks for a character height of that many pixels; non-antialiased glyphs keep
// text pixels exactly the font colour, so pixel counts and comparisons are exact.
HFONT TestFont(int pixels) {
  LOGFONTW lf{};
  lf.lfHeight = -pixels;
  lf.lfCharSet = RUSSIAN_CHARSET;
  lf.lfQuality = NONANTIALIASED_QUALITY;
  wcscpy(lf.lfFaceName, L"Tahoma");
  return CreateFontIndirectW(&lf);
}

// A solid 32 x 32 icon.
class SolidIcon {
 public:
  // Fills a colour bitmap with `c` and clears a monochrome mask to black; CreateIconIndirect makes
  // its own bitmaps from them, so both are deleted here and only the icon is kept until the
  // destructor.
  explicit SolidIcon(COLORREF c) {
    HDC screen = GetDC(nullptr);
    HBITMAP color = CreateCompatibleBitmap(screen, 32, 32);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, color);
    HBRUSH b = CreateSolidBrush(c);
    RECT r{0, 0, 32, 32};
    FillRect(dc, &r, b);
    DeleteObject(b);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    HBITMAP mask = CreateBitmap(32, 32, 1, 1, nullptr);
    HDC mdc = CreateCompatibleDC(nullptr);
    old = SelectObject(mdc, mask);
    PatBlt(mdc, 0, 0, 32, 32, BLACKNESS);  // opaque everywhere
    SelectObject(mdc, old);
    DeleteDC(mdc);
    // TRUE marks an icon, for which the hot-spot values are ignored.
    ICONINFO info{TRUE, 0, 0, mask, color};
    icon_ = CreateIconIndirect(&info);
    DeleteObject(color);
    DeleteObject(mask);
  }
  ~SolidIcon() { DestroyIcon(icon_); }
  HICON Get() const { return icon_; }

 private:
  HICON icon_;
};

// Defaults shared by the tip tests: white panel, black text, the given font; each test sets the
// rest.
TipPanelLook TipLook(HFONT font, const std::string& caption) {
  TipPanelLook look;
  look.Caption = caption;
  look.Color = clWhite;
  look.FontColor = clBlack;
  look.Font = font;
  return look;
}

// The first row (from the top) with a pixel of `c` in columns [x0, x1).
int FirstRowWith(const MemoryCanvas& canvas, COLORREF c, int x0, int x1) {
  for (int y = 0; y < canvas.Height(); ++y)
    if (canvas.Count(c, x0, y, x1, y + 1) > 0) return y;
  return -1;
}

TEST(TipPanel, NoImageDrawsTheBarAtSixAndTextFromTwelve) {
  base::UniqueGdiObject font(TestFont(13));
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT), grey = GetSysColor(COLOR_GRAYTEXT);
  for (bool enabled : {true, false}) {
    MemoryCanvas c(200, 60, kWhite);
    TipPanelLook look = TipLook(static_cast<HFONT>(font.get()), "Hint text");
    look.NoImage = true;
    look.Enabled = enabled;
    // Red text keeps text pixels apart from the bar, which must keep the window-text or grey-text
    // system colour whatever FontColor is.
    look.FontColor = clRed;
    PaintTipPanel(c.Dc(), {200, 60}, look);
    const COLORREF bar = enabled ? text : grey;
    EXPECT_EQ(Rgb(c.Pixel(6, 5)), Rgb(bar)) << enabled;
    EXPECT_EQ(Rgb(c.Pixel(7, 5)), Rgb(bar)) << enabled;
    EXPECT_EQ(Rgb(c.Pixel(5, 5)), Rgb(kWhite));
    EXPECT_EQ(Rgb(c.Pixel(8, 5)), Rgb(kWhite));
    // One line of 13-pixel text ends well above row 40, so the bar is gone there.
    EXPECT_EQ(Rgb(c.Pixel(6, 40)), Rgb(kWhite)) << "the bar spans only the text";
    // Text (in red) starts at x 12, at the top edge + 2.
    int first = -1;
    // Columns are scanned left to right for the first red pixel; 12 to 14 allows for the glyph's
    // left bearing.
    for (int x = 0; x < 200 && first < 0; ++x)
      if (c.Count(RGB(255, 0, 0), x, 0, x + 1, 60)) first = x;
    EXPECT_GE(first, 12);
    EXPECT_LE(first, 14);
    EXPECT_EQ(FirstRowWith(c, bar, 6, 8), 2);
  }
}

// Cases: enabled shows the own image; disabled without a stored image shows the disabled one;
// disabled with ImageStored still shows the own image.
TEST(TipPanel, DisabledShowsTheDisabledImageUnlessAnOwnOneWasGiven) {
  base::UniqueGdiObject font(TestFont(13));
  SolidIcon own(RGB(255, 0, 0)), disabled(RGB(0, 0, 255));
  struct Case {
    bool enabled, stored;
    COLORREF expected;
  } cases[] = {
      {true, false, RGB(255, 0, 0)},
      {false, false, RGB(0, 0, 255)},
      {false, true, RGB(255, 0, 0)},
  };
  for (const Case& k : cases) {
    MemoryCanvas c(200, 40, kWhite);
    TipPanelLook look = TipLook(static_cast<HFONT>(font.get()), "x");
    look.Image = own.Get();
    look.DisabledImage = disabled.Get();
    look.Enabled = k.enabled;
    look.ImageStored = k.stored;
    PaintTipPanel(c.Dc(), {200, 40}, look);
    EXPECT_EQ(Rgb(c.Pixel(16, 20)), Rgb(k.expected)) << k.enabled << k.stored;
    // A 32-pixel icon centred in a 40-pixel panel starts at row (40 - 32) / 2 = 4, so row 4 has
    // the icon colour and row 3 is still white.
    EXPECT_EQ(Rgb(c.Pixel(0, 4)), Rgb(k.expected)) << "icon centred vertically";
    EXPECT_EQ(Rgb(c.Pixel(0, 3)), Rgb(kWhite));
  }
}

TEST(TipPanel, VertCenterCentresShortTextAndClipsTallText) {
  base::UniqueGdiObject font(TestFont(13));
  const COLORREF black = RGB(0, 0, 0);
  MemoryCanvas shortText(120, 80, kWhite);
  TipPanelLook look = TipLook(static_cast<HFONT>(font.get()), "One line");
  look.NoImage = true;
  look.VertCenter = true;
  PaintTipPanel(shortText.Dc(), {120, 80}, look);
  // One line in an 80-pixel panel lands near the middle; 25 to 40 allows for font ascent and
  // rounding.
  const int top = FirstRowWith(shortText, black, 12, 120);
  EXPECT_GT(top, 25);
  EXPECT_LT(top, 40);

  MemoryCanvas tall(120, 40, kWhite);
  look.Caption = "many words that wrap into far more lines than the panel can show at once";
  PaintTipPanel(tall.Dc(), {120, 40}, look);
  // Text taller than the panel starts at the top instead of a negative offset that would hide its
  // first lines.
  EXPECT_LE(FirstRowWith(tall, black, 12, 120), 3) << "starts at the top, not centred upwards";
  EXPECT_EQ(Rgb(tall.Pixel(6, 0)), Rgb(GetSysColor(COLOR_WINDOWTEXT))) << "bar from the top";
}

TEST(TipPanel, WebStyleNeedsBothBrackets) {
  base::UniqueGdiObject font(TestFont(13));
  HFONT f = static_cast<HFONT>(font.get());
  auto paint = [f](const std::string& caption, bool web) {
    auto c = std::make_unique<MemoryCanvas>(200, 40, kWhite);
    TipPanelLook look = TipLook(f, caption);
    look.NoImage = true;
    look.WebStyle = web;
    PaintTipPanel(c->Dc(), {200, 40}, look);
    return c;
  };
  // Without ">" the caption is plain text, "<b" included.
  EXPECT_TRUE(paint("a <b bold", true)->SameAs(*paint("a <b bold", false)));
  EXPECT_FALSE(paint("a <b bold", true)->SameAs(*paint("a  bold", false)));
  // With both, the tags are mark-up.
  EXPECT_TRUE(paint("a <u></u>bold", true)->SameAs(*paint("a bold", false)));
}

TEST(TipPanel, FrameDrawnOverThePanel) {
  base::UniqueGdiObject font(TestFont(13));
  TPanelFrame frame;
  frame.SetLines(flLeft | flTop | flRight | flBottom);
  frame.SetColor(clGray);
  MemoryCanvas c(100, 40, RGB(1, 2, 3));
  TipPanelLook look = TipLook(static_cast<HFONT>(font.get()), "x");
  look.NoImage = true;
  look.Frame = &frame;
  PaintTipPanel(c.Dc(), {100, 40}, look);
  // Frame lines in clGray cover the outermost pixels on both the left and the bottom-right; one
  // pixel in, the panel's white fill replaces the background colour.
  EXPECT_EQ(Rgb(c.Pixel(0, 20)), Rgb(RGB(128, 128, 128)));
  EXPECT_EQ(Rgb(c.Pixel(99, 39)), Rgb(RGB(128, 128, 128)));
  EXPECT_EQ(Rgb(c.Pixel(1, 20)), Rgb(kWhite)) << "filled inside the frame";
}

DrawLabelLook LabelLook(HFONT font, const std::string& caption) {
  DrawLabelLook look;
  look.Caption = caption;
  look.Color = clWhite;
  look.FontColor = clBlack;
  look.Font = font;
  return look;
}

// Disabled labels are drawn from the tag-free text either way; standard drawing is checked for the
// shadow and highlight colours, the other mode for grey text, and AlwaysUseFontColor for the
// font's own colour.
TEST(DrawLabel, DisabledNeverShowsTags) {
  base::UniqueGdiObject font(TestFont(13));
  HFONT f = static_cast<HFONT>(font.get());
  for (bool standard : {true, false}) {
    MemoryCanvas tagged(150, 30), plain(150, 30);
    DrawLabelLook look = LabelLook(f, "<b>Disabled</b> <color=clRed>label</color>");
    look.Enabled = false;
    look.StandartDraw = standard;
    PaintDrawLabel(tagged.Dc(), {0, 0, 150, 30}, look);
    look.Caption = "Disabled label";
    PaintDrawLabel(plain.Dc(), {0, 0, 150, 30}, look);
    EXPECT_TRUE(tagged.SameAs(plain)) << standard;
    if (standard) {
      EXPECT_GT(plain.Count(GetSysColor(COLOR_BTNSHADOW), 0, 0, 150, 30), 10);
      EXPECT_GT(plain.Count(GetSysColor(COLOR_BTNHIGHLIGHT), 0, 0, 150, 30), 10);
    } else {
      EXPECT_GT(plain.Count(GetSysColor(COLOR_GRAYTEXT), 0, 0, 150, 30), 10);
    }
  }
  MemoryCanvas own(150, 30);
  DrawLabelLook look = LabelLook(f, "Own colour");
  look.Enabled = false;
  look.StandartDraw = false;
  look.AlwaysUseFontColor = true;
  look.FontColor = clRed;
  PaintDrawLabel(own.Dc(), {0, 0, 150, 30}, look);
  EXPECT_GT(own.Count(RGB(255, 0, 0), 0, 0, 150, 30), 10);
}

TEST(DrawLabel, CentredTransparentAndWebUnderline) {
  base::UniqueGdiObject font(TestFont(13));
  HFONT f = static_cast<HFONT>(font.get());
  const COLORREF black = RGB(0, 0, 0), bg = RGB(0x12, 0x34, 0x56);
  MemoryCanvas centred(150, 60);
  DrawLabelLook look = LabelLook(f, "Text");
  look.Transparent = true;
  PaintDrawLabel(centred.Dc(), {0, 0, 150, 60}, look);
  // With Transparent set the corner keeps the canvas's own background, which the test expects to
  // be this colour.
  EXPECT_EQ(Rgb(centred.Pixel(149, 0)), Rgb(bg)) << "transparent: no fill";
  const int top = FirstRowWith(centred, black, 0, 150);
  // A 13-pixel line centred in 60 pixels has its first black row between 18 and 30.
  EXPECT_GT(top, 18);
  EXPECT_LT(top, 30);

  MemoryCanvas web(150, 30, kWhite);
  look = LabelLook(f, "Link text");
  look.WebStyle = true;
  look.WordWrap = false;
  look.Centered = false;
  PaintDrawLabel(web.Dc(), {0, 0, 150, 30}, look);
  SIZE ext{};
  SelectObject(web.Dc(), f);
  GetTextExtentPoint32W(web.Dc(), L"Link text", 9, &ext);
  // The underline is expected on the last row of the text height.
  const int y = ext.cy - 1;
  EXPECT_EQ(Rgb(web.Pixel(0, y)), Rgb(black));
  EXPECT_EQ(Rgb(web.Pixel(4, y)), Rgb(black));
  EXPECT_EQ(Rgb(web.Pixel(2, y)), Rgb(kWhite)) << "one pixel in four";
  // Starting 2 pixels past the text width, the underline row has no black pixel.
  EXPECT_EQ(web.Count(black, ext.cx + 2, y, 150, y + 1), 0) << "only under the text";
}

TEST(DrawLabel, AutoSizeFitsTheText) {
  base::UniqueGdiObject font(TestFont(13));
  HFONT f = static_cast<HFONT>(font.get());
  MemoryCanvas c(10, 10);
  SelectObject(c.Dc(), f);
  SIZE ext{};
  GetTextExtentPoint32W(c.Dc(), L"Some text", 9, &ext);
  DrawLabelLook look = LabelLook(f, "Some <u></u>text");
  look.WordWrap = false;
  SIZE s = DrawLabelAutoSize(c.Dc(), 65, look);
  EXPECT_EQ(s.cx, ext.cx);
  // The empty "<u></u>" adds no width, and the height is one pixel more than the text extent.
  EXPECT_EQ(s.cy, ext.cy + 1);
  // Bold parts are measured bold, as they are drawn.
  look.Caption = "<b>Some text</b>";
  const int bold = DrawLabelAutoSize(c.Dc(), 65, look).cx;
  base::UniqueGdiObject boldFont(CreateStyledFont(f, fsBold));
  SelectObject(c.Dc(), boldFont.get());
  SIZE boldExt{};
  GetTextExtentPoint32W(c.Dc(), L"Some text", 9, &boldExt);
  SelectObject(c.Dc(), f);
  ASSERT_GT(boldExt.cx, ext.cx);
  EXPECT_EQ(bold, boldExt.cx);
  // A frame inside the label gets its room too.
  look.Caption = "Some text";
  TPanelFrame frame;
  frame.SetLines(flLeft | flTop | flRight | flBottom);
  frame.SetWidth(2);
  look.Frame = &frame;
  s = DrawLabelAutoSize(c.Dc(), 65, look);
  // A 2-pixel frame on all four sides adds 2 + 2 = 4 to both width and height.
  EXPECT_EQ(s.cx, ext.cx + 4);
  EXPECT_EQ(s.cy, ext.cy + 1 + 4);
}

}  // namespace
}  // namespace components
