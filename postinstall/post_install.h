// The post-install run: after the copy run, RunPostInstall configures what
// was copied. For the user part it records the version in the user's
// profile store, updates the delivery agent's settings, makes the Start-menu
// and desktop shortcuts, registers the user in the profile list and points
// the quarterly-database module at its folders; for the common part it
// builds the database map. Each step reports its own failure and the run
// goes on; only a failure of the delivery agent's settings escapes.
//
// It reads SetupAnswers, SetupDescription, WorkFolder, PackagePath and
// CloseConfirmed. The wait window is reached through a WaitView so that the
// run is platform-free; error dialogs go through base::ShowError.
#pragma once

#include <string>

#include "base/env.h"

namespace postinstall {

// The shared wait window as the run uses it; Show/Hide and Suspend/Resume
// are counted and nest.
class WaitView {
 public:
  virtual ~WaitView() = default;
  virtual void Show(const std::string& text) = 0;
  virtual void Hide() = 0;
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
};

// The program's wait window on Windows; a view that shows nothing in the
// native build.
WaitView& DefaultWaitView();

// The whole run, with the program's wait window.
void RunPostInstall();
void RunPostInstall(WaitView& wait, base::Env& env = base::Env::Default());

// The steps, each usable alone (the answers' folders must already carry
// their trailing backslashes).

// The program's version under "Тевра-Софт\<ProgramID>" in the user's
// profile store "profile.prx" (a registry file); failures are ignored.
void WriteProfileStore(base::Env& env = base::Env::Default());

// Shortcut rows 1-10 (with CreateProgramFolder) and the desktop row (with
// CreateDesktopShortCut), each made when its target exists; a failed link
// is reported with the row's message between Suspend and Resume.
void CreateShortcuts(WaitView& wait, base::Env& env = base::Env::Default());

// The caller's side of AddNewUser: the request file "profiles.ini" in
// WorkFolder, the failure text in an error dialog, the file deleted.
void RegisterUser(WaitView& wait, base::Env& env = base::Env::Default());

// Points the quarterly-database module (`Bin\Zev32.conf` in the user
// folder, an XML document) at the dictionary and bases folders; skipped
// when the Bin folder is missing, failures ignored.
void UpdateQuarterlyBaseSettings(base::Env& env = base::Env::Default());

}  // namespace postinstall
