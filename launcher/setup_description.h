// The setup description: the INI file named after the installer (X.exe
// reads X.ini beside it) that tells which product the distribution
// installs. Read once at start-up into base::SetupDescription.
#pragma once

#include <string>

#include "base/env.h"
#include "base/errors.h"
#include "base/setup_state.h"

namespace launcher {

// A required value of the setup description is empty or missing; the
// message names the value.
class ESetupDescription : public base::EError {
 public:
  using EError::EError;
};

// The description file of an installer: its path with the extension ".ini".
std::string SetupDescriptionPath(const std::string& exePath);

// Reads the keys in their order ([Common] Program, Version, DefaultFolder,
// ProgramFolder, ProgramFamilyName, ProgramID; [Params]
// BeforeInstallTextFileName, CommandLine, ExtendedSetup; [Registry]
// RegistryPath) into *out. After each required key an empty value throws
// ESetupDescription with that value's message, so only the first empty one
// is reported. A missing file reads as one with no keys. ExtendedSetup is
// true only for the exact text "True".
void ReadSetupDescription(const std::string& iniPath, base::TSetupDescription* out,
                          base::Env& env = base::Env::Default());

}  // namespace launcher
