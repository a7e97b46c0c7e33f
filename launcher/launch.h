// The platform-free rules of the installer's start-up: the command line,
// the package beside the installer, the temporary and working folders, the
// window titles and the exit code.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/env.h"
#include "base/errors.h"
#include "base/run_log.h"
#include "base/setup_state.h"
#include "launcher/exit_codes.h"

namespace launcher {

// A start-up failure: the message is shown, then the process ends.
class ELaunchError : public base::EError {
 public:
  using EError::EError;
};

// Splits a command line into its words: words are separated by blanks (any
// byte up to ' '); a double quote starts a stretch that runs to the next
// double quote (or the end) in which blanks belong to the word, and the
// quotes themselves are dropped. A backslash is an ordinary character (so
// "C:\Program Files\" stays one word ending in a backslash), and "" is an
// empty word, which keeps the positions of the words after it. The first
// word is the program.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The install log's switch "/log=FILE" (letter case of "/log=" ignored):
// every such word is taken out of `params`, so that the other parameters
// keep their places and their meaning ("/nobitmap /log=x" is a run with
// "/nobitmap" as its only parameter, "/auto A B /log=x" an unattended one);
// the file of the last one is returned, empty when there is none (or it
// names none).
std::string TakeLogSwitch(std::vector<std::string>* params);

// The log's lines of the setup description's values and of the wizard's
// answers, one "name=value" line each.
void LogSetupDescription(base::RunLog& log, const base::TSetupDescription& d);
void LogSetupAnswers(base::RunLog& log, const base::TSetupAnswers& a);

// "/nobitmap" (letter case ignored) as the one and only parameter.
bool IsNoBitmapRun(const std::vector<std::string>& params);
// "/auto" (exactly) as the first parameter.
bool IsAutoRun(const std::vector<std::string>& params);
// Parameter i (0-based), or empty when there are fewer.
std::string Param(const std::vector<std::string>& params, size_t i);

// The folder of the installer followed by "_setup.dat".
std::string PackagePathFor(const std::string& exePath);

// The temporary folder with a trailing backslash: the system's; without
// one, "C:\Temp\" when that folder exists; otherwise empty.
std::string TemporaryFolder(base::Env& env);

// The working folder's digits for a time of day (the fraction of a day,
// 0 <= x < 1): the number in the general format with 15 significant
// digits, its first two characters (the "0" and the decimal separator)
// deleted, at most four characters kept. 0.5 gives "5"; midnight gives "".
std::string WorkFolderDigits(double dayFraction);

// Candidates temp + "_TMI" + WorkFolderDigits(time of day) + ".tmp\" are
// drawn from the clock until one names nothing on disk. Gives up (returning
// the last candidate, whose creation will then fail) after `maxTries`.
std::string ChooseWorkFolder(base::Env& env, const std::string& temp, int maxTries = 20000);

// Checks the package, opens it with writers denied, then finds the
// temporary folder and creates the working folder; sets the run's
// PackagePath and WorkFolder. Throws ELaunchError with the product's
// message on the first failure (WorkFolder stays empty when the working
// folder could not be created). Returns the open package, to be held until
// the end of the run.
std::unique_ptr<base::ReadableFile> PreparePackageAndWorkFolder(base::Env& env,
                                                                const std::string& exePath,
                                                                base::TSetupRun& run);

// Releases the package and removes the working folder with everything in
// it (when WorkFolder is longer than 3 characters).
void FinishRun(base::Env& env, std::unique_ptr<base::ReadableFile>* package, base::TSetupRun& run);

// The maker's notice line for the year given: it ends with the year range.
std::string NoticeText(int year);
// The calendar year of a local TDateTime (days since 1899-12-30).
int YearOf(double localDateTime);

// "Установка '<Program>' [версия <Version>]".
std::string MainCaption(const base::TSetupDescription& d);
// "Установка программы «<Program>»".
std::string ProgramNameCaption(const base::TSetupDescription& d);

}  // namespace launcher
