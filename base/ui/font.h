// Fonts of the program's windows. Every font is created through GetFont,
// which keeps one HFONT per description for the whole process (controls
// hold font handles without owning them, so a font must outlive every
// window that uses it) and applies the ClearType rule: the first time any
// font is created, the machine-wide value "UseClearType" of the key
// HKEY_LOCAL_MACHINE\Software\Tevra-Soft\Tarnel\Params is read once; when it
// is 1 every font gets ClearType quality (6), otherwise default quality (0).
#pragma once

#include <compare>
#include <string>

#include "base/winapi_win.h"

namespace ui {

struct FontSpec {
  std::string name = "Tahoma";  // face name, Windows-1251
  // Character height in pixels (the font's em height, a negative LOGFONT
  // height). 0: use pointSize at the screen's resolution instead.
  int height = 0;
  int pointSize = 8;
  bool bold = false;

  // Member-wise, so that descriptions can key the font cache.
  auto operator<=>(const FontSpec&) const = default;
};

// The shared font for this description; never null (falls back to the
// system's GUI font when the face cannot be created).
HFONT GetFont(const FontSpec& spec);

// The quality every font is created with: 6 (CLEARTYPE_QUALITY) or 0
// (DEFAULT_QUALITY). Reads the registry on the first call only.
BYTE FontQuality();

// Reads "UseClearType" afresh (no caching): 6 when the value is the integer
// 1, else 0. FontQuality() calls this once.
BYTE ReadClearTypeQuality();

// Forgets the quality read (and the fonts created with it), so that tests can
// check the rule once more. Never used by the program.
void ResetFontsForTests();

}  // namespace ui
