// Answer files: every answer of the wizard in an INI file, for runs that
// nobody watches ("/answers=FILE") and for recording a person's answers
// ("/saveanswers=FILE"). One section "[Setup]":
//
//   Method=Full|Common|User     the setup method (required)
//   CommonPath=FOLDER           the common part; for User, the existing one (required)
//   UserPath=FOLDER             the user part (required for Full and User)
//   UserName=TEXT               the user's name (default: the computer's owner)
//   Organization=TEXT           the organisation (default: the computer's)
//   ProgramFolder=TEXT          the Start-menu folder (default: the description's)
//   ProgramsShortcuts=0|1       icons in the Start menu (default 1)
//   DesktopShortcut=0|1         the icon on the desktop (default 1)
//   Bases=Disk|CD               the quarterly databases copied or left on the CD (default CD)
//   Overwrite=0|1               consent to install over an existing installation (default 0)
//
// Names and the words of values in any letter case; blanks around names and
// values ignored; ";" starts a comment line. The file is Windows-1251, or
// UTF-8 with a byte-order mark. An unknown section or key, a key given
// twice, a line that is no "name=value" and a value out of its set are
// refused with a message naming them. Platform-free.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/env.h"
#include "base/errors.h"
#include "base/setup_state.h"

namespace launcher {

class EAnswerFile : public base::EError {
 public:
  using EError::EError;
};

enum class AnswerMethod { kFull, kCommonOnly, kUserOnly };

struct SetupAnswerFile {
  AnswerMethod method = AnswerMethod::kFull;
  std::string commonPath;
  std::string userPath;
  // Unset: the wizard's default stays.
  std::optional<std::string> userName;
  std::optional<std::string> organization;
  std::optional<std::string> programFolder;
  std::optional<bool> programsShortcuts;
  std::optional<bool> desktopShortcut;
  std::optional<bool> basesOnDisk;
  bool overwrite = false;
};

// Reads the file's bytes; `fileName` names the file in the messages.
// Throws EAnswerFile.
SetupAnswerFile ParseAnswerFile(std::string_view bytes, const std::string& fileName);
// Reads and parses the file; one that cannot be read is refused too.
SetupAnswerFile ReadAnswerFile(base::Env& env, const std::string& path);

// The file's text (Windows-1251, CR LF) with every answer given.
std::string FormatAnswerFile(const SetupAnswerFile& answers);
// The answers a finished wizard handed on: `run`'s answers and Start-menu
// folder; `overwrite` when it went over an existing installation.
SetupAnswerFile AnswersOfRun(const base::TSetupRun& run, bool overwrite);
// Writes the file (a new one, or over an old one). Throws EAnswerFile.
void WriteAnswerFile(base::Env& env, const std::string& path, const SetupAnswerFile& answers);

}  // namespace launcher
