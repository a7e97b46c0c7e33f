/*
 * Resolves component colours to screen RGB and paints frame lines and group boxes onto a device
 * context. The colour helpers turn system colours into RGB through ColorToRGB before blending.
 * TPanelFrame keeps a colour, a set of sides, a pen style and a width. It calls OnChange only on a
 * real change, and also OnWidthChange when the width changes. Its Draw and DrawLines paint under
 * SavedDC and PenScope, so the device context gets its pen and state back when each scope ends.
 * PaintGroupBox draws either a rounded or an etched frame, then the caption and the extra text,
 * and takes the height of "0" as its text metric.
 */
#include "components/ui/draw.h"

#include <algorithm>
#include <initializer_list>

#include "base/strings.h"
#include "base/handle_win.h"
#include "base/wide_win.h"

namespace components {

COLORREF ColorToRGB(TColor color) {
  // IsSystemColor picks out system colours, and their low byte is the index given to GetSysColor.
  // Any other colour keeps its low 24 bits as the RGB value, so the top byte is dropped.
  if (IsSystemColor(color)) return GetSysColor(color & 0xFF);
  return static_cast<COLORREF>(color) & 0x00FFFFFF;
}

TColor ColorAdjust(TColor color, int amount) {
  return AdjustRgb(static_cast<TColor>(ColorToRGB(color)), amount);
}

TColor MixColors(TColor a, TColor b) {
  return MixRgb(static_cast<TColor>(ColorToRGB(a)), static_cast<TColor>(ColorToRGB(b)));
}

TColor LightFaceColor() { return LightFaceRgb(static_cast<TColor>(ColorToRGB(clBtnFace))); }

void FillRectColor(HDC dc, const RECT& r, TColor color) {
  // The brush is deleted when `brush` leaves scope, after FillRect has used it.
  base::UniqueGdiObject brush(CreateSolidBrush(ColorToRGB(color)));
  FillRect(dc, &r, static_cast<HBRUSH>(brush.get()));
}

void Line(HDC dc, POINT from, POINT to) {
  // GDI's LineTo leaves out the end pixel, which is why Line stops just short of `to`.
  MoveToEx(dc, from.x, from.y, nullptr);
  LineTo(dc, to.x, to.y);
}

namespace {

// A run of connected segments, each up to but not including its end.
void Polyline(HDC dc, std::initializer_list<POINT> points) {
  // The list must hold at least one point, because the first one is dereferenced without a check.
  const POINT* p = points.begin();
  MoveToEx(dc, p->x, p->y, nullptr);
  for (++p; p != points.end(); ++p) LineTo(dc, p->x, p->y);
}

// A value that matches no case falls back to PS_SOLID.
int PenStyleOf(TPenStyle s) {
  switch (s) {
    case TPenStyle::psSolid: return PS_SOLID;
    case TPenStyle::psDash: return PS_DASH;
    case TPenStyle::psDot: return PS_DOT;
    case TPenStyle::psDashDot: return PS_DASHDOT;
    case TPenStyle::psDashDotDot: return PS_DASHDOTDOT;
    case TPenStyle::psClear: return PS_NULL;
    case TPenStyle::psInsideFrame: return PS_INSIDEFRAME;
  }
  return PS_SOLID;
}

// Selects a 1-pixel solid pen of the colour for the rest of the scope.
class PenScope {
 public:
  // The members are declared as dc_, pen_, old_, so the pen exists before SelectObject takes it.
  // The destructor body selects old_ back in before pen_ is destroyed, so the pen is never deleted
  // while it is still selected.
  PenScope(HDC dc, COLORREF color, int style = PS_SOLID, int width = 1)
      : dc_(dc), pen_(CreatePen(style, width, color)), old_(SelectObject(dc, pen_.get())) {}
  ~PenScope() { SelectObject(dc_, old_); }
  PenScope(const PenScope&) = delete;
  PenScope& operator=(const PenScope&) = delete;

