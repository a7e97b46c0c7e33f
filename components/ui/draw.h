// Drawing routines of the component library over a plain device context:
// colour resolution and blending, the frame lines of TPanelFrame, the
// etched and rounded group-box frames. The components call these from
// their paint handlers; tests call them on memory bitmaps.
#pragma once

#include <functional>
#include <string>

#include "base/winapi_win.h"
#include "components/colors.h"

namespace components {

// The RGB value of a colour: system colours come from the system palette.
COLORREF ColorToRGB(TColor color);

// Blends a colour (system colours resolved first): 128 keeps it, more
// lightens towards white, less darkens towards black.
TColor ColorAdjust(TColor color, int amount);

// The per-channel mean of two colours (system colours resolved first).
TColor MixColors(TColor a, TColor b);

// About five eighths button face and three eighths white: a light
// background for the wizard.
TColor LightFaceColor();

// Restores the device context's selected objects, colours and modes when
// it goes out of scope.
class SavedDC {
 public:
  explicit SavedDC(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
  ~SavedDC() { RestoreDC(dc_, saved_); }
  SavedDC(const SavedDC&) = delete;
  SavedDC& operator=(const SavedDC&) = delete;

 private:
  HDC dc_;
  int saved_;
};

void FillRectColor(HDC dc, const RECT& r, TColor color);
// A line from `from` up to, but not including, `to`.
void Line(HDC dc, POINT from, POINT to);

enum TFrameLine : unsigned { flLeft = 1, flTop = 2, flRight = 4, flBottom = 8 };
using TFrameLines = unsigned;

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// A set of frame lines a control owns and draws over itself. Every setter
// notifies the owner only when the value really changes.
class TPanelFrame {
 public:
  TPanelFrame() = default;
  TPanelFrame(const TPanelFrame&) = delete;
  TPanelFrame& operator=(const TPanelFrame&) = delete;

  TColor Color() const { return color_; }
  TFrameLines Lines() const { return lines_; }
  TPenStyle Style() const { return style_; }
  int Width() const { return width_; }

  void SetColor(TColor c);
  void SetLines(TFrameLines lines);
  void SetStyle(TPenStyle style);
  void SetWidth(int width);  // in pixels; values below 0 count as 0

  // Copies the four values of another frame, or the defaults for none.
  void Assign(const TPanelFrame* other);

  // Black, no lines, solid, 1 pixel: the owner stores the frame only when
  // it is not default.
  bool IsDefault() const;

  // Moves each selected side of r inwards by Width().
  RECT AdjustRect(RECT r) const;

  // Draws over a control: `Width` passes of 1-pixel lines, shrinking by a
  // pixel each pass; the right and bottom lines lie one pixel inside. A
  // colour of clNone draws in `background`. Nothing without lines.
  void Draw(HDC dc, RECT r, TColor background) const;
  // One solid pen of Width() pixels in Color(), one line per selected side.
  void DrawLines(HDC dc, RECT r) const;

  std::function<void()> OnChange;       // any value changed
  std::function<void()> OnWidthChange;  // the width changed (children re-align)

 private:
  void Changed();

  TColor color_ = clWindowText;
  TFrameLines lines_ = 0;
  TPenStyle style_ = TPenStyle::psSolid;
  int width_ = 1;
};

// The border band a frame covers: the region between r and r shrunk by the
// frame width, for repainting only that band.
HRGN FrameBandRegion(const RECT& r, int width);

enum TBorderType : unsigned { btLeft = 1, btRight = 2, btTop = 4, btBottom = 8 };
using TBorderTypes = unsigned;
constexpr TBorderTypes kAllBorders = btLeft | btRight | btTop | btBottom;

// What a group box paints.
struct GroupBoxLook {
  TBorderTypes Borders = kAllBorders;
  bool DoubleLine = false;
  bool RoundedFrame = false;
  bool Enabled = true;
  TColor Color = clWindow;
  TColor FontColor = clWindowText;
  std::string Caption;          // Windows-1251
  std::string LeftCaptionText;
  std::string ExtText;
};

// The caption text as drawn: " LEFT CAPTION " or " CAPTION " (trimmed).
std::string GroupBoxCaptionText(const GroupBoxLook& look);

// Paints a group box of the given size with its font selected into dc:
// the rounded frame (all four borders and RoundedFrame) or the etched
// lines, then the caption and the extra text.
void PaintGroupBox(HDC dc, SIZE size, const GroupBoxLook& look);

// The rectangle a group box offers its children. textHeight is the
// height of "0" in its font.
RECT GroupBoxDisplayRect(SIZE size, bool hasCaption, int textHeight, int borderWidth);

}  // namespace components
