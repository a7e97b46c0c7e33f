// What the wizard learns from the system besides files: the user's
// Start-menu folder, the computer's registered owner and organisation, and
// the user's decimal separator. system_info_win.cpp reads them from the
// Windows registry and locale; tests pass their own.
#pragma once

#include <memory>
#include <string>

namespace wizard {

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // The user's Start-menu "Programs" folder as the system records it
  // (with or without a trailing backslash), or empty.
  virtual std::string ProgramsFolder() = 0;
  // The computer's registered owner and organisation, or empty.
  virtual std::string RegisteredOwner() = 0;
  virtual std::string RegisteredOrganization() = 0;
  // The decimal separator of the user's locale.
  virtual char DecimalSeparator() = 0;
};

// Values given up front (tests).
class FixedSystemInfo : public SystemInfo {
 public:
  std::string programsFolder, registeredOwner, registeredOrganization;
  char decimalSeparator = ',';

  std::string ProgramsFolder() override { return programsFolder; }
  std::string RegisteredOwner() override { return registeredOwner; }
  std::string RegisteredOrganization() override { return registeredOrganization; }
  char DecimalSeparator() override { return decimalSeparator; }
};

// The system's own (Windows only).
std::unique_ptr<SystemInfo> MakeSystemInfo();

}  // namespace wizard
