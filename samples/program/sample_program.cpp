// A stand-in for the sample product's programs (tarnel.exe, Courier.exe,
// Renew32.exe): it says what it is and where it was started from.
#include <string>

#include "base/winapi_win.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  wchar_t path[MAX_PATH * 2] = L"";
  ::GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  std::wstring text = L"Программа из демонстрационного дистрибутива «Тарнел ВЭД».\n\n";
  text += path;
  ::MessageBoxW(nullptr, text.c_str(), L"Тарнел ВЭД (демонстрационная версия)",
                MB_OK | MB_ICONINFORMATION);
  return 0;
}
