#include "base/setup_state.h"

#include "base/strings.h"
#include "base/text.h"

namespace base {

TSetupDescription SetupDescription;
TSetupAnswers SetupAnswers;
std::string PackagePath;
std::string WorkFolder;
bool CloseConfirmed = false;
std::string ProgramPath;
std::vector<std::string> CommandLineParams;

bool QuarterlyBasesAvailable(Env& env) {
  return SameText(SetupDescription.ProgramID, "Zev32") &&
         env.DirectoryExists(ExtractFilePath(PackagePath) + "Bases\\");
}

void ResetSetupState() {
  SetupDescription = TSetupDescription();
  SetupAnswers = TSetupAnswers();
  PackagePath.clear();
  WorkFolder.clear();
  CloseConfirmed = false;
  ProgramPath.clear();
  CommandLineParams.clear();
}

}  // namespace base
