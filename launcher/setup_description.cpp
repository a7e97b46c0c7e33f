#include "launcher/setup_description.h"

#include "base/ini.h"
#include "base/strings.h"

namespace launcher {

std::string SetupDescriptionPath(const std::string& exePath) {
  return base::ChangeFileExt(exePath, ".ini");
}

void ReadSetupDescription(const std::string& iniPath, base::TSetupDescription* out,
                          base::Env& env) {
  base::TIniFile ini(iniPath, env);
  auto required = [](const std::string& value, const char* message) {
    if (value.empty()) throw ESetupDescription(message);
  };
  base::TSetupDescription d;
  d.Program = ini.ReadString("Common", "Program", "");
  required(d.Program, "Не указано наименование программы");
  d.Version = ini.ReadString("Common", "Version", "");
  required(d.Version, "Не указана версия программы");
  d.DefaultFolder = ini.ReadString("Common", "DefaultFolder", "");
  required(d.DefaultFolder, "Не указан каталог по умолчанию для программы");
  d.ProgramFolder = ini.ReadString("Common", "ProgramFolder", "");
  required(d.ProgramFolder, "Не указана папка по умолчанию для программы");
  d.ProgramFamilyName = ini.ReadString("Common", "ProgramFamilyName", "Тарнел ВЭД");
  // The default is not empty: an absent ProgramID passes as "???"; only a
  // line with nothing after "=" is refused.
  d.ProgramID = ini.ReadString("Common", "ProgramID", "???");
  required(d.ProgramID, "Не указан идентификатор программы");
  d.BeforeInstallTextFileName = ini.ReadString("Params", "BeforeInstallTextFileName", "");
  d.CommandLine = ini.ReadString("Params", "CommandLine", "");
  required(d.CommandLine, "Не указаны параметры запуска программы");
  d.ExtendedSetup = ini.ReadString("Params", "ExtendedSetup", "False") == "True";
  d.RegistryPath = ini.ReadString("Registry", "RegistryPath", "");
  *out = d;
}

}  // namespace launcher
