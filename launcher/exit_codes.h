// The installer's exit codes, one per kind of outcome, so that a deployment
// engine (a start-up script, Ansible, PsExec) can act on them; the install
// log says why. 0 only for an install that reached the final window.
#pragma once

namespace launcher {

enum ExitCode : int {
  kExitFinished = 0,        // the final window was reached
  kExitAbandoned = 1,       // leaving the setup unfinished was confirmed
  kExitFatal = 2,           // a start-up, copy or post-install failure stopped the installer
  kExitRefused = 3,         // an unattended run's answer was refused by its page (with /quiet)
  kExitAlreadyRunning = 4,  // another setup runs on this computer
  kExitBadArguments = 5,    // bad switches, or an answer file that cannot be used
};

}  // namespace launcher
