// The delivery agent's settings, `Bin\Courier.ini` in the user folder: the
// folder for downloaded update files and the numbered list of programs the
// agent serves ("General"/"ActiveProgramCount", sections "Program1" ..).
#pragma once

#include "base/env.h"
#include "base/setup_state.h"

namespace postinstall {

// Makes sure the agent of the user folder has an update folder and lists
// the installed program once. Reads the run's SetupAnswers (CommonPath,
// UserPath, both given a trailing backslash in place) and SetupDescription
// (ProgramID).
// Does nothing when the user folder has no `Bin\Courier.exe`. Throws
// base::EInOutError when the settings file cannot be written.
void UpdateUpgradeAgentSettings(base::TSetupRun& run, base::Env& env);

}  // namespace postinstall
