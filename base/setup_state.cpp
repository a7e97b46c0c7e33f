/*
 * Decides from the program ID and the package's folder whether the quarterly databases come with
 * this distribution.
 */
#include "base/setup_state.h"

#include "base/strings.h"
#include "base/text.h"

namespace base {

bool QuarterlyBasesAvailable(const TSetupRun& run, Env& env) {
  return SameText(run.SetupDescription.ProgramID, "Zev32") &&
         env.DirectoryExists(ExtractFilePath(run.PackagePath) + "Bases\\");
}

}  // namespace base
