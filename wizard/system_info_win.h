// The wizard's system values read from the Windows registry and the
// user's locale. The keys are opened without being created and with full
// access, as for writing: a key the system refuses to open that way (as
// it refuses HKEY_LOCAL_MACHINE to users without administrative rights),
// or a value that cannot be read, gives an empty string.
#pragma once

#include <string>

#include "base/winapi_win.h"
#include "wizard/system_info.h"

namespace wizard {

// Where the values are read from.
struct RegistryPlaces {
  HKEY shellFoldersRoot;
  std::string shellFoldersKey;  // value "Programs"
  HKEY ownerRoot;
  std::string ownerKeyNt;       // values "RegisteredOwner", "RegisteredOrganization"
  std::string ownerKeyOther;    // the same on systems outside the NT family

  // HKEY_CURRENT_USER "...\Explorer\Shell Folders"; HKEY_LOCAL_MACHINE
  // "Software\Microsoft\Windows NT\CurrentVersion" (or
  // "Software\Microsoft\Windows\CurrentVersion").
  static RegistryPlaces System();
};

class RegistrySystemInfo : public SystemInfo {
 public:
  explicit RegistrySystemInfo(RegistryPlaces places) : places_(std::move(places)) {}
  std::string ProgramsFolder() override;
  std::string RegisteredOwner() override;
  std::string RegisteredOrganization() override;
  char DecimalSeparator() override;

 private:
  std::string OwnerValue(const char* name);
  RegistryPlaces places_;
};

// A string value of an existing key opened with full access, or empty.
std::string ReadRegistryString(HKEY root, const std::string& key, const std::string& name);

}  // namespace wizard
