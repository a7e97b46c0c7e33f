// The Start-menu folders offered on the program folder page (platform-free).
#pragma once

#include <string>
#include <vector>

#include "base/env.h"

namespace wizard {

// The names of the folders in `programsFolder` ("\"-terminated), in the
// order the system lists them: only entries whose attributes are exactly
// "folder" (a hidden, read-only, system or archive-marked folder is left
// out). Empty when the folder is empty or cannot be listed.
std::vector<std::string> ProgramFolderNames(base::Env& env, const std::string& programsFolder);

}  // namespace wizard
