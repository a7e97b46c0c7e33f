/*
 * Reads the wizard's system values. ReadRegistryString opens a key, sizes the value, reads it and
 * narrows it. RegistrySystemInfo points that function at the places in RegistryPlaces, picks the
 * owner key by platform family, and asks the locale for the decimal separator. MakeSystemInfo
 * builds it with the system's places.
 */
#include "wizard/system_info_win.h"

#include <vector>

#include "base/handle_win.h"
#include "base/wide_win.h"

namespace wizard {
namespace {

bool IsNtFamily() {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  const BOOL ok = ::GetVersionExW(&info);
#pragma GCC diagnostic pop
  // When the version cannot be read, the NT key is used.
  return !ok || info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

}  // namespace

std::string ReadRegistryString(HKEY root, const std::string& key, const std::string& name) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(root, base::Wide(key).c_str(), 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS) {
    return {};
  }
  const base::UniqueRegKey k(opened);
  const std::wstring value = base::Wide(name);
  DWORD type = 0, size = 0;
  if (::RegQueryValueExW(k.get(), value.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return {};
  }
  // The size is in bytes. One extra character leaves room for a terminator: a 10-byte value gives
  // 10 / 2 + 1 = 6 characters.
  std::vector<wchar_t> buf(size / sizeof(wchar_t) + 1, L'\0');
  // The second query is given the whole buffer's size in bytes, extra character included.
  size = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
  if (::RegQueryValueExW(k.get(), value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()),
                         &size) != ERROR_SUCCESS) {
    return {};
  }
  buf.back() = L'\0';  // a value stored without its terminator
  return base::Narrow(buf.data());
}

RegistryPlaces RegistryPlaces::System() {
  return {HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
          HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion",
          "Software\\Microsoft\\Windows\\CurrentVersion"};
}

std::string RegistrySystemInfo::ProgramsFolder() {
  return ReadRegistryString(places_.shellFoldersRoot, places_.shellFoldersKey, "Programs");
}

std::string RegistrySystemInfo::OwnerValue(const char* name) {
  return ReadRegistryString(places_.ownerRoot,
                            IsNtFamily() ? places_.ownerKeyNt : places_.ownerKeyOther, name);
}

std::string RegistrySystemInfo::RegisteredOwner() { return OwnerValue("RegisteredOwner"); }

std::string RegistrySystemInfo::RegisteredOrganization() {
  return OwnerValue("RegisteredOrganization");
}

char RegistrySystemInfo::DecimalSeparator() {
  wchar_t buf[8] = L"";
  // A result of 0 (failure) or 1 (only the terminator) means no separator, and '.' is used.
  if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, 8) <= 1) return '.';
  const std::string s = base::Narrow(buf);
  // Only the first narrowed character is kept.
  return s.empty() ? '.' : s[0];
}

std::unique_ptr<SystemInfo> MakeSystemInfo() {
  return std::make_unique<RegistrySystemInfo>(RegistryPlaces::System());
}

}  // namespace wizard
