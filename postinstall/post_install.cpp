#include "postinstall/post_install.h"

#include "base/errors.h"
#include "base/ini.h"
#include "base/messages.h"
#include "base/setup_state.h"
#include "base/strings.h"
#include "postinstall/database_map.h"
#include "postinstall/profile_list.h"
#include "postinstall/upgrade_agent.h"
#include "registry/share_registry.h"
#include "shell/shell_link.h"
#include "xml/xml.h"

namespace postinstall {
namespace {

using shell::TShellFolder;

// The tool rows of the Start-menu folder: target in the user's Bin folder,
// link name after the program folder's name, arguments, failure text.
struct ToolRow {
  const char* file;
  const char* link;
  bool programArgs;  // " PRG:" + ProgramID
  const char* message;
};

const ToolRow kToolRows[] = {
    {"Renew32.exe", "\\Обновление\\", true, "Ошибка создания ярлыка к Обновлению программы."},
    {"Keeper32.exe", "\\Служебные\\Администратор пользователей", false,
     "Ошибка создания ярлыка к Администратору пользователей."},
    {"Hive32.exe", "\\Служебные\\Редактор реестра", false,
     "Ошибка создания ярлыка к Редактору реестра."},
    {"Hostview.exe", "\\Служебные\\Сведения о системе", false,
     "Ошибка создания ярлыка к Сведения о системе."},
    {"Tabled32.exe", "\\Служебные\\Редактор DBF файлов", false,
     "Ошибка создания ярлыка к Редактор DBF файлов."},
    {"Distmake.exe", "\\Служебные\\Создание дистрибутива", false,
     "Ошибка создания ярлыка к программе «Создание дистрибутива»."},
    {"Probe32.exe", "\\Служебные\\Диагностика", false,
     "Ошибка создания ярлыка к программе «Диагностика»."},
    {"Courier.exe", "\\Обновление\\Агент Доставки", false,
     "Ошибка создания ярлыка к программе «Агент Доставки»."},
    {"Remover32.exe", "\\Служебные\\Удаление Тарнел ВЭД", false,
     "Ошибка создания ярлыка к Удаление Тарнел ВЭД."},
};

// One row: made only when the target exists; a failure is shown with the
// wait window out of the dialog's way.
void MakeLink(PostInstallServices& s, const shell::TLinkInfo& info, const std::string& message) {
  const std::string logged = "shortcut " + info.LinkName + ": ";
  if (!s.env.FileExists(info.Target)) {
    s.log.Line(logged + "no target");
    return;
  }
  if (shell::CreateShellLink(info, s.env, s.shell)) {
    s.log.Line(logged + "made");
    return;
  }
  s.log.Line(logged + "failed");
  s.wait.Suspend();
  base::ShowError(s.messages, message);
  s.wait.Resume();
}

// "Тевра-Софт\" and "Версия": where a user's profile store keeps the
// version of each installed program.
const char kProductKey[] = "\xD2\xE5\xE2\xF0\xE0-\xD1\xEE\xF4\xF2\\";
const char kVersionValue[] = "\xC2\xE5\xF0\xF1\xE8\xFF";

}  // namespace

bool WriteProfileStore(const base::TSetupRun& run, base::Env& env) {
  try {
    registry::TShareRegistry store(run.SetupAnswers.UserPath + "profile.prx",
                                   registry::TShareRegistry::kDefaultSize, env);
    store.OpenKey(kProductKey + run.SetupDescription.ProgramID);
    store.WriteString(kVersionValue, run.SetupDescription.Version);
    // The flush's own thread writes the file; the store's destructor waits
    // for it, so the run goes on once the file is on disk rather than
    // after a fixed pause.
    store.Flush();
  } catch (const std::exception&) {
    // The program records its version itself when it first starts.
    return false;
  }
  return true;
}

bool UpdateQuarterlyBaseSettings(const base::TSetupRun& run, base::Env& env) {
  const base::TSetupAnswers& a = run.SetupAnswers;
  try {
    xml::TTevraXML doc(env);
    doc.FileName = a.UserPath + "Bin\\Zev32.conf";
    doc.Load();
    xml::TXMLElement* dirs = doc.Root().ChildByName("Dirs");
    dirs->ChildByName("Dictionary")->SetText(a.CommonPath + "Journals\\Zev32\\");
    std::string bases;
    if (a.InstallCommon && a.StoreBasesOnCD) {
      bases = base::ExtractFilePath(run.PackagePath) + "Bases\\";  // left on the medium
    } else {
      bases = a.CommonPath + "Journals\\Zev32\\Bases\\";
    }
    dirs->ChildByName("Bases")->SetText(bases);
    doc.Save();
  } catch (const std::exception&) {
    // The module asks for its folders itself when they are not set.
    return false;
  }
  return true;
}

void CreateShortcuts(const base::TSetupRun& run, PostInstallServices& s) {
  const base::TSetupDescription& d = run.SetupDescription;
  const base::TSetupAnswers& a = run.SetupAnswers;
  if (d.CommandLine.empty()) return;
  std::string program = a.UserPath + d.CommandLine;
  std::string bin = a.UserPath + "Bin";
  if (a.CreateProgramFolder) {
    const std::string& folder = d.ProgramFamilyName;
    shell::TLinkInfo main;
    main.ShellFolder = TShellFolder::sfPrograms;
    main.LinkName = folder + "\\" + d.Program;
    main.Target = program;
    main.WorkingDir = base::ExtractFilePath(program);
    MakeLink(s, main, "Ошибка создания ярлыка к программе.");
    for (const ToolRow& row : kToolRows) {
      shell::TLinkInfo info;
      info.ShellFolder = TShellFolder::sfPrograms;
      info.LinkName = folder + row.link;
      if (row.programArgs) {
        info.LinkName += d.Program;
        info.Arguments = " PRG:" + d.ProgramID;
      }
      info.Target = bin + "\\" + row.file;
      info.WorkingDir = bin;
      MakeLink(s, info, row.message);
    }
  }
  if (a.CreateDesktopShortCut) {
    shell::TLinkInfo desk;
    desk.ShellFolder = TShellFolder::sfDesktop;
    desk.LinkName = d.Program;
    desk.Target = program;
    desk.WorkingDir = base::ExtractFilePath(program);
    MakeLink(s, desk, "Ошибка создания ярлыка на рабочем столе.");
  }
}

bool RegisterUser(const base::TSetupRun& run, PostInstallServices& s) {
  s.wait.Show("Запись сведений о пользователе...");
  std::string request = run.WorkFolder + "profiles.ini";
  bool registered = false;
  try {
    base::TIniFile ini(request, s.env);
    ini.WriteString("NewUser", "CommonPath", run.SetupAnswers.CommonPath);
    ini.WriteString("NewUser", "UserPath", run.SetupAnswers.UserPath);
    ini.WriteString("NewUser", "Name", run.SetupAnswers.UserName);
    registered = AddNewUser(request, s.env, s.machine) == 0;
    if (!registered) {
      base::ShowError(s.messages,
                      ini.ReadString("Results", "ErrorStr", "Ошибка при добавлении пользователя."));
    }
  } catch (const std::exception&) {
    // The request file could not be written or read back: the user is not
    // registered, and AddNewUser has said what it could.
  }
  s.env.RemoveFile(request);
  s.wait.Hide();
  return registered;
}

void RunPostInstall(base::TSetupRun& run, PostInstallServices& s) {
  if (run.CloseConfirmed) return;
  base::TSetupAnswers& a = run.SetupAnswers;
  run.WorkFolder = base::IncludeTrailingBackslash(run.WorkFolder);
  s.wait.Show("Идет создание ярлыков запуска...");
  auto logStep = [&s](const char* step, bool ok) {
    s.log.Line(std::string("postinstall ") + step + (ok ? ": ok" : ": failed"));
  };
  try {
    if (a.InstallUser) {
      a.UserPath = base::IncludeTrailingBackslash(a.UserPath);
      logStep("profile store", WriteProfileStore(run, s.env));
      try {
        UpdateUpgradeAgentSettings(run, s.env);
      } catch (...) {
        logStep("agent settings", false);
        throw;
      }
      logStep("agent settings", true);
      CreateShortcuts(run, s);
      logStep("user registration", RegisterUser(run, s));
      if (base::QuarterlyBasesAvailable(run, s.env)) {
        logStep("quarterly-database settings", UpdateQuarterlyBaseSettings(run, s.env));
      }
    }
    if (a.InstallCommon) logStep("database map", BuildDatabaseMap(run, s.env, s.messages));
  } catch (...) {
    s.wait.Hide();
    throw;
  }
  s.wait.Hide();
}

}  // namespace postinstall