 private:
  HDC dc_;
  base::UniqueGdiObject pen_;
  HGDIOBJ old_;
};

}  // namespace

void TPanelFrame::Changed() {
  if (OnChange) OnChange();
}

void TPanelFrame::SetColor(TColor c) {
  if (c == color_) return;
  color_ = c;
  Changed();
}

void TPanelFrame::SetLines(TFrameLines lines) {
  // Bits outside the four sides are masked off before the comparison. For example, 0x13 is stored
  // as 0x3, and it counts as no change if the lines already were 3.
  lines &= flLeft | flTop | flRight | flBottom;
  if (lines == lines_) return;
  lines_ = lines;
  Changed();
}

void TPanelFrame::SetStyle(TPenStyle style) {
  if (style == style_) return;
  style_ = style;
  Changed();
}

void TPanelFrame::SetWidth(int width) {
  // The clamp happens before the comparison, so SetWidth(-5) on a frame of width 0 notifies
  // nothing. OnChange runs before OnWidthChange.
  width = std::max(0, width);
  if (width == width_) return;
  width_ = width;
  Changed();
  if (OnWidthChange) OnWidthChange();
}

void TPanelFrame::Assign(const TPanelFrame* other) {
  // With a null `other`, the values come from a newly built frame, so the defaults are the member
  // initialisers. Each setter sends its own notification, which means up to four OnChange calls.
  TPanelFrame defaults;
  const TPanelFrame& from = other ? *other : defaults;
  SetColor(from.color_);
  SetLines(from.lines_);
  SetStyle(from.style_);
  SetWidth(from.width_);
}

bool TPanelFrame::IsDefault() const {
  return color_ == clBlack && lines_ == 0 && style_ == TPenStyle::psSolid && width_ == 1;
}

// For example, with left and top selected and a width of 2, {0,0,100,50} becomes {2,2,100,50}.
RECT TPanelFrame::AdjustRect(RECT r) const {
  if (lines_ & flLeft) r.left += width_;
  if (lines_ & flTop) r.top += width_;
  if (lines_ & flRight) r.right -= width_;
  if (lines_ & flBottom) r.bottom -= width_;
  return r;
}

void TPanelFrame::Draw(HDC dc, RECT r, TColor background) const {
  if (lines_ == 0) return;
  SavedDC saved(dc);
  // A colour of clNone uses the background. The background colour is also set for the gaps of
  // dashed and dotted pens, which GDI fills when the background mode is opaque.
  PenScope pen(dc, ColorToRGB(color_ == clNone ? background : color_), PenStyleOf(style_));
  SetBkColor(dc, ColorToRGB(background));
  // Each pass draws a ring one pixel wide and then shrinks r by a pixel on every side, so a width
  // of 3 gives three nested rings. The right and bottom lines are drawn at right-1 and bottom-1
  // because RECT's right and bottom edges are exclusive.
  for (int pass = 0; pass < width_; ++pass) {
    if (lines_ & flLeft) Line(dc, {r.left, r.top}, {r.left, r.bottom});
    if (lines_ & flTop) Line(dc, {r.left, r.top}, {r.right, r.top});
    if (lines_ & flRight) Line(dc, {r.right - 1, r.top}, {r.right - 1, r.bottom});
    if (lines_ & flBottom) Line(dc, {r.left, r.bottom - 1}, {r.right, r.bottom - 1});
    InflateRect(&r, -1, -1);
  }
}

void TPanelFrame::DrawLines(HDC dc, RECT r) const {
  if (lines_ == 0 || width_ <= 0) return;
  SavedDC saved(dc);
  PenScope pen(dc, ColorToRGB(color_), PS_SOLID, width_);
  if (lines_ & flLeft) Line(dc, {r.left, r.top}, {r.left, r.bottom});
  if (lines_ & flTop) Line(dc, {r.left, r.top}, {r.right, r.top});
  // Unlike Draw, the right and bottom lines here lie on r.right and r.bottom themselves, drawn
  // with a single pen Width() pixels wide.
  if (lines_ & flRight) Line(dc, {r.right, r.top}, {r.right, r.bottom});
  if (lines_ & flBottom) Line(dc, {r.left, r.bottom}, {r.right, r.bottom});
}

// The caller owns the returned region and must delete it. If the width leaves no inside (r 10 wide
// with a width of 5 gives an inner rectangle 0 wide), the whole rectangle comes back without a
// hole.
HRGN FrameBandRegion(const RECT& r, int width) {
  HRGN outer = CreateRectRgnIndirect(&r);
  RECT inner = r;
  InflateRect(&inner, -width, -width);
  if (inner.right > inner.left && inner.bottom > inner.top) {
    HRGN hole = CreateRectRgnIndirect(&inner);
    CombineRgn(outer, outer, hole, RGN_DIFF);
    DeleteObject(hole);
  }
  return outer;
}

std::string GroupBoxCaptionText(const GroupBoxLook& look) {
  // Only Caption is trimmed and LeftCaptionText is not. For example, Caption "  Name " with
  // LeftCaptionText "1." gives " 1. Name ".
  std::string caption = base::Trim(look.Caption);
  if (!look.LeftCaptionText.empty()) return " " + look.LeftCaptionText + " " + caption + " ";
  return " " + caption + " ";
}

namespace {

int TextHeightOfZero(HDC dc) {
  SIZE s{};
  GetTextExtentPoint32W(dc, L"0", 1, &s);
  return s.cy;
}

// T is the top of the frame. With a caption it sits at half the text height plus one, so h=16
// gives T=9, and it lands behind the caption. Without a caption T is 0. The code draws an inner
// pass in the box colour, then a grey outline whose corners are cut by short polylines, then two
// shadow passes.
void PaintRoundedFrame(HDC dc, SIZE size, const GroupBoxLook& look, int h) {
  const int W = size.cx, H = size.cy;
  const int T = look.Caption.empty() ? 0 : h / 2 + 1;
  {
    // Inner pass in the box colour.
    PenScope pen(dc, ColorToRGB(look.Color));
    // This inner pass lies one pixel inside the outline, which runs to W-3 and H-3 where this one
    // runs to W-4 and H-4.
    const int L = 1, R = W - 4, B = H - 4;
    Line(dc, {R, T + 3}, {R, B - 1});
    Polyline(dc, {{R - 1, B - 2}, {R - 1, B - 1}, {R - 3, B - 1}});
    Line(dc, {R - 2, B}, {L + 1, B});
    Line(dc, {L, B - 2}, {L, T + 2});
    Polyline(dc, {{L + 2, B - 1}, {L + 1, B - 1}, {L + 1, B - 3}});
  }
  // The outline colour is resolved once, and both shadow colours are derived from it.
  const TColor outline = static_cast<TColor>(ColorToRGB(clGrayText));
  {
    PenScope pen(dc, static_cast<COLORREF>(outline));
    const int L = 0, R = W - 3, B = H - 3;
    Line(dc, {L + 3, T}, {R - 2, T});
    Polyline(dc, {{R - 2, T + 1}, {R - 1, T + 1}, {R - 1, T + 3}});
    Line(dc, {R, T + 3}, {R, B - 2});
    Polyline(dc, {{R - 1, B - 2}, {R - 1, B - 1}, {R - 3, B - 1}});
    Line(dc, {R - 3, B}, {L + 2, B});
    Polyline(dc, {{L + 2, B - 1}, {L + 1, B - 1}, {L + 1, B - 3}});
    Line(dc, {L, B - 3}, {L, T + 2});
    Polyline(dc, {{L + 1, T + 2}, {L + 1, T + 1}, {L + 3, T + 1}});
  }
  // Two shadow passes along the right and bottom, each further out and lighter.
  const int L = 0;
  TColor shadow = AdjustRgb(outline, 0xA8);
  for (int pass = 0; pass < 2; ++pass) {
    PenScope pen(dc, static_cast<COLORREF>(shadow));
    // Pass 0 runs at W-2 and H-2. Pass 1 moves one pixel further right and down.
    const int R = W - 2 + pass, B = H - 2 + pass;
    Line(dc, {L + 4 + pass, B}, {R - 2, B});
    Line(dc, {R, T + 4 + pass}, {R, B - 2});
    Polyline(dc, {{R - 3, B - 1}, {R - 1, B - 1}, {R - 1, B - 4}});
    shadow = AdjustRgb(shadow, 0x99);
  }
}

void PaintEtchedBorders(HDC dc, SIZE size, const GroupBoxLook& look, int h) {
  // m is the middle of the text line, so the top border runs through the caption row, and the
  // caption is later drawn opaque over it.
  const int W = size.cx, H = size.cy, m = h / 2;
  const COLORREF shadow = ColorToRGB(clBtnShadow), light = ColorToRGB(clBtnHighlight);
  // Each segment selects its own pen, which is deselected and deleted right after the line.
  auto in = [dc](COLORREF c, POINT a, POINT b) {
    PenScope pen(dc, c);
    Line(dc, a, b);
  };
  if (look.Borders & btTop) {
    // The double line fills four rows from m-2 to m+1, light and shadow in turn.
    if (look.DoubleLine) {
      in(light, {0, m - 2}, {W, m - 2});
      in(light, {1, m}, {W, m});
      in(shadow, {0, m - 1}, {W, m - 1});
      in(shadow, {(look.Borders & btLeft) ? 1 : 0, m + 1}, {W, m + 1});
    } else {
      in(shadow, {0, m}, {W - 1, m});
      in(light, {0, m + 1}, {W, m + 1});
    }
  }
  if (look.Borders & btBottom) {
    in(shadow, {0, H - 2}, {W, H - 2});
    in(light, {0, H - 1}, {W, H - 1});
  }
  if (look.Borders & btLeft) {
    // The left border starts below the top border's rows: at m+2 with the double line and at m+1
    // otherwise.
    const int top = look.DoubleLine ? m + 2 : m + 1;
    in(shadow, {0, top}, {0, H - 2});
    in(light, {1, top}, {1, H - 2});
  }
  if (look.Borders & btRight) {
    in(light, {W - 1, m + 1}, {W - 1, H - 1});
    in(shadow, {W - 2, m + 1}, {W - 2, H - 2});
  }
}

// A zero-sized rectangle with DT_NOCLIP draws from the point itself without clipping. With
// DT_RIGHT, x is the right edge of the text.
void DrawTextAt(HDC dc, const std::wstring& text, int x, int y, UINT format) {
  RECT r{x, y, x, y};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_SINGLELINE | DT_NOCLIP);
}

}  // namespace

