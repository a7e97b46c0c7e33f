/*
 * Implements two panels. TFramedPanel paints a solid or bitmap background, an optional title and
 * subtitle, and a TPanelFrame border, and shrinks its children's area by the frame. TTevraTipPanel
 * builds on it and hands its caption, colours, icons and frame to PaintTipPanel. Frame changes
 * arrive through the OnChange and OnWidthChange callbacks set in the constructor. WM_PAINT goes
 * through PaintTo, which draws directly or, once a title or subtitle is set, through an off-screen
 * bitmap. Paint draws PaintContent first and the frame over it.
 */
#include "components/ui/tip_panels.h"

#include <algorithm>

#include "base/wide_win.h"
#include "components/ui/markup_draw.h"

namespace components {

namespace {

// Maps the framed panel's arguments onto a plain panel with no outer bevel and the colour in RGB;
// the font, title, bitmaps and alignment are applied later by the constructor.
ui::Panel::CreateArgs PanelArgs(const TFramedPanel::CreateArgs& a) {
  return {.bounds = a.bounds,
          .caption = a.caption,
          .hint = a.hint,
          .bevelOuter = ui::BevelStyle::kNone,
          .color = ColorToRGB(a.color),
          .visible = a.visible,
          .enabled = a.enabled};
}

// Loads a named icon from the executable's resources at the default size, or returns null if the
// resource is absent. It is loaded without LR_SHARED, so the caller must destroy it.
HICON LoadIconResource(const char* name) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), base::Wide(name).c_str(), IMAGE_ICON, 0, 0,
                                       LR_DEFAULTCOLOR | LR_DEFAULTSIZE));
}

}  // namespace

// ------------------------------------------------------------ TFramedPanel

TFramedPanel::TFramedPanel(ui::Window* parent, const CreateArgs& a)
    : ui::Panel(parent, PanelArgs(a)), color_(a.color), fontColor_(a.fontColor.value_or(clWindowText)) {
  if (a.font) SetFont(*a.font);
  // The text colour is clWindowText unless one is given.
  SetTextColor(ColorToRGB(fontColor_));
  frame_.OnChange = [this] {
    // Only the band under the frame: the region between the panel and the
    // panel shrunk by the frame width, children included, at once.
    RECT rc{0, 0, Width(), Height()};
    HRGN band = FrameBandRegion(rc, frame_.Width());
    RedrawWindow(Handle(), nullptr, band, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // The region is needed only for this redraw and is deleted right after it.
    DeleteObject(band);
  };
  // A width change moves the children's area (AlignRect), so they are re-aligned before the
  // repaint.
  frame_.OnWidthChange = [this] {
    Realign();
    Invalidate();
  };
  if (!a.title.empty()) SetTitle(a.title);
  // A subtitle alone turns buffered painting on but sets no title, and PaintContent draws the
  // heading only when a title is present.
  if (!a.subTitle.empty()) {
    subTitle_ = a.subTitle;
    bufferedPaint_ = true;
  }
  if (!a.backgroundLeftBitmapResId.empty()) LoadBitmapInto(a.backgroundLeftBitmapResId, leftBitmap_);
  if (!a.backgroundRightBitmapResId.empty()) LoadBitmapInto(a.backgroundRightBitmapResId, rightBitmap_);
  if (a.align != ui::Align::kNone) SetAlign(a.align);
  Realign();
}

TFramedPanel::~TFramedPanel() = default;

// bufferedPaint_ is only ever set here and in the constructor, never cleared, so an empty title
// keeps the buffered path.
void TFramedPanel::SetTitle(const std::string& title) {
  title_ = title;
  bufferedPaint_ = true;
  Invalidate();
}

void TFramedPanel::LoadBitmapInto(const std::string& name, base::UniqueGdiObject& into) {
  // The old bitmap is dropped first, so an empty name clears it. A failed load leaves the slot
  // empty, and PaintContent then falls back to the plain background.
  into.reset();
  if (!name.empty()) {
    into.reset(LoadImageW(GetModuleHandleW(nullptr), base::Wide(name).c_str(), IMAGE_BITMAP, 0, 0,
                          LR_CREATEDIBSECTION));
  }
  Invalidate();
}

// Children are laid out inside the base panel's align rect after the frame's AdjustRect shrinks
// it.
RECT TFramedPanel::AlignRect() const { return frame_.AdjustRect(ui::Panel::AlignRect()); }

void TFramedPanel::PaintContent(HDC dc) {
  RECT rc{0, 0, Width(), Height()};
  auto bitmapSize = [](HGDIOBJ bmp) {
    BITMAP bm{};
    GetObjectW(bmp, sizeof bm, &bm);
    return SIZE{bm.bmWidth, bm.bmHeight};
  };
  auto blit = [dc](HGDIOBJ bmp, int x, int y, SIZE s) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(dc, x, y, s.cx, s.cy, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  };
  // A right bitmap takes precedence over a left one. For example, on a 200 by 100 panel a 50 by 40
  // right bitmap goes at (150, 30), and the colour fills x 0 to 150. A left bitmap sits at the
  // top-left, and the colour fills only to its right.
  if (rightBitmap_) {
    const SIZE s = bitmapSize(rightBitmap_.get());
    RECT left{0, 0, rc.right - s.cx, rc.bottom};
    FillRectColor(dc, left, color_);
    blit(rightBitmap_.get(), rc.right - s.cx, (rc.bottom - s.cy) / 2, s);
  } else if (leftBitmap_) {
    const SIZE s = bitmapSize(leftBitmap_.get());
    blit(leftBitmap_.get(), 0, 0, s);
    if (s.cx < rc.right) {
      RECT right{s.cx, 0, rc.right, rc.bottom};
      FillRectColor(dc, right, color_);
    }
  } else {
    ui::Panel::Paint(dc, rc);
  }
  if (!title_.empty()) {
    RECT r = rc;
    // The heading starts 16 pixels in from the left edge.
    r.left += 16;
    DrawHeading(dc, r, fontColor_, color_, title_, subTitle_, 0, true, true);
  }
}

// The frame is drawn after the content so it lies over any bitmap or heading.
void TFramedPanel::Paint(HDC dc, const RECT&) {
  PaintContent(dc);
  RECT rc{0, 0, Width(), Height()};
  frame_.Draw(dc, rc, color_);
}

void TFramedPanel::PaintTo(HDC dc) {
  RECT rc{0, 0, Width(), Height()};
  if (!bufferedPaint_) {
    PaintBackground(dc, rc);
    Paint(dc, rc);
    return;
  }
  // Buffered: background, content and frame into a bitmap, one copy out.
  HDC mem = CreateCompatibleDC(dc);
  // Clamped to at least 1 by 1 so that a zero-sized panel still gets a buffer to draw into.
  HBITMAP bmp = CreateCompatibleBitmap(dc, std::max<LONG>(1, rc.right), std::max<LONG>(1, rc.bottom));
  HGDIOBJ old = SelectObject(mem, bmp);
  PaintBackground(mem, rc);
  Paint(mem, rc);
  BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
  // The original bitmap is selected back before the buffer is deleted, since a bitmap still
  // selected into a DC should not be deleted.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}

LRESULT TFramedPanel::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      // The DC passed in wParam is painted directly and unbuffered, without BeginPaint and
      // EndPaint.
      if (wp) {  // a device context of its own: plain painting
        PaintBackground(reinterpret_cast<HDC>(wp), {0, 0, Width(), Height()});
        Paint(reinterpret_cast<HDC>(wp), {0, 0, Width(), Height()});
        return 0;
      }
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(Handle(), &ps);
      PaintTo(dc);
      EndPaint(Handle(), &ps);
      return 0;
    }
    // Enabling or disabling triggers a repaint, and the message still reaches the base handler
    // afterwards.
    case WM_ENABLE:
      Invalidate();
      break;
    default:
      break;
  }
  return ui::Panel::HandleMessage(msg, wp, lp);
}

