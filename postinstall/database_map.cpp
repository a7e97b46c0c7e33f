#include "postinstall/database_map.h"

#include <memory>
#include <vector>

#include "base/ini.h"
#include "base/messages.h"
#include "base/setup_state.h"
#include "base/text.h"
#include "postinstall/profile_list_lock.h"

namespace postinstall {
namespace {

// 5 MB, the heap every installer registry is opened with.
constexpr int32_t kMapSize = registry::TShareRegistry::kDefaultSize;

// "Тевра-Софт\%Версия%": the key the installed programs' versions go under.
const char kVersionKey[] = "\xD2\xE5\xE2\xF0\xE0-\xD1\xEE\xF4\xF2\\%\xC2\xE5\xF0\xF1\xE8\xFF%";

}  // namespace

TMapProfile::TMapProfile(const std::string& fileName, int32_t size, base::Env& env) {
  if (!env.FileExists(fileName)) {
    throw EMapProfile(base::Format("Не найден файл с картой каталогов '%s'.", {fileName}));
  }
  registry_ = std::make_unique<registry::TShareRegistry>(fileName, size, env);
}

TMapProfile::~TMapProfile() {
  try {
    registry_->Flush();
  } catch (const std::exception&) {
    // Closing never fails; the last successful save stays on disk.
  }
}

void WriteMapResult(base::Env& env, const std::string& resultFile, int code,
                    std::string_view format, std::initializer_list<base::FormatArg> args) {
  base::TIniFile ini(resultFile, env);
  ini.WriteInteger("Map", "Error", code);
  ini.WriteString("Map", "Message", base::Format(format, args));
}

int CreateDatabaseMap(const std::string& paramFile, base::Env& env) {
  int result = -1;
  base::TIniFile params(paramFile, env);
  std::string root;
  std::vector<TVersionRec> versions;
  for (const std::string& section : params.ReadSections()) {
    if (base::AnsiSameText(section, "DIRS")) {
      root = params.ReadString(section, "Root", root);
    } else if (!base::AnsiSameText(section, "MAP")) {
      std::string ver = params.ReadString(section, "Ver", "");
      if (!ver.empty()) versions.push_back({section, ver});
    }
  }
  if (root.empty()) return -1;

  std::string resultFile = base::IncludeTrailingBackslash(root) + "Profiles\\Profiles.err";
  std::string image = base::ChangeFileExt(resultFile, ".~mp");
  std::string map = base::ChangeFileExt(resultFile, ".map");

  if (!env.FileExists(image)) {
    WriteMapResult(env, resultFile, -1, "Не найден файл с инсталяционным образом карты БД %s", {image});
    return -1;
  }
  if (!env.FileExists(map)) {
    // Created and saved at once, so that a folder without write rights is
    // found out here.
    bool created = false;
    try {
      registry::TShareRegistry fresh(map, kMapSize, env);
      created = fresh.FlushNow();
    } catch (const std::exception&) {
      created = false;
    }
    if (!created) {
      WriteMapResult(env, resultFile, -1,
                     "Не удалось произвести запись данных файл %s.\rУбедитесь в наличии прав на "
                     "создание файлов и запись в них на заданном устройстве, а так же в наличии "
                     "свободного места",
                     {map});
      return -1;
    }
  }

  TMapProfile profile(map, kMapSize, env);
  bool saved = false;
  try {
    registry::TShareRegistry& reg = profile.Registry();
    reg.ImportText(image);
    reg.OpenKey(kVersionKey);
    // In reverse section order, as the map has always been written.
    for (auto it = versions.rbegin(); it != versions.rend(); ++it) {
      reg.WriteString(it->Name, it->Ver);
    }
    versions.clear();
    result = 0;
    WriteMapResult(env, resultFile, 0, "Нет ошибок", {});
    // Saved here and now, so that a map that cannot be written is reported.
    saved = reg.FlushNow();
  } catch (const std::exception&) {
    saved = false;
  }
  if (!saved) {
    WriteMapResult(env, resultFile, result,
                   "Не удалось произвести импорт данных из инсталяционного образца %s в карту БД",
                   {image});
  }
  return result;
}

bool BuildDatabaseMap(const base::TSetupRun& run, base::Env& env, base::MessageService& messages) {
  std::string common = base::IncludeTrailingBackslash(run.SetupAnswers.CommonPath);
  // The same file CreateDatabaseMap derives from the root folder.
  std::string paramFile = common + "Profiles\\Profiles.err";
  try {
    // Two installers of one common part would each write their parameters
    // into the one parameter file: the map is built under the profile
    // list's lock, as users are registered.
    std::unique_ptr<LockedProfileList> lock;
    const std::string list = common + "Profiles\\Profiles.ini";
    if (env.FileExists(list)) {
      try {
        lock = std::make_unique<LockedProfileList>(env, list);
      } catch (const EProfileListBusy& e) {
        base::ShowError(messages, e.Message());
        return false;
      }
    }
    if (env.FileExists(paramFile)) env.RemoveFile(paramFile);
    base::TIniFile params(paramFile, env);
    params.WriteString("Dirs", "Root", common);
    params.WriteString(run.SetupDescription.ProgramID, "Ver", run.SetupDescription.Version);
    if (CreateDatabaseMap(paramFile, env) != 0) {
      base::ShowError(messages,
                      params.ReadString("Map", "Message", "неизвестная ошибка при создании карты БД"));
      return false;
    }
  } catch (const std::exception&) {
    // A map that cannot be opened, or a parameter file that cannot be
    // written: the installation goes on without the map.
    return false;
  }
  return true;
}

}  // namespace postinstall
