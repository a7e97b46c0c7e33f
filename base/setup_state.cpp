#include "base/setup_state.h"

namespace base {

TSetupDescription SetupDescription;
TSetupAnswers SetupAnswers;
std::string PackagePath;
std::string WorkFolder;
bool CloseConfirmed = false;
std::string ProgramPath;
std::vector<std::string> CommandLineParams;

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
