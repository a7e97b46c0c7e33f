// What every Windows program of the project does before any of its own
// code runs: DLLs come from the system folder only, never from the folder
// the program was started from (a downloads folder, a network share, a CD
// image), and the system's free load-time protections are switched on.
//
// It runs as a TLS callback of the executable, which the loader calls right
// after the load-time imports (kernel32 and other known DLLs) and before the
// C runtime's start-up, static constructors and WinMain. The object is
// linked into every executable (cmake/Project.cmake), so nothing has to
// call it. Functions a system may lack are looked up in kernel32 by name.
#include "base/winapi_win.h"

namespace {

template <typename F>
F* Kernel32Function(const char* name) {
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  FARPROC p = kernel ? ::GetProcAddress(kernel, name) : nullptr;
  return reinterpret_cast<F*>(reinterpret_cast<void (*)()>(p));
}

void NTAPI RestrictProcessAtStart(PVOID, DWORD reason, PVOID) {
  if (reason != DLL_PROCESS_ATTACH) return;
  // Every later LoadLibrary by name, the system's own included, searches the
  // system folder only. Where the call is missing (Windows 7 without its
  // update), at least the current folder leaves the search order.
  auto* setDefaultDllDirectories = Kernel32Function<BOOL WINAPI(DWORD)>("SetDefaultDllDirectories");
  if (!setDefaultDllDirectories || !setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    ::SetDllDirectoryW(L"");
  }
  // SearchPath looks into the current folder last.
  if (auto* setSearchPathMode = Kernel32Function<BOOL WINAPI(DWORD)>("SetSearchPathMode")) {
    setSearchPathMode(BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | BASE_SEARCH_PATH_PERMANENT);
  }
  // Data pages are never executed (the image asks for it too: --nxcompat).
  if (auto* setDep = Kernel32Function<BOOL WINAPI(DWORD)>("SetProcessDEPPolicy")) {
    setDep(PROCESS_DEP_ENABLE);
  }
  // A corrupted heap ends the process instead of going on.
  ::HeapSetInformation(nullptr, HeapEnableTerminationOnCorruption, nullptr, 0);
}

}  // namespace

// The C runtime's TLS callbacks sit between .CRT$XLA and .CRT$XLZ, its own
// in .CRT$XLC and later; .CRT$XLB runs first.
extern "C" __attribute__((used, section(".CRT$XLB"))) const PIMAGE_TLS_CALLBACK
    base_safe_start_callback = RestrictProcessAtStart;
