// Painting of the tip panel (TTevraTipPanel) and of the framed panel's
// background and title, over a device context.
#pragma once

#include <string>

#include "base/winapi_win.h"
#include "components/colors.h"
#include "components/ui/draw.h"

namespace components {

struct TipPanelLook {
  std::string Caption;  // Windows-1251; mark-up when WebStyle
  TColor Color = clBtnFace;
  TColor FontColor = clWindowText;
  HFONT Font = nullptr;
  bool Enabled = true;
  bool NoImage = false;
  bool VertCenter = false;
  bool WebStyle = false;
  HICON Image = nullptr;          // the panel's own or default icon
  HICON DisabledImage = nullptr;  // shown disabled when no own image was given
  bool ImageStored = false;       // an own image was given
  const TPanelFrame* Frame = nullptr;
};

// Where the text starts when NoImage: right of the bar at x 6.
constexpr int kTipNoImageTextLeft = 12;
constexpr int kTipBarLeft = 6;
constexpr int kTipBarWidth = 2;

// Paints a tip panel of the given size at 0, 0.
void PaintTipPanel(HDC dc, SIZE size, const TipPanelLook& look);

// The width and height of an icon (0, 0 for none).
SIZE IconSize(HICON icon);

}  // namespace components