// ---------------------------------------------------------- TTevraTipPanel

TTevraTipPanel::TTevraTipPanel(ui::Window* parent, const CreateArgs& a)
    : TFramedPanel(parent, {.bounds = a.bounds,
                            .caption = a.caption,
                            .hint = a.hint,
                            .color = a.color,
                            .fontColor = a.fontColor,
                            .font = a.font,
                            .align = a.align,
                            .visible = a.visible,
                            .enabled = a.enabled}),
      noImage_(a.noImage),
      vertCenter_(a.vertCenter),
      webStyle_(a.webStyle) {
  // The disabled icon is loaded once for the panel's lifetime and destroyed in the destructor.
  disabledImage_ = LoadIconResource("TIPICON_B");
  if (a.image) {
    SetImage(a.image);
  } else {
    LoadDefaultImage();
  }
}

TTevraTipPanel::~TTevraTipPanel() {
  // Both icons come from LoadImageW or CopyIcon, so the panel owns them.
  if (image_) DestroyIcon(image_);
  if (disabledImage_) DestroyIcon(disabledImage_);
}

void TTevraTipPanel::LoadDefaultImage() {
  if (image_) DestroyIcon(image_);
  image_ = LoadIconResource("TIPICON");  // a missing resource leaves no icon
  imageStored_ = false;
}

void TTevraTipPanel::SetImage(HICON icon) {
  if (!icon) {
    LoadDefaultImage();
  } else {
    // The caller's icon is copied and stays the caller's to free. Copying before destroying the
    // old icon lets Image() be passed back in. A failed copy leaves no image and ImageStored
    // false.
    HICON copy = CopyIcon(icon);
    if (image_) DestroyIcon(image_);
    image_ = copy;
    imageStored_ = copy != nullptr;
  }
  Invalidate();
}

void TTevraTipPanel::PaintContent(HDC dc) {
  // The look is rebuilt from the panel's current state on each paint, so the caption, colours,
  // enabled state and icons are always current.
  TipPanelLook look;
  look.Caption = Text();
  look.Color = Color();
  look.FontColor = FontColor();
  look.Font = Font();
  look.Enabled = Enabled();
  look.NoImage = noImage_;
  look.VertCenter = vertCenter_;
  look.WebStyle = webStyle_;
  look.Image = image_;
  look.DisabledImage = disabledImage_;
  look.ImageStored = imageStored_;
  look.Frame = &Frame();
  PaintTipPanel(dc, {Width(), Height()}, look);
}

}  // namespace components
