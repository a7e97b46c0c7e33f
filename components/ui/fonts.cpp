#include "components/ui/fonts.h"

#include <string>

#include "base/win/wide.h"

namespace components {

HFONT CreatePixelFont(std::string_view face, int pixels, bool bold) {
  LOGFONTW lf{};
  lf.lfHeight = -pixels;
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = RUSSIAN_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  std::wstring w = base::Wide(face);
  w.resize(std::min<std::size_t>(w.size(), LF_FACESIZE - 1));
  w.copy(lf.lfFaceName, w.size());
  return CreateFontIndirectW(&lf);
}

HFONT CreatePointFont(HDC dc, std::string_view face, int points, bool bold) {
  return CreatePixelFont(face, MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72), bold);
}

}  // namespace components
