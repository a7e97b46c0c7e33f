/*
 * A STATIC window that draws its marked-up caption itself through PaintDrawLabel, while its window
 * text is the caption with the tags stripped. Look() merges the stored look_ with the current
 * caption, enabled state, colours, font and frame, and both sizing and painting use that snapshot.
 * A frame change repaints only the frame band, and a change of frame width also goes through
 * Changed. In web style, hovering swaps the font colour and selects an underlined font until the
 * mouse leaves.
 */
#include "components/ui/draw_label.h"

#include "base/wide_win.h"
#include "components/markup.h"
#include "components/ui/markup_draw.h"

namespace components {

TDrawLabel::TDrawLabel(ui::Window* parent, const CreateArgs& a)
    : caption_(a.caption), color_(a.color), fontColor_(a.fontColor), autoAdjust_(a.autoAdjust) {
  look_.Alignment = a.alignment;
  look_.WordWrap = a.wordWrap;
  look_.Centered = a.centered;
  look_.Transparent = a.transparent;
  look_.StandartDraw = a.standartDraw;
  look_.WebStyle = a.webStyle;
  look_.ImageList = a.imageList;
  look_.ImageIndex = a.imageIndex;
  // SS_NOTIFY: the label gets mouse messages (for the web-style hover).
  // SS_OWNERDRAW: the control never draws its text itself.
  CreateControl(parent, L"STATIC", 0,
                SS_NOTIFY | SS_OWNERDRAW | (a.visible ? WS_VISIBLE : 0) | (a.enabled ? 0 : WS_DISABLED), a.bounds,
                StripTags(a.caption));
  if (a.font) SetFont(*a.font);
  if (!a.hint.empty()) SetHint(a.hint);
  // Only the band under the frame's current width is repainted, and RDW_UPDATENOW paints it at
  // once. The region stays the caller's, so it is deleted here.
  frame_.OnChange = [this] {
    RECT rc{0, 0, Width(), Height()};
    HRGN band = FrameBandRegion(rc, frame_.Width());
    RedrawWindow(Handle(), nullptr, band, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    DeleteObject(band);
    if (autoAdjust_) AdjustSize();
  };
  // SetWidth has already fired OnChange by this point. The width also moves the area inside the
  // frame, so the label is resized and fully invalidated.
  frame_.OnWidthChange = [this] { Changed(); };
  if (a.align != ui::Align::kNone) SetAlign(a.align);
  // This runs after the font and alignment are set, so the first size is measured with them.
  if (autoAdjust_) AdjustSize();
}

TDrawLabel::~TDrawLabel() = default;

TColor TDrawLabel::Color() const {
  // An explicit colour comes first, then the parent's background, and the system button face when
  // there is no parent.
  if (color_) return *color_;
  return static_cast<TColor>(Parent() ? Parent()->BackColor() : ui::SysColor(COLOR_BTNFACE));
}

DrawLabelLook TDrawLabel::Look() const {
  DrawLabelLook look = look_;
  look.Caption = caption_;
  look.Enabled = Enabled();
  look.Color = Color();
  look.FontColor = fontColor_;
  // The underlined font is used only while the hover underline is on and the font exists.
  look.Font = underlined_ && underlineFont_ ? static_cast<HFONT>(underlineFont_.get()) : Font();
  look.Frame = &frame_;
  return look;
}

void TDrawLabel::Changed() {
  if (autoAdjust_) AdjustSize();
  Invalidate();
}

void TDrawLabel::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  // caption_ keeps the mark-up, while the window text is plain, as in the constructor.
  SetText(StripTags(caption));
  Changed();
}

void TDrawLabel::AdjustSize() {
  // Without a window handle there is no DC to measure with, so the size stays as it is.
  if (!Handle()) return;
  HDC dc = GetDC(Handle());
  SIZE s = DrawLabelAutoSize(dc, Width(), Look());
  ReleaseDC(Handle(), dc);
  SetSize(s.cx, s.cy);
}

void TDrawLabel::PaintTo(HDC dc) {
  RECT rc{0, 0, Width(), Height()};
  DrawLabelLook look = Look();
  // The viewport is shifted by the label's position so that the parent paints its background in
  // its own coordinates into this DC. The origin is then restored before the label paints over it.
  if (look.Transparent && Parent()) {
    ui::Rect b = Bounds();
    POINT old;
    OffsetViewportOrgEx(dc, -b.x, -b.y, &old);
    RECT area{b.x, b.y, b.Right(), b.Bottom()};
    Parent()->PaintBackground(dc, area);
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
  }
  PaintDrawLabel(dc, rc, look);
}

void TDrawLabel::MouseEntered() {
  hover_ = true;
  // TME_LEAVE asks for a single WM_MOUSELEAVE, so tracking has to be armed again on each entry.
  // hover_ keeps every further WM_MOUSEMOVE from re-entering here.
  TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, Handle(), 0};
  TrackMouseEvent(&tme);
  if (look_.WebStyle) {
    // The previous colour is restored in MouseLeft. The underline is added only when the label is
    // enabled.
    savedFontColor_ = fontColor_;
    fontColor_ = clActiveCaption;
    if (Enabled()) {
      underlineFont_.reset(CreateStyledFont(Font(), StylesOf(Font()) | fsUnderline));
      underlined_ = true;
    }
  }
  Invalidate();
}

void TDrawLabel::MouseLeft() {
  hover_ = false;
  if (look_.WebStyle) {
    fontColor_ = savedFontColor_;
    underlined_ = false;
  }
  Invalidate();
}

LRESULT TDrawLabel::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND:
      // Erasing is skipped, and all painting is left to WM_PAINT.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(Handle(), &ps);
      PaintTo(dc);
      EndPaint(Handle(), &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintTo(reinterpret_cast<HDC>(wp));
      return 0;
    case WM_SETFONT: {
      // The base class takes the font first, so Changed measures and paints with the new one.
      LRESULT r = Window::HandleMessage(msg, wp, lp);
      Changed();
      return r;
    }
    case WM_ENABLE:
      // This breaks rather than returns, so the base class also handles WM_ENABLE.
      Invalidate();
      break;
    case WM_MOUSEMOVE:
      if (!hover_) MouseEntered();
      break;
    case WM_MOUSELEAVE:
      if (hover_) MouseLeft();
      return 0;
    default:
      break;
  }
  return Window::HandleMessage(msg, wp, lp);
}

}  // namespace components
