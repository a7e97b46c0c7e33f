#include "postinstall/upgrade_agent.h"

#include "base/ini.h"
#include "base/setup_state.h"
#include "base/strings.h"
#include "base/text.h"

namespace postinstall {

void UpdateUpgradeAgentSettings(base::TSetupRun& run, base::Env& env) {
  base::TSetupAnswers& answers = run.SetupAnswers;
  answers.CommonPath = base::IncludeTrailingBackslash(answers.CommonPath);
  answers.UserPath = base::IncludeTrailingBackslash(answers.UserPath);

  std::string agent = answers.UserPath + "Bin\\Courier.exe";
  if (!env.FileExists(agent)) return;
  base::TIniFile ini(base::ChangeFileExt(agent, ".ini"), env);

  if (ini.ReadString("Common", "UpgradeFilesDir", "").empty()) {
    std::string files = answers.CommonPath + "Upgrade\\Files";
    // A folder that cannot be made is not reported: the agent makes it
    // itself when it has the rights.
    if (!env.DirectoryExists(files)) base::ForceDirectories(env, files);
    ini.WriteString("Common", "UpgradeFilesDir", files);
  }

  const std::string& id = run.SetupDescription.ProgramID;
  if (id.empty()) return;
  std::string exe = answers.UserPath + "Bin\\";
  std::string dir = exe;
  int64_t count = ini.ReadInteger("General", "ActiveProgramCount", 0);
  // Only sections "Program1" .. "Program<count>" that exist can match; going
  // by the file's sections rather than counting to `count` keeps a damaged
  // count of millions from stalling the run.
  for (const std::string& section : ini.ReadSections()) {
    if (!base::SameText(section.substr(0, 7), "Program")) continue;
    std::string digits = section.substr(7);
    int64_t i = base::StrToIntDef(digits, 0);
    if (i < 1 || i > count || base::IntToStr(i) != digits) continue;
    if (base::AnsiSameText(ini.ReadString(section, "ProgramID", ""), id) &&
        base::AnsiSameText(ini.ReadString(section, "UpgradeExe", ""), exe) &&
        base::AnsiSameText(ini.ReadString(section, "ExeDir", ""), dir)) {
      return;
    }
  }
  std::string section = base::Format("Program%d", {count + 1});
  ini.WriteString(section, "ProgramID", id);
  ini.WriteString(section, "UpgradeExe", exe);
  ini.WriteString(section, "ExeDir", dir);
  ini.WriteInteger("General", "ActiveProgramCount", count + 1);
}

}  // namespace postinstall
