// The Windows machine: GetComputerNameW, WNetGetUniversalNameW (mpr.dll,
// bound on first use from the system folder), GetTickCount and an
// owner-less MessageBoxW.
#include "base/winapi_win.h"

#include <winnetwk.h>

#include <vector>

#include "base/system_library_win.h"
#include "base/wide_win.h"
#include "postinstall/machine.h"

namespace postinstall {
namespace {

class WinMachine : public Machine {
 public:
  std::string ComputerName() override {
    wchar_t buf[16];  // MAX_COMPUTERNAME_LENGTH + 1
    DWORD size = 16;
    if (!::GetComputerNameW(buf, &size)) return std::string();
    return base::Narrow(std::wstring_view(buf, size));
  }

  std::string UniversalName(const std::string& path) override {
    static auto* const getUniversalName = base::SystemFunction<decltype(::WNetGetUniversalNameW)>(
        L"mpr.dll", "WNetGetUniversalNameW");
    if (!getUniversalName) return std::string();
    std::wstring w = base::Wide(path);
    DWORD size = 1024;
    std::vector<BYTE> buf(size);
    DWORD rc = getUniversalName(w.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buf.data(), &size);
    if (rc == ERROR_MORE_DATA) {
      buf.resize(size);
      rc = getUniversalName(w.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buf.data(), &size);
    }
    if (rc != NO_ERROR) return std::string();
    auto* info = reinterpret_cast<UNIVERSAL_NAME_INFOW*>(buf.data());
    return info->lpUniversalName ? base::Narrow(info->lpUniversalName) : std::string();
  }

  uint32_t TickCount() override { return ::GetTickCount(); }

  void ShowSystemError(const std::string& text) override {
    ::MessageBoxW(nullptr, base::Wide(text).c_str(), base::Wide("Ошибка").c_str(),
                  MB_OK | MB_ICONERROR);
  }
};

}  // namespace

Machine& Machine::Default() {
  static WinMachine machine;
  return machine;
}

}  // namespace postinstall
