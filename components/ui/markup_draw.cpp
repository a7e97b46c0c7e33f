#include "components/ui/markup_draw.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/handle_win.h"
#include "base/wide_win.h"
#include "components/ui/draw.h"
#include "base/ui/font.h"

namespace components {

HFONT CreateStyledFont(HFONT font, TFontStyles styles) {
  LOGFONTW lf{};
  GetObjectW(font, sizeof lf, &lf);
  lf.lfWeight = (styles & fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (styles & fsItalic) ? TRUE : FALSE;
  lf.lfUnderline = (styles & fsUnderline) ? TRUE : FALSE;
  return CreateFontIndirectW(&lf);
}

TFontStyles StylesOf(HFONT font) {
  LOGFONTW lf{};
  GetObjectW(font, sizeof lf, &lf);
  TFontStyles s = 0;
  if (lf.lfWeight >= FW_BOLD) s |= fsBold;
  if (lf.lfItalic) s |= fsItalic;
  if (lf.lfUnderline) s |= fsUnderline;
  return s;
}

namespace {

// The eight style variants of one font, made on first use, with a cache
// of character widths per variant.
class StyledFonts {
 public:
  StyledFonts(HDC dc, HFONT base) : dc_(dc), base_(base), baseStyle_(StylesOf(base)) {}

  HFONT Get(TFontStyles s) {
    if (s == baseStyle_) return base_;
    if (!fonts_[s]) fonts_[s].reset(CreateStyledFont(base_, s));
    return static_cast<HFONT>(fonts_[s].get());
  }

  int Width(unsigned char ch, TFontStyles s) {
    std::array<int, 256>& w = widths_[s];
    if (!known_[s]) {
      w.fill(-1);
      known_[s] = true;
    }
    if (w[ch] < 0) {
      HGDIOBJ old = SelectObject(dc_, Get(s));
      wchar_t wc = static_cast<wchar_t>(base::AnsiCharToUnicode(ch));
      ABC abc{};
      if (GetCharABCWidthsW(dc_, wc, wc, &abc)) {
        w[ch] = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
      } else {
        SIZE size{};
        GetTextExtentPoint32W(dc_, &wc, 1, &size);
        w[ch] = size.cx;
      }
      SelectObject(dc_, old);
    }
    return w[ch];
  }

  TFontStyles BaseStyle() const { return baseStyle_; }

 private:
  HDC dc_;
  HFONT base_;
  TFontStyles baseStyle_;
  std::array<base::UniqueGdiObject, 8> fonts_;
  std::array<std::array<int, 256>, 8> widths_{};
  std::array<bool, 8> known_{};
};

struct Layout {
  std::vector<int> widths;
  std::vector<std::size_t> lines;
  std::vector<TMarkupRun> runs;
  int lineHeight = 0;
};

Layout LayOut(HDC dc, StyledFonts& fonts, const TMarkup& markup, int maxWidth, bool wordWrap) {
  Layout l;
  l.widths = MarkupCharWidths(markup, fonts.BaseStyle(),
                              [&fonts](unsigned char ch, TFontStyles s) { return fonts.Width(ch, s); });
  l.lines = BreakMarkupLines(markup.Plain, l.widths, maxWidth, wordWrap);
  l.runs = LayoutMarkupRuns(markup, l.widths, l.lines, fonts.BaseStyle());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  l.lineHeight = tm.tmHeight + tm.tmExternalLeading;
  return l;
}

int DrawPlain(HDC dc, std::string_view text, UINT flags, RECT& rect) {
  std::wstring w = base::Wide(text);
  return DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &rect, flags);
}

}  // namespace

int DrawMarkupText(HDC dc, HFONT font, TColor fontColor, std::string_view text, UINT flags,
                   bool wordWrap, RECT& rect) {
  SavedDC saved(dc);
  SelectObject(dc, font);
  SetTextColor(dc, ColorToRGB(fontColor));
  if (text.find('<') == std::string_view::npos) return DrawPlain(dc, text, flags, rect);

  TMarkup markup = ParseMarkup(text);
  if (markup.Tags.empty() || (flags & DT_CALCRECT)) return DrawPlain(dc, StripTags(text), flags, rect);

  StyledFonts fonts(dc, font);
  const Layout layout = LayOut(dc, fonts, markup, rect.right - rect.left, wordWrap);
  const std::vector<int>& widths = layout.widths;
  const int lineHeight = layout.lineHeight;
  SetBkMode(dc, TRANSPARENT);
  for (const TMarkupRun& run : layout.runs) {
    SelectObject(dc, fonts.Get(run.Style));
    SetTextColor(dc, ColorToRGB(run.Color == clDefault ? fontColor : run.Color));
    const int top = rect.top + static_cast<int>(run.Line) * lineHeight;
    RECT clip{rect.left, top, rect.right, top + lineHeight};
    // Each character at the width it was measured with, so that runs meet
    // exactly where the layout put them (the text's own advances may differ
    // by a fraction of a pixel per character).
    std::wstring w = base::Wide(run.Text);
    std::vector<INT> dx(widths.begin() + static_cast<std::ptrdiff_t>(run.Start),
                        widths.begin() + static_cast<std::ptrdiff_t>(run.Start + run.Text.size()));
    ExtTextOutW(dc, rect.left + run.X, top, ETO_CLIPPED, &clip, w.c_str(), static_cast<UINT>(w.size()),
                dx.data());
  }
  return static_cast<int>(layout.lines.size()) * lineHeight;
}

SIZE MeasureMarkupText(HDC dc, HFONT font, std::string_view text, bool wordWrap, int maxWidth) {
  SavedDC saved(dc);
  SelectObject(dc, font);
  TMarkup markup = ParseMarkup(text);
  StyledFonts fonts(dc, font);
  const Layout layout = LayOut(dc, fonts, markup, maxWidth, wordWrap);
  int width = 0;
  for (const TMarkupRun& run : layout.runs) width = std::max(width, run.X + run.Width);
  return {width, static_cast<int>(layout.lines.size()) * layout.lineHeight};
}

void DrawHeading(HDC dc, const RECT& rect, TColor textColor, TColor background,
                 std::string_view title, std::string_view subtitle, int alignment,
                 bool verticalCentre, bool transparent) {
  SavedDC saved(dc);
  if (!transparent) FillRectColor(dc, rect, background);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;

  // Shared fonts of the process (the ClearType rule applies to them).
  HFONT subFont = ui::GetFont({.name = "Tahoma", .pointSize = 8});
  HFONT titleFont = ui::GetFont({.name = "Arial", .pointSize = 12, .bold = true});
  TEXTMETRICW tm{};
  SelectObject(dc, subFont);
  GetTextMetricsW(dc, &tm);
  const int subLine = subtitle.empty() ? 0 : tm.tmHeight;
  SelectObject(dc, titleFont);
  GetTextMetricsW(dc, &tm);
  const int titleLine = tm.tmHeight;

  // Title characters are packed one pixel tighter than their ABC widths.
  std::wstring wtitle = base::Wide(title);
  std::vector<INT> dx(wtitle.size());
  int titleWidth = 0;
  for (std::size_t i = 0; i < wtitle.size(); ++i) {
    ABC abc{};
    int w;
    if (GetCharABCWidthsW(dc, wtitle[i], wtitle[i], &abc)) {
      w = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
    } else {
      SIZE s{};
      GetTextExtentPoint32W(dc, &wtitle[i], 1, &s);
      w = s.cx;
    }
    if (wtitle[i] != L' ') --w;
    dx[i] = w;
    titleWidth += w;
  }
  auto alignedX = [&](int textWidth) {
    if (alignment == 1) return rect.left + width - textWidth;
    if (alignment == 2) return rect.left + (width - textWidth) / 2;
    return rect.left;
  };
  int top = rect.top;
  if (verticalCentre) top += (height - titleLine - subLine) / 2;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(textColor));
  ExtTextOutW(dc, alignedX(titleWidth), top, 0, nullptr, wtitle.c_str(), static_cast<UINT>(wtitle.size()),
              dx.data());

  if (!subtitle.empty()) {
    SelectObject(dc, subFont);
    std::wstring wsub = base::Wide(subtitle);
    SIZE s{};
    GetTextExtentPoint32W(dc, wsub.c_str(), static_cast<int>(wsub.size()), &s);
    const int y = (height - titleLine - subLine) / 2 + rect.top + titleLine - subLine / 4;
    ExtTextOutW(dc, alignedX(s.cx), y, 0, nullptr, wsub.c_str(), static_cast<UINT>(wsub.size()), nullptr);
  }
}

}  // namespace components
