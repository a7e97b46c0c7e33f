// The mark-up of labels and tip panels: plain text with the tags <b> </b>,
// <i> </i>, <u> </u>, <color=VALUE> and </color> (lower case only). Any
// other text from "<" to the next ">" is dropped. A carriage return draws
// as a space and ends the line when lines wrap.
//
// This half is platform-free: parsing, per-character widths from a
// measuring function, line breaking and the cutting into runs of one style
// and colour. components/ui/markup_draw.h measures and draws with GDI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "components/colors.h"

namespace components {

using TFontStyles = std::uint8_t;
constexpr TFontStyles fsBold = 1, fsItalic = 2, fsUnderline = 4;

// One parsed tag. A colour tag has Color != clNone (clDefault: back to the
// base font colour, for "</color>" and for values that cannot be read).
struct TTagInfo {
  std::uint8_t IsClose = 0;  // 0 for an opening style tag, 1 for a closing one
  TColor Color = clNone;
  std::size_t Position = 0;  // index in Plain before which the tag takes effect
  TFontStyles Style = 0;     // the one style a style tag switches
};

struct TMarkup {
  std::string Plain;           // the text without tags; line feeds normalised (see ParseMarkup)
  std::vector<TTagInfo> Tags;  // in order of Position
};

// Splits mark-up into plain text and tags. A "<" without a closing ">"
// starts a tag that runs to the end and is dropped. CR LF keeps only the
// CR; a lone LF becomes a CR, so that every line end breaks the same way.
TMarkup ParseMarkup(std::string_view text);

// The text with every run from a "<" to the next ">" (or the end) removed.
std::string StripTags(std::string_view text);

// Applies one tag to a style and colour state (colour clDefault = base).
void ApplyTag(const TTagInfo& tag, TFontStyles& style, TColor& color);

// Width of one character in a style, in pixels; a CR is asked for as a space.
using MeasureCharFn = std::function<int(unsigned char ch, TFontStyles style)>;

// The width of every character of Plain, each measured in the style in
// force at its position (every tag positioned there applied first).
std::vector<int> MarkupCharWidths(const TMarkup& markup, TFontStyles baseStyle,
                                  const MeasureCharFn& measure);

// The index where every line starts; the first is always 0. Without
// wordWrap the text is one line. With it, a CR ends its line; a line that
// grows wider than maxWidth breaks after the last space in it, or, with
// no space, before the overflowing character. When the overflowing
// character is the line's first or second one the text cannot be broken
// sensibly and stays one line.
std::vector<std::size_t> BreakMarkupLines(std::string_view plain, const std::vector<int>& widths,
                                          int maxWidth, bool wordWrap);

// A piece of one line drawn in one style and colour, starting x pixels
// from the left edge. Color clDefault means the base font colour.
struct TMarkupRun {
  std::size_t Line = 0;
  std::size_t Start = 0;  // index in Plain of the run's first character
  int X = 0;
  int Width = 0;
  std::string Text;  // CRs already replaced by spaces
  TFontStyles Style = 0;
  TColor Color = clDefault;
};

// Cuts the text into runs: a new run starts at every tag position and at
// every line start. Empty runs are left out.
std::vector<TMarkupRun> LayoutMarkupRuns(const TMarkup& markup, const std::vector<int>& widths,
                                         const std::vector<std::size_t>& lineStarts,
                                         TFontStyles baseStyle);

}  // namespace components
