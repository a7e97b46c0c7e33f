/* A DLL as an attacker would place it beside setup.exe: loaded, it leaves
   "<its own path>.loaded" behind. Built under the names of system DLLs
   that are not known DLLs; as mpr.dll it also exports the function the
   program once imported from there, so that the program would start with
   it. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    wchar_t path[MAX_PATH + 8];
    DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
      lstrcpyW(path + n, L".loaded");
      HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
      if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    }
  }
  return TRUE;
}

#ifdef PLANTED_MPR
DWORD WINAPI WNetGetUniversalNameW(LPCWSTR path, DWORD level, LPVOID buffer, LPDWORD size) {
  (void)path;
  (void)level;
  (void)buffer;
  (void)size;
  return ERROR_NOT_CONNECTED;
}
#endif
