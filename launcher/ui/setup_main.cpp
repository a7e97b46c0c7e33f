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
#include "launcher/launch.h"
#include "launcher/ui/main_form.h"
#include "postinstall/profile_list.h"
#include "shell/shell_link.h"
#include "wizard/system_info.h"

namespace {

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
  std::vector<std::string> words = launcher::SplitCommandLine(base::Narrow(::GetCommandLineW()));
  std::vector<std::string> params;
  if (words.size() > 1) params.assign(words.begin() + 1, words.end());
  const std::string logFile = launcher::TakeLogSwitch(&params);

  // The system, as the run reaches it.
  base::Env& env = base::Env::Default();
  std::unique_ptr<base::RunLog> log;
  if (logFile.empty()) {
    log = std::make_unique<base::NullRunLog>();
  } else {
    log = std::make_unique<base::FileRunLog>(env, logFile);
  }
  log->Line("start " + base::Narrow(::GetCommandLineW()));
  log->Line("installer version " SETUP_VERSION);
  ui::MessageDialogService dialogs;
  base::LoggedMessages messages(dialogs, *log);
  std::unique_ptr<shell::ShellPlatform> shell = shell::MakeSystemShell(env);
  std::unique_ptr<wizard::SystemInfo> systemInfo = wizard::MakeSystemInfo();
  base::SystemProcessStarter processes;
  launcher::RunPlatform platform{env, messages, *shell, postinstall::Machine::Default(),
                                 *systemInfo, processes, *log};
  const int code =
      launcher::RunSetup(platform, ModulePath(), params, launcher::MakeProductSteps(platform));
  log->Line("exit " + std::to_string(code));
  return code;
}
