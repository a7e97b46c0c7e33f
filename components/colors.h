// Colour values of the component library. A colour is the toolkit's TColor:
// an RGB value 0x00BBGGRR, a system colour 0x800000nn (nn the COLOR_ index
// of the system palette), or one of the two markers clNone and clDefault.
// Resolving a system colour needs the window system (colors_win.h); the
// arithmetic here works on resolved RGB values and is platform-free.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace components {

using TColor = std::int32_t;

constexpr TColor kSystemColorBit = static_cast<TColor>(0x80000000u);
constexpr TColor SystemColor(int index) { return kSystemColorBit | index; }
constexpr bool IsSystemColor(TColor c) { return c < 0; }
constexpr TColor RgbColor(int r, int g, int b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }
constexpr int RedOf(TColor rgb) { return rgb & 0xFF; }
constexpr int GreenOf(TColor rgb) { return (rgb >> 8) & 0xFF; }
constexpr int BlueOf(TColor rgb) { return (rgb >> 16) & 0xFF; }

// Markers: "no colour" (a frame in clNone is drawn in the background colour)
// and "the default" (the mark-up renderer uses it for the base font colour).
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;

// System colours, by the window system's COLOR_ indices.
constexpr TColor clScrollBar = SystemColor(0), clBackground = SystemColor(1),
                 clActiveCaption = SystemColor(2), clInactiveCaption = SystemColor(3),
                 clMenu = SystemColor(4), clWindow = SystemColor(5), clWindowFrame = SystemColor(6),
                 clMenuText = SystemColor(7), clWindowText = SystemColor(8),
                 clCaptionText = SystemColor(9), clActiveBorder = SystemColor(10),
                 clInactiveBorder = SystemColor(11), clAppWorkSpace = SystemColor(12),
                 clHighlight = SystemColor(13), clHighlightText = SystemColor(14),
                 clBtnFace = SystemColor(15), clBtnShadow = SystemColor(16),
                 clGrayText = SystemColor(17), clBtnText = SystemColor(18),
                 clInactiveCaptionText = SystemColor(19), clBtnHighlight = SystemColor(20),
                 cl3DDkShadow = SystemColor(21), cl3DLight = SystemColor(22),
                 clInfoText = SystemColor(23), clInfoBk = SystemColor(24),
                 clHotLight = SystemColor(26), clGradientActiveCaption = SystemColor(27),
                 clGradientInactiveCaption = SystemColor(28), clMenuHighlight = SystemColor(29),
                 clMenuBar = SystemColor(30);

// The toolkit's colour identifier ("clRed", "clBtnFace", ...; letter case
// ignored) or nothing when the name is unknown.
std::optional<TColor> ColorFromName(std::string_view name);

// A colour written in text: a name starting with "cl" is looked up as
// above; anything else is an integer (decimal with optional sign, or
// hexadecimal after "$" or "0x", at most 32 bits). Nothing when unreadable.
std::optional<TColor> ParseColor(std::string_view text);

// Blends a resolved RGB colour: 128 keeps it, above 128 moves each channel
// towards white, below towards black. Amounts outside 0..255 are clamped.
TColor AdjustRgb(TColor rgb, int amount);

// The per-channel mean of two resolved RGB colours, rounded down.
TColor MixRgb(TColor a, TColor b);

// A light background made from a button face: about five eighths face and
// three eighths white (mixed face+white, that with white, that with face).
TColor LightFaceRgb(TColor faceRgb);

}  // namespace components
