#include "components/ui/tip_paint.h"

#include <algorithm>

#include "base/wide_win.h"
#include "components/ui/markup_draw.h"

namespace components {

SIZE IconSize(HICON icon) {
  SIZE s{0, 0};
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return s;
  BITMAP bm{};
  if (info.hbmColor && GetObjectW(info.hbmColor, sizeof bm, &bm)) {
    s = {bm.bmWidth, bm.bmHeight};
  } else if (info.hbmMask && GetObjectW(info.hbmMask, sizeof bm, &bm)) {
    s = {bm.bmWidth, bm.bmHeight / 2};  // monochrome: mask over image
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return s;
}

namespace {

bool UsesMarkup(const TipPanelLook& look) {
  return look.WebStyle && look.Caption.find('<') != std::string::npos &&
         look.Caption.find('>') != std::string::npos;
}

// Plain text may be drawn a few pixels wider than it was measured (font
// substitution): its lines are broken this much short of the text area's
// right edge, so that a line's last characters are not cut there.
constexpr int kSpareWidth = 8;

// Draws (or with DT_CALCRECT measures) the caption; returns its height.
int DrawCaption(HDC dc, const TipPanelLook& look, RECT& r, UINT flags) {
  if (UsesMarkup(look)) return DrawMarkupText(dc, look.Font, look.FontColor, look.Caption, flags, true, r);
  SetTextColor(dc, ColorToRGB(look.FontColor));
  std::wstring w = base::Wide(look.Caption);
  RECT narrow = r;
  narrow.right = std::max(narrow.left + 1, narrow.right - kSpareWidth);
  if (flags & DT_CALCRECT) {
    const int height = DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &narrow, flags);
    r.bottom = narrow.bottom;
    return height;
  }
  // Clipped to the whole area, not to the narrower one the lines fit.
  SavedDC saved(dc);
  IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  return DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &narrow, flags | DT_NOCLIP);
}

}  // namespace

void PaintTipPanel(HDC dc, SIZE size, const TipPanelLook& look) {
  SavedDC saved(dc);
  const RECT panel{0, 0, size.cx, size.cy};
  const RECT R = look.Frame ? look.Frame->AdjustRect(panel) : panel;
  FillRectColor(dc, R, look.Color);
  if (look.Font) SelectObject(dc, look.Font);
  SetBkMode(dc, TRANSPARENT);

  int textLeft = kTipNoImageTextLeft;
  bool ownImageShown = false;
  if (!look.NoImage) {
    HICON icon = look.Enabled || look.ImageStored ? look.Image : look.DisabledImage;
    const SIZE is = IconSize(icon);
    if (icon) DrawIconEx(dc, R.left, R.top + (R.bottom - R.top - is.cy) / 2, icon, is.cx, is.cy, 0, nullptr, DI_NORMAL);
    ownImageShown = icon && look.ImageStored;
    // A gap of two pixels between the icon and the text.
    textLeft = R.left + is.cx + 2;
  }

  RECT T;
  int textHeight;
  if (look.VertCenter) {
    T = {textLeft + (ownImageShown ? 2 : 0), R.top, R.right - 2, R.bottom};
    RECT measured = T;
    DrawCaption(dc, look, measured, DT_WORDBREAK | DT_CALCRECT);
    textHeight = measured.bottom - measured.top;
    if (textHeight > R.bottom - R.top) {
      T.bottom = R.bottom;  // too tall: clipped at the bottom, not centred
    } else {
      T.bottom = T.top + textHeight;
      OffsetRect(&T, 0, (R.bottom - T.bottom) / 2);
    }
    DrawCaption(dc, look, T, DT_WORDBREAK);
  } else {
    T = {textLeft, R.top + 2, R.right - 2, R.bottom - 2};
    RECT measured = T;
    DrawCaption(dc, look, measured, DT_WORDBREAK | DT_CALCRECT);
    textHeight = measured.bottom - measured.top;
    DrawCaption(dc, look, T, DT_WORDBREAK | DT_END_ELLIPSIS);
  }

  if (look.NoImage) {
    const int barHeight = std::min<int>(textHeight, T.bottom - T.top);
    RECT bar{kTipBarLeft, T.top, kTipBarLeft + kTipBarWidth, T.top + barHeight};
    FillRectColor(dc, bar, look.Enabled ? clWindowText : clGrayText);
  }
  if (look.Frame) look.Frame->Draw(dc, panel, look.Color);
}

}  // namespace components
