/*
 * Creates and caches the fonts of the layer: GetFont keeps one HFONT for each FontSpec for the
 * whole process, so a second call with an equal description returns the same handle. Every font is
 * created with the quality from FontQuality, which reads a machine-wide registry value on its
 * first call and keeps it in `quality`. ResetFontsForTests empties the cache and the quality, so
 * the next GetFont reads the registry again.
 */
#include "base/ui/font.h"

#include <map>

#include "base/wide_win.h"

namespace ui {
namespace {

// -1 until the registry has been read.
int quality = -1;

// A function-local static, so the map exists on its first use; its handles are never deleted.
std::map<FontSpec, HFONT>& Fonts() {
  static std::map<FontSpec, HFONT> fonts;
  return fonts;
}

// Falls back to 96 when no screen DC is available or it reports no resolution.
int ScreenDpi() {
  HDC dc = ::GetDC(nullptr);
  int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ::ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

BYTE ReadClearTypeQuality() {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Tevra-Soft\\Tarnel\\Params", 0, KEY_READ,
                      &key) != ERROR_SUCCESS) {
    return DEFAULT_QUALITY;
  }
  DWORD type = 0, value = 0, size = sizeof(value);
  LONG rc = ::RegQueryValueExW(key, L"UseClearType", nullptr, &type,
                               reinterpret_cast<BYTE*>(&value), &size);
  ::RegCloseKey(key);
  // Only an integer value of 1 turns ClearType on.
  if (rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) && value == 1) {
    return CLEARTYPE_QUALITY;
  }
  return DEFAULT_QUALITY;
}

BYTE FontQuality() {
  if (quality < 0) quality = ReadClearTypeQuality();
  return static_cast<BYTE>(quality);
}

HFONT GetFont(const FontSpec& spec) {
  auto& fonts = Fonts();
  auto it = fonts.find(spec);
  if (it != fonts.end()) return it->second;
  LOGFONTW lf{};
  // A negative LOGFONT height asks for the em height. For example, pointSize 8 at 96 dpi gives
  // MulDiv(8, 96, 72) = 11 after rounding, so lfHeight is -11.
  lf.lfHeight = spec.height > 0 ? -spec.height : -::MulDiv(spec.pointSize, ScreenDpi(), 72);
  lf.lfWeight = spec.bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = FontQuality();
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  std::wstring face = base::Wide(spec.name);
  // Truncates to LF_FACESIZE - 1 characters, so the zero from `lf{}` still ends lfFaceName.
  face.resize(std::min<size_t>(face.size(), LF_FACESIZE - 1));
  face.copy(lf.lfFaceName, face.size());
  HFONT font = ::CreateFontIndirectW(&lf);
  // The stock fallback is cached too, so a face that fails is not retried.
  if (!font) font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  fonts.emplace(spec, font);
  return font;
}

void ResetFontsForTests() {
  // The fonts themselves stay alive: windows of earlier tests may still
  // hold them.
  Fonts().clear();
  quality = -1;
}

}  // namespace ui
