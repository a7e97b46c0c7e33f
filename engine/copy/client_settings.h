// The client settings the final window writes into a freshly installed
// user section, tying it to the common section:
//   UserPath + "tevra.cmn"        [Tarnel] Path = CommonPath + "profiles\profiles.ini"
//   UserPath + "Bin\CurClnt.ini"  [Database] the first free slot i of 1..100
//                                 (empty "Path<i>"): Name<i>, Path<i>, Count = i
// Platform-free; files through the Env.
#pragma once

#include "base/env.h"
#include "base/run_log.h"
#include "base/setup_state.h"

namespace engine {

// Writes both files when the user section was installed and the setup
// description names a RegistryPath and a CommandLine; adds the missing
// trailing backslash to the run's UserPath first. Nothing when the setup
// was abandoned. Failures to write are not reported (an INI file that
// cannot be written is simply left as it is); the log gets a line for each
// file.
void WriteClientSettings(base::TSetupRun& run, base::Env& env, base::RunLog& log);

// The slots of "Bin\CurClnt.ini".
inline constexpr int kClientSlots = 100;

}  // namespace engine
