// The installer's entry point.
#include <memory>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/process_win.h"
#include "base/run_log.h"
#include "base/ui/ui.h"
#include "base/wide_win.h"
#include "base/winapi_win.h"
#include "launcher/answers.h"
#include "launcher/launch.h"
#include "launcher/quiet_messages.h"
#include "launcher/run_switches.h"
#include "launcher/ui/main_form.h"
#include "launcher/ui/single_setup.h"
#include "postinstall/profile_list.h"
#include "shell/shell_link.h"
#include "wizard/system_info.h"

namespace {

// Asks for the path into a wide buffer, doubling the buffer until the returned count is shorter
// than its size. A count equal to the size means the path may have been cut off.
std::string ModulePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n < buf.size()) {
      buf.resize(n);
      return base::Narrow(buf);
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  ui::InitApplication("Установка программных продуктов Тевра-Софт");
  // The first word is the program's own name; only the words after it become params.
  std::vector<std::string> words = launcher::SplitCommandLine(base::Narrow(::GetCommandLineW()));
  std::vector<std::string> params;
  if (words.size() > 1) params.assign(words.begin() + 1, words.end());
  // The log and run switches are read from params before anything else uses them.
  const std::string logFile = launcher::TakeLogSwitch(&params);
  const launcher::RunSwitches switches = launcher::TakeRunSwitches(&params);
  // A quiet run shows no window at all.
  ui::SetHiddenApplication(switches.quiet);

  // The system, as the run reaches it.
  base::Env& env = base::Env::Default();
  // Without a log file a NullRunLog takes the lines, so the code below can always write to *log.
  std::unique_ptr<base::RunLog> log;
  if (logFile.empty()) {
    log = std::make_unique<base::NullRunLog>();
  } else {
    log = std::make_unique<base::FileRunLog>(env, logFile);
  }
  log->Line("start " + base::Narrow(::GetCommandLineW()));
  log->Line("installer version " SETUP_VERSION);
  ui::MessageDialogService dialogs;
  launcher::QuietMessages quiet;
  // A quiet run sends its messages to QuietMessages instead of dialogs. Either way LoggedMessages
  // also writes them to the log.
  base::LoggedMessages messages(switches.quiet ? static_cast<base::MessageService&>(quiet) : dialogs,
                                *log);
  // Ends a run that cannot start, after its message.
  auto endEarly = [&](const std::string& message, int code,
                      base::MessageService* service = nullptr) {
    // The message goes through the given service, or the default one, and the exit code is logged
    // before it is returned.
    base::ShowError(service ? *service : messages, message);
    log->Line("exit " + std::to_string(code));
    return code;
  };
  // A non-empty result is the error text for the bad switches.
  const std::string badSwitches = launcher::CheckRunSwitches(switches, params);
  if (!badSwitches.empty()) return endEarly(badSwitches, launcher::kExitBadArguments);
  launcher::RunOptions options;
  options.quiet = switches.quiet;
  options.saveAnswersFile = switches.saveAnswersFile;
  if (switches.answers) {
    try {
      options.answers = launcher::ReadAnswerFile(env, switches.answersFile);
    } catch (const launcher::EAnswerFile& e) {
      return endEarly(e.Message(), launcher::kExitBadArguments);
    }
  }
  launcher::SingleSetup single;
  if (!single.Acquire()) {
    // An unattended run is told by its exit code (and the log), not a box.
    base::LoggedMessages unattended(quiet, *log);
    // Only a run with neither an answer file nor the auto switch counts as watched. Any other run
    // reports the conflict without a box that would wait for a user.
    const bool watched = !switches.answers && !launcher::IsAutoRun(params);
    return endEarly(launcher::kSetupAlreadyRunning, launcher::kExitAlreadyRunning,
                    watched ? &messages : &unattended);
  }
  // The shell, system info and process starter live to the end of WinMain, since RunPlatform only
  // holds references to them.
  std::unique_ptr<shell::ShellPlatform> shell = shell::MakeSystemShell(env);
  std::unique_ptr<wizard::SystemInfo> systemInfo = wizard::MakeSystemInfo();
  base::SystemProcessStarter processes;
  launcher::RunPlatform platform{env, messages, *shell, postinstall::Machine::Default(),
                                 *systemInfo, processes, *log};
  // The steps are built on the same platform, and the exit code is logged just as on an early
  // exit.
  const int code =
      launcher::RunSetup(platform, ModulePath(), params, launcher::MakeProductSteps(platform),
                         std::move(options));
  log->Line("exit " + std::to_string(code));
  return code;
}
