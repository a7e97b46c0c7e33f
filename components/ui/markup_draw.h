// Drawing of mark-up text (components/markup.h) and of two-line headings
// with GDI.
#pragma once

#include <string_view>

#include "base/winapi_win.h"
#include "components/colors.h"
#include "components/markup.h"

namespace components {

// Draws mark-up into rect in `font` (its own style is the base style) and
// `fontColor`, and returns the height drawn. Text without "<" or without
// any tag, and every DT_CALCRECT call, go to DrawText with `flags` (tags
// removed; with DT_CALCRECT rect is updated). Otherwise the text is laid
// out by the mark-up rules: wrapped when wordWrap, each line from the
// left edge, each run clipped to its line.
int DrawMarkupText(HDC dc, HFONT font, TColor fontColor, std::string_view text, UINT flags,
                   bool wordWrap, RECT& rect);

// The size mark-up takes when drawn by the mark-up rules (styles counted,
// lines broken at maxWidth when wordWrap): the widest line and the lines'
// height.
SIZE MeasureMarkupText(HDC dc, HFONT font, std::string_view text, bool wordWrap, int maxWidth);

// A bold 12-point Arial title over a regular 8-point Tahoma subtitle.
// alignment: 0 left, 1 right, 2 centred.
void DrawHeading(HDC dc, const RECT& rect, TColor textColor, TColor background,
                 std::string_view title, std::string_view subtitle, int alignment,
                 bool verticalCentre, bool transparent);

// A font like `font` with other styles (bold, italic, underline); the
// caller deletes it.
HFONT CreateStyledFont(HFONT font, TFontStyles styles);
TFontStyles StylesOf(HFONT font);

}  // namespace components
