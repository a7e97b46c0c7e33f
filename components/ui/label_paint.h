// Painting of the mark-up label (TDrawLabel) over a device context, kept
// apart from the window so that tests can paint it into a bitmap.
#pragma once

#include <string>

#include "base/winapi_win.h"
#include "components/colors.h"
#include "components/ui/draw.h"

#include <commctrl.h>

namespace components {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

struct DrawLabelLook {
  std::string Caption;  // mark-up, Windows-1251
  TAlignment Alignment = TAlignment::taLeftJustify;
  bool WordWrap = true;
  bool Centered = true;
  bool Transparent = false;
  bool StandartDraw = true;
  bool AlwaysUseFontColor = false;
  bool WebStyle = false;
  bool Enabled = true;
  TColor Color = clBtnFace;
  TColor FontColor = clWindowText;
  HFONT Font = nullptr;
  const TPanelFrame* Frame = nullptr;
  HIMAGELIST ImageList = nullptr;
  int ImageIndex = -1;
};

// DrawText flags of a label: word break or single line, expanded tabs,
// the alignment.
UINT DrawLabelFlags(const DrawLabelLook& look);

// Paints a label whose window is `bounds` (usually 0, 0, width, height).
void PaintDrawLabel(HDC dc, const RECT& bounds, const DrawLabelLook& look);

// The size a label with AutoAdjust takes for its text: the text height + 1
// (at least the image's height) and the text width (+ the image's + 5),
// plus the frame's lines.
// `width` is the label's current width (wrapped text keeps it).
SIZE DrawLabelAutoSize(HDC dc, int width, const DrawLabelLook& look);

}  // namespace components
