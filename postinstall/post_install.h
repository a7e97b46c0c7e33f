// The post-install run: after the copy run, RunPostInstall configures what
// was copied. For the user part it records the version in the user's
// profile store, updates the delivery agent's settings, makes the Start-menu
// and desktop shortcuts, registers the user in the profile list and points
// the quarterly-database module at its folders; for the common part it
// builds the database map. Each step reports its own failure and the run
// goes on; only a failure of the delivery agent's settings escapes.
//
// It reads the run's SetupAnswers, SetupDescription, WorkFolder,
// PackagePath and CloseConfirmed. Everything outside the process comes
// through PostInstallServices: files, message boxes, the shell's links,
// the machine and the wait window, so the run is platform-free.
#pragma once

#include <string>

#include "base/env.h"
#include "base/messages.h"
#include "base/run_log.h"
#include "base/setup_state.h"
#include "base/wait_view.h"
#include "postinstall/machine.h"
#include "shell/shell_link.h"

namespace postinstall {

// What the post-install run reaches outside the process.
struct PostInstallServices {
  base::Env& env;
  base::MessageService& messages;
  shell::ShellPlatform& shell;
  Machine& machine;
  base::WaitView& wait;
  // Gets each step's result ("postinstall <step>: ok|failed") and each
  // shortcut's ("shortcut <link name>: made|failed|no target").
  base::RunLog& log;
};

// The whole run.
void RunPostInstall(base::TSetupRun& run, PostInstallServices& s);

// The steps, each usable alone (the answers' folders must already carry
// their trailing backslashes).

// The program's version under "Тевра-Софт\<ProgramID>" in the user's
// profile store "profile.prx" (a registry file); failures are not
// reported (false).
bool WriteProfileStore(const base::TSetupRun& run, base::Env& env);

// Shortcut rows 1-10 (with CreateProgramFolder) and the desktop row (with
// CreateDesktopShortCut), each made when its target exists; a failed link
// is reported with the row's message between Suspend and Resume.
void CreateShortcuts(const base::TSetupRun& run, PostInstallServices& s);

// The caller's side of AddNewUser: the request file "profiles.ini" in
// WorkFolder, the failure text in an error dialog, the file deleted.
// False when the user was not registered.
bool RegisterUser(const base::TSetupRun& run, PostInstallServices& s);

// Points the quarterly-database module (`Bin\Zev32.conf` in the user
// folder, an XML document) at the dictionary and bases folders; skipped
// when the Bin folder is missing, failures not reported (false).
bool UpdateQuarterlyBaseSettings(const base::TSetupRun& run, base::Env& env);

}  // namespace postinstall
