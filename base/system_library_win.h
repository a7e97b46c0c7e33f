// System DLLs that are not among the system's known DLLs are never imported
// at load time (the loader would look for them in the program's folder
// first): they are loaded on first use from the system folder, by full
// path, and their functions bound by name.
//
//   static auto* const getUniversalName =
//       base::SystemFunction<decltype(::WNetGetUniversalNameW)>(L"mpr.dll", "WNetGetUniversalNameW");
//   if (!getUniversalName) ... the system lacks it ...
#pragma once

#include "base/winapi_win.h"

namespace base {

// The system folder's DLL `name` ("mpr.dll"), loaded once and kept for the
// process; nullptr when it cannot be loaded.
HMODULE LoadSystemLibrary(const wchar_t* name);

// The function `name` of the system DLL `library`, typed as the system's
// declaration `F`; nullptr when the DLL or the function is missing.
template <typename F>
F* SystemFunction(const wchar_t* library, const char* name) {
  HMODULE module = LoadSystemLibrary(library);
  FARPROC p = module ? ::GetProcAddress(module, name) : nullptr;
  return reinterpret_cast<F*>(reinterpret_cast<void (*)()>(p));
}

}  // namespace base
