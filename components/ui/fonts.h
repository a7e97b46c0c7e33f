// Fonts the components make for themselves.
#pragma once

#include <string_view>

#include "base/win/winapi.h"

namespace components {

// A font of `points` size for the device's vertical resolution; the
// caller deletes it.
HFONT CreatePointFont(HDC dc, std::string_view face, int points, bool bold);

// A font of `pixels` character height (as LOGFONT lfHeight < 0 means).
HFONT CreatePixelFont(std::string_view face, int pixels, bool bold);

}  // namespace components
