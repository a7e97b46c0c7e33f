/*
 * Turns colour text into TColor values and derives shades from RGB colours. A string starting with
 * "cl" is looked up by name in the identifier table; anything else is read as a signed decimal or
 * hex integer kept to 32 bits. AdjustRgb darkens or lightens each channel around a midpoint of
 * 128, and MixRgb averages two colours, which LightFaceRgb repeats to brighten a face colour.
 */
#include "components/colors.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/text.h"

namespace components {

namespace {

struct NamedColor {
  std::string_view name;
  TColor color;
};

// The toolkit's identifier table.
constexpr std::array kNamedColors = {
    NamedColor{"clBlack", clBlack},
    NamedColor{"clMaroon", clMaroon},
    NamedColor{"clGreen", clGreen},
    NamedColor{"clOlive", clOlive},
    NamedColor{"clNavy", clNavy},
    NamedColor{"clPurple", clPurple},
    NamedColor{"clTeal", clTeal},
    NamedColor{"clGray", clGray},
    NamedColor{"clSilver", clSilver},
    NamedColor{"clRed", clRed},
    NamedColor{"clLime", clLime},
    NamedColor{"clYellow", clYellow},
    NamedColor{"clBlue", clBlue},
    NamedColor{"clFuchsia", clFuchsia},
    NamedColor{"clAqua", clAqua},
    NamedColor{"clWhite", clWhite},
    NamedColor{"clMoneyGreen", 0xC0DCC0},
    NamedColor{"clSkyBlue", 0xF0CAA6},
    NamedColor{"clCream", 0xF0FBFF},
    NamedColor{"clMedGray", 0xA4A0A0},
    NamedColor{"clActiveBorder", clActiveBorder},
    NamedColor{"clActiveCaption", clActiveCaption},
    NamedColor{"clAppWorkSpace", clAppWorkSpace},
    NamedColor{"clBackground", clBackground},
    NamedColor{"clBtnFace", clBtnFace},
    NamedColor{"clBtnHighlight", clBtnHighlight},
    NamedColor{"clBtnShadow", clBtnShadow},
    NamedColor{"clBtnText", clBtnText},
    NamedColor{"clCaptionText", clCaptionText},
    NamedColor{"clDefault", clDefault},
    NamedColor{"clGradientActiveCaption", clGradientActiveCaption},
    NamedColor{"clGradientInactiveCaption", clGradientInactiveCaption},
    NamedColor{"clGrayText", clGrayText},
    NamedColor{"clHighlight", clHighlight},
    NamedColor{"clHighlightText", clHighlightText},
    NamedColor{"clHotLight", clHotLight},
    NamedColor{"clInactiveBorder", clInactiveBorder},
    NamedColor{"clInactiveCaption", clInactiveCaption},
    NamedColor{"clInactiveCaptionText", clInactiveCaptionText},
    NamedColor{"clInfoBk", clInfoBk},
    NamedColor{"clInfoText", clInfoText},
    NamedColor{"clMenu", clMenu},
    NamedColor{"clMenuBar", clMenuBar},
    NamedColor{"clMenuHighlight", clMenuHighlight},
    NamedColor{"clMenuText", clMenuText},
    NamedColor{"clNone", clNone},
    NamedColor{"clScrollBar", clScrollBar},
    NamedColor{"cl3DDkShadow", cl3DDkShadow},
    NamedColor{"cl3DLight", cl3DLight},
    NamedColor{"clWindow", clWindow},
    NamedColor{"clWindowFrame", clWindowFrame},
    NamedColor{"clWindowText", clWindowText},
};

// Returns -1 for any character that is not a hex digit, which makes the caller reject the whole
// string.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Example: "-2147483648" gives 0x80000000, the only value allowed past 0x7FFFFFFF, and negating it
// as unsigned keeps the same bits.
std::optional<TColor> ParseInteger(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  std::uint64_t value = 0;
  // Hex takes a "$" or "0x" prefix and 1 to 8 digits with no range check, so "$FFFFFFFF" is
  // accepted; a sign applies to hex as well, and "-$1" gives all bits set.
  if (s[0] == '$' || (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))) {
    s.remove_prefix(s[0] == '$' ? 1 : 2);
    if (s.empty() || s.size() > 8) return std::nullopt;
    for (char c : s) {
      int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(d);
    }
  } else {
    // Ten digits at most keeps the value inside 64 bits before the range check.
    if (s.size() > 10) return std::nullopt;
    for (char c : s) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return std::nullopt;
  }
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  if (negative) bits = 0u - bits;
  return static_cast<TColor>(bits);
}

}  // namespace

// Names are compared with base::SameText; the first matching entry wins, and an unknown name gives
// nullopt.
std::optional<TColor> ColorFromName(std::string_view name) {
  for (const NamedColor& n : kNamedColors) {
    if (base::SameText(n.name, name)) return n.color;
  }
  return std::nullopt;
}

std::optional<TColor> ParseColor(std::string_view text) {
  // The "cl" prefix is matched exactly; a string with that prefix is never read as a number.
  if (text.substr(0, 2) == "cl") return ColorFromName(text);
  return ParseInteger(text);
}

// Example: amount 64 halves a channel (200 becomes 100), amount 128 leaves it as it is, and amount
// 255 moves a 0 channel to 253; amounts outside 0..255 are clamped first.
TColor AdjustRgb(TColor rgb, int amount) {
  amount = std::clamp(amount, 0, 255);
  auto channel = [amount](int c) {
    if (amount > 127) return c + ((255 - c) * (amount - 128)) / 128;
    return c * amount / 128;
  };
  return RgbColor(channel(RedOf(rgb)), channel(GreenOf(rgb)), channel(BlueOf(rgb)));
}

// Integer averages round down.
TColor MixRgb(TColor a, TColor b) {
  return RgbColor((RedOf(a) + RedOf(b)) / 2, (GreenOf(a) + GreenOf(b)) / 2, (BlueOf(a) + BlueOf(b)) / 2);
}

// Example: a channel of 192 goes to 223, then 239, then averaged with 192 gives 215.
TColor LightFaceRgb(TColor faceRgb) {
  return MixRgb(MixRgb(MixRgb(faceRgb, clWhite), clWhite), faceRgb);
}

}  // namespace components
