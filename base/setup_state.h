// The process-wide records every part of the setup run reads: the setup
// description (read once at start-up), the wizard's answers (filled at the
// wizard's Finish) and the launch state (package, working folder, close
// confirmation). Plain data, platform-free; tests fill them directly.
#pragma once

#include <string>
#include <vector>

#include "base/env.h"

namespace base {

// Values of the setup description file. Only ProgramFamilyName changes
// after start-up (the wizard's Start-menu folder name).
struct TSetupDescription {
  std::string Program;
  std::string Version;
  std::string DefaultFolder;
  std::string ProgramFolder;
  std::string ProgramFamilyName;
  std::string ProgramID;
  std::string BeforeInstallTextFileName;
  std::string CommandLine;
  bool ExtendedSetup = false;
  std::string RegistryPath;
};

// The wizard's answers; zero until the wizard's Finish fills them.
struct TSetupAnswers {
  bool Prepared = false;
  std::string CommonPath;  // ends in a backslash
  bool InstallCommon = false;
  bool InstallUser = false;
  std::string UserPath;  // as typed
  bool CreateProgramFolder = false;
  bool CreateDesktopShortCut = false;
  std::string UserName;
  bool StoreBasesOnCD = false;
};

extern TSetupDescription SetupDescription;
extern TSetupAnswers SetupAnswers;

// The messages posted to the main window that drive the run (private
// message numbers, WM_USER + 26 .. 28).
constexpr unsigned ActivateWizardMessage = 0x41A;  // bring the wizard to the front
constexpr unsigned StartCopyMessage = 0x41B;       // the wizard is finished: copy
constexpr unsigned CopyFinishedMessage = 0x41C;    // copying is done: post-install, final window

// Launch state.
extern std::string PackagePath;  // installer folder + "_setup.dat"
extern std::string WorkFolder;   // private working folder, "\"-terminated; empty until created
extern bool CloseConfirmed;      // the user abandoned the setup, or the final window closed

// The program's own path (Windows-1251) and its command-line parameters
// after the program name, split as the launcher splits them.
extern std::string ProgramPath;
extern std::vector<std::string> CommandLineParams;

// True when ProgramID is "Zev32" (letter case ignored) and the folder
// "Bases\" lies beside the installation package: the quarterly databases
// come with this distribution.
bool QuarterlyBasesAvailable(Env& env = Env::Default());

// Resets every record above to its start value (for tests).
void ResetSetupState();

}  // namespace base
