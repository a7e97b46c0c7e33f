/*
 * Writes two INI files that point a freshly installed user section at the common section. This
 * happens only when the setup was not abandoned and the user section was installed with a
 * RegistryPath and a CommandLine. Each file has its own try block, so a failure writing one still
 * lets the other be written, and each outcome is logged.
 */
#include "engine/copy/client_settings.h"

#include "base/errors.h"
#include "base/ini.h"
#include "base/run_log.h"
#include "base/strings.h"

namespace engine {

void WriteClientSettings(base::TSetupRun& run, base::Env& env, base::RunLog& log) {
  if (run.CloseConfirmed) return;
  const base::TSetupDescription& d = run.SetupDescription;
  base::TSetupAnswers& a = run.SetupAnswers;
  if (!a.InstallUser || d.RegistryPath.empty() || d.CommandLine.empty()) return;
  // Updates the run's own UserPath in place, so later users of run also see the trailing
  // backslash.
  a.UserPath = base::IncludeTrailingBackslash(a.UserPath);
  const std::string shared = a.UserPath + "tevra.cmn";
  try {
    base::TIniFile(shared, env).WriteString("Tarnel", "Path", a.CommonPath + "profiles\\profiles.ini");
    log.Line("client settings " + shared + ": ok");
  } catch (const base::EInOutError&) {
    log.Line("client settings " + shared + ": failed");
  }
  const std::string clients = a.UserPath + "Bin\\CurClnt.ini";
  try {
    base::TIniFile ini(clients, env);
    for (int i = 1; i <= kClientSlots; ++i) {
      const std::string slot = base::IntToStr(i);
      // Example: with Path1 and Path2 set and Path3 empty, slot 3 gets its Name and Path, and
      // Count becomes 3.
      if (!ini.ReadString("Database", "Path" + slot, "").empty()) continue;
      ini.WriteString("Database", "Name" + slot, "Тарнел ВЭД");
      ini.WriteString("Database", "Path" + slot, a.CommonPath + "nsi\\currency\\k_cours.dbf");
      ini.WriteInteger("Database", "Count", i);
      log.Line("client settings " + clients + ": slot " + slot);
      // Returning here skips the "no free slot" log line.
      return;
    }
    log.Line("client settings " + clients + ": no free slot");
  } catch (const base::EInOutError&) {
    log.Line("client settings " + clients + ": failed");
  }
}

}  // namespace engine
