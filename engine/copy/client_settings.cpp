#include "engine/copy/client_settings.h"

#include "base/errors.h"
#include "base/ini.h"
#include "base/strings.h"

namespace engine {

void WriteClientSettings(base::TSetupRun& run, base::Env& env) {
  if (run.CloseConfirmed) return;
  const base::TSetupDescription& d = run.SetupDescription;
  base::TSetupAnswers& a = run.SetupAnswers;
  if (!a.InstallUser || d.RegistryPath.empty() || d.CommandLine.empty()) return;
  a.UserPath = base::IncludeTrailingBackslash(a.UserPath);
  try {
    base::TIniFile(a.UserPath + "tevra.cmn", env)
        .WriteString("Tarnel", "Path", a.CommonPath + "profiles\\profiles.ini");
  } catch (const base::EInOutError&) {
  }
  try {
    base::TIniFile ini(a.UserPath + "Bin\\CurClnt.ini", env);
    for (int i = 1; i <= kClientSlots; ++i) {
      const std::string slot = base::IntToStr(i);
      if (!ini.ReadString("Database", "Path" + slot, "").empty()) continue;
      ini.WriteString("Database", "Name" + slot, "Тарнел ВЭД");
      ini.WriteString("Database", "Path" + slot, a.CommonPath + "nsi\\currency\\k_cours.dbf");
      ini.WriteInteger("Database", "Count", i);
      break;
    }
  } catch (const base::EInOutError&) {
  }
}

}  // namespace engine
