// The setup description: the INI file named after the installer (X.exe
// reads X.ini beside it) that tells which product the distribution
// installs. Read once at start-up into the run's SetupDescription.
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

// A value the installer cannot start without: [section] key, read with the
// default `def`, and the message it stops with when the value is empty.
struct RequiredValue {
  const char* section;
  const char* key;
  const char* def;
  const char* message;
  std::string base::TSetupDescription::*field;
};

// In the order they are checked. ProgramID's default is not empty: an
// absent ProgramID passes as "???"; only a line with nothing after "=" is
// refused.
inline constexpr RequiredValue kRequiredValues[] = {
    {"Common", "Program", "", "Не указано наименование программы",
     &base::TSetupDescription::Program},
    {"Common", "Version", "", "Не указана версия программы", &base::TSetupDescription::Version},
    {"Common", "DefaultFolder", "", "Не указан каталог по умолчанию для программы",
     &base::TSetupDescription::DefaultFolder},
    {"Common", "ProgramFolder", "", "Не указана папка по умолчанию для программы",
     &base::TSetupDescription::ProgramFolder},
    {"Common", "ProgramID", "???", "Не указан идентификатор программы",
     &base::TSetupDescription::ProgramID},
    {"Params", "CommandLine", "", "Не указаны параметры запуска программы",
     &base::TSetupDescription::CommandLine},
};

// Reads the description into *out: the required values above, each checked
// as it is read (the first empty one throws ESetupDescription with its
// message), then [Common] ProgramFamilyName, [Params]
// BeforeInstallTextFileName and ExtendedSetup, [Registry] RegistryPath. A
// missing file reads as one with no keys. ExtendedSetup is true only for
// the exact text "True".
void ReadSetupDescription(const std::string& iniPath, base::TSetupDescription* out,
                          base::Env& env);

}  // namespace launcher
