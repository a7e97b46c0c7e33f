// The records every part of the setup run reads: the setup description
// (read once at start-up), the wizard's answers (filled at the wizard's
// Finish) and the run's state around them (package, working folder, close
// confirmation, windows). Plain data, platform-free; tests fill them
// directly.
#pragma once

#include <string>
#include <vector>

#include "base/env.h"

namespace ui {
class Form;
}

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

// The state of one setup run: what start-up found, the wizard's answers and
// the close confirmation, and the run's windows while they exist. The main
// window owns the one record of the process and hands it to each step;
// nothing reaches it any other way.
struct TSetupRun {
  TSetupDescription SetupDescription;  // read at start-up
  TSetupAnswers SetupAnswers;          // filled at the wizard's Finish
  std::string PackagePath;             // installer folder + "_setup.dat"
  std::string WorkFolder;              // private working folder, "\"-terminated; empty until made
  // Set when the user has confirmed abandoning the setup, or when the final
  // window closes: the copy run stops after its current member, and the
  // post-install run and the final window do nothing.
  bool CloseConfirmed = false;
  bool Unattended = false;  // "/auto" or "/answers="
  bool Quiet = false;       // "/quiet": no window, no waiting

  // The folders the wizard created for this run, outermost first: a copy
  // run that does not complete removes them again when empty, as the
  // wizard's Back does.
  std::vector<std::string> WizardFolders;

  std::string ProgramPath;                     // the installer's own path
  std::vector<std::string> CommandLineParams;  // after the program name
};

// True when ProgramID is "Zev32" (letter case ignored) and the folder
// "Bases\" lies beside the installation package: the quarterly databases
// come with this distribution.
bool QuarterlyBasesAvailable(const TSetupRun& run, Env& env);

}  // namespace base