// The frame is rounded only when all four borders are set. The SavedDC undoes the colours and
// modes set below.
void PaintGroupBox(HDC dc, SIZE size, const GroupBoxLook& look) {
  SavedDC saved(dc);
  const int h = TextHeightOfZero(dc);
  const bool rounded = look.RoundedFrame && look.Borders == kAllBorders;
  if (rounded) {
    PaintRoundedFrame(dc, size, look, h);
  } else {
    PaintEtchedBorders(dc, size, look, h);
  }

  std::string caption = GroupBoxCaptionText(look);
  // The caption text always carries its padding spaces, so the trim checks whether any visible
  // text is left.
  if (!base::Trim(caption).empty()) {
    std::wstring text = base::Wide(caption);
    SetBkColor(dc, ColorToRGB(look.Color));
    SetBkMode(dc, OPAQUE);
    // A rounded frame draws the caption in clActiveCaption instead of FontColor. When disabled,
    // the caption is embossed: an opaque highlight copy at (9,2), then a transparent shadow copy
    // at (8,1), so the highlight shows below and to the right.
    if (look.Enabled) {
      SetTextColor(dc, ColorToRGB(rounded ? clActiveCaption : look.FontColor));
      DrawTextAt(dc, text, 8, 1, DT_LEFT);
    } else {
      SetTextColor(dc, ColorToRGB(clBtnHighlight));
      DrawTextAt(dc, text, 9, 2, DT_LEFT);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, ColorToRGB(clBtnShadow));
      DrawTextAt(dc, text, 8, 1, DT_LEFT);
    }
  }

  if (!look.ExtText.empty()) {
    // The extra text is right-aligned, with its right edge h pixels from the box's right side.
    std::wstring text = base::Wide(" " + look.ExtText + " ");
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, ColorToRGB(look.Color));
    SetTextColor(dc, ColorToRGB(clGrayText));
    DrawTextAt(dc, text, size.cx - h, 1, DT_RIGHT);
  }
}

// For example, a size of 100x80 with a caption, textHeight 16 and no border gives {0,0,99,79}.
// Moving the top by 16 and shrinking by 2 then gives {2,18,97,77}.
RECT GroupBoxDisplayRect(SIZE size, bool hasCaption, int textHeight, int borderWidth) {
  RECT r{0, 0, size.cx - 1, size.cy - 1};
  if (borderWidth > 0) InflateRect(&r, -borderWidth, -borderWidth);
  // The base group box: the caption band, then a 3D edge of two pixels.
  if (hasCaption) r.top += textHeight;
  InflateRect(&r, -2, -2);
  return r;
}

}  // namespace components
