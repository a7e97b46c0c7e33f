// The one place that includes <windows.h>. The build defines UNICODE,
// NOMINMAX and WIN32_LEAN_AND_MEAN; every Win32 call the program makes
// names its wide (W) form explicitly.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
