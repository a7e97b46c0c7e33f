#include "components/ui/label_paint.h"

#include <algorithm>

#include "base/wide_win.h"
#include "components/markup.h"
#include "components/ui/markup_draw.h"

namespace components {

namespace {

bool HasImage(const DrawLabelLook& look) {
  return look.ImageList && look.ImageIndex >= 0 && look.ImageIndex < ImageList_GetImageCount(look.ImageList);
}

SIZE ImageSize(const DrawLabelLook& look) {
  int cx = 0, cy = 0;
  if (HasImage(look)) ImageList_GetIconSize(look.ImageList, &cx, &cy);
  return {cx, cy};
}

// The text rectangle inside the frame and right of the image.
RECT TextArea(const RECT& bounds, const DrawLabelLook& look) {
  RECT r = look.Frame ? look.Frame->AdjustRect(bounds) : bounds;
  if (HasImage(look)) r.left += ImageSize(look).cx + 5;
  return r;
}

void DrawPlainText(HDC dc, const std::string& text, RECT r, UINT flags, TColor color) {
  SetTextColor(dc, ColorToRGB(color));
  std::wstring w = base::Wide(text);
  DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r, flags);
}

}  // namespace

UINT DrawLabelFlags(const DrawLabelLook& look) {
  UINT flags = DT_EXPANDTABS | (look.WordWrap ? DT_WORDBREAK : DT_SINGLELINE);
  switch (look.Alignment) {
    case TAlignment::taLeftJustify: flags |= DT_LEFT; break;
    case TAlignment::taRightJustify: flags |= DT_RIGHT; break;
    case TAlignment::taCenter: flags |= DT_CENTER; break;
  }
  return flags;
}

void PaintDrawLabel(HDC dc, const RECT& bounds, const DrawLabelLook& look) {
  SavedDC saved(dc);
  if (!look.Transparent) FillRectColor(dc, bounds, look.Color);
  if (look.Frame) look.Frame->Draw(dc, bounds, look.Color);
  if (HasImage(look)) {
    RECT inner = look.Frame ? look.Frame->AdjustRect(bounds) : bounds;
    ImageList_Draw(look.ImageList, look.ImageIndex, dc, inner.left, inner.top, ILD_TRANSPARENT);
  }
  if (look.Font) SelectObject(dc, look.Font);
  SetBkMode(dc, TRANSPARENT);

  UINT flags = DrawLabelFlags(look);
  RECT text = TextArea(bounds, look);
  RECT measured = text;
  DrawMarkupText(dc, look.Font, look.FontColor, look.Caption, flags | DT_CALCRECT, look.WordWrap, measured);
  const int textHeight = measured.bottom - measured.top;
  if (look.Centered) OffsetRect(&text, 0, (text.bottom - text.top - textHeight) / 2);
  if (!look.WordWrap) flags |= DT_END_ELLIPSIS;

  if (look.Enabled) {
    DrawMarkupText(dc, look.Font, look.FontColor, look.Caption, flags, look.WordWrap, text);
    if (look.WebStyle && !look.WordWrap && !look.Centered && !(StylesOf(look.Font) & fsUnderline)) {
      // A dotted underline, one pixel in four, along the text's bottom.
      const COLORREF c = ColorToRGB(look.FontColor);
      const int y = std::min(text.bottom, text.top + textHeight) - 1;
      const int right = std::min(text.right, text.left + (measured.right - measured.left));
      for (int x = text.left; x < right; x += 4) SetPixel(dc, x, y, c);
    }
    return;
  }
  const std::string plain = StripTags(look.Caption);
  if (look.StandartDraw) {
    RECT shifted = text;
    OffsetRect(&shifted, 1, 1);
    DrawPlainText(dc, plain, shifted, flags, clBtnHighlight);
    DrawPlainText(dc, plain, text, flags, clBtnShadow);
  } else {
    DrawPlainText(dc, plain, text, flags, look.AlwaysUseFontColor ? look.FontColor : clGrayText);
  }
}

SIZE DrawLabelAutoSize(HDC dc, int width, const DrawLabelLook& look) {
  SavedDC saved(dc);
  if (look.Font) SelectObject(dc, look.Font);
  RECT r = TextArea({0, 0, width, 0}, look);
  r.bottom = r.top;
  SIZE text;
  if (look.Enabled && !ParseMarkup(look.Caption).Tags.empty()) {
    // Drawn by the mark-up rules, so measured by them: bold parts are wider
    // than the plain text the measuring call of DrawMarkupText sees.
    text = MeasureMarkupText(dc, look.Font, look.Caption, look.WordWrap, r.right - r.left);
  } else {
    if (!look.WordWrap) r.right = r.left;
    DrawMarkupText(dc, look.Font, look.FontColor, look.Caption, DrawLabelFlags(look) | DT_CALCRECT,
                   look.WordWrap, r);
    text = {r.right - r.left, r.bottom - r.top};
  }
  const SIZE image = ImageSize(look);
  SIZE size{text.cx, std::max<LONG>(text.cy + 1, image.cy)};
  if (HasImage(look)) size.cx += image.cx + 5;
  // The frame lies inside the label: room for it too, or the text it was
  // sized for would end in an ellipsis.
  if (look.Frame) {
    const RECT inner = look.Frame->AdjustRect({0, 0, 0, 0});
    size.cx += inner.left - inner.right;
    size.cy += inner.top - inner.bottom;
  }
  return size;
}

}  // namespace components
