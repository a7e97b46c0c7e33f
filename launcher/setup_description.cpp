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
  base::TSetupDescription d;
  for (const RequiredValue& v : kRequiredValues) {
    std::string& value = d.*v.field;
    value = ini.ReadString(v.section, v.key, v.def);
    if (value.empty()) throw ESetupDescription(v.message);
  }
  d.ProgramFamilyName = ini.ReadString("Common", "ProgramFamilyName", "Тарнел ВЭД");
  d.BeforeInstallTextFileName = ini.ReadString("Params", "BeforeInstallTextFileName", "");
  d.ExtendedSetup = ini.ReadString("Params", "ExtendedSetup", "False") == "True";
  d.RegistryPath = ini.ReadString("Registry", "RegistryPath", "");
  *out = d;
}

}  // namespace launcher
