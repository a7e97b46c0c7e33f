#include "wizard/ui/folder_windows.h"

#include "base/strings.h"
#include "components/ui/folder_dialog.h"
#include "wizard/ui/select_folder_form.h"

namespace wizard {
namespace {

const char kCommonPartTitle[] = "Поиск общго раздела";
const char kCommonPartText[] =
    "Укажите путь к общему разделу. "
    "Если Ваш выбор правильный, кнопка ОК станет доступна.";

// An existing common part: the folder holds "profiles\\profiles.ini".
bool HoldsCommonPart(base::Env& env, const std::string& folder) {
  if (folder.empty()) return false;
  const std::string s = base::IncludeTrailingBackslash(folder);
  return env.DirectoryExists(s) && env.FileExists(s + "profiles\\profiles.ini");
}

}  // namespace

bool SelectFolder(HWND owner, base::Env& env, base::MessageService& messages, bool localOnly,
                  std::string* path) {
  TSelectFolderForm form(owner, env, messages);
  form.SetLocalOnly(localOnly);
  form.SetPath(*path);
  if (form.ShowModal() != ui::kResultOk) return false;
  *path = form.GetPath();
  return true;
}

bool BrowseCommonPart(HWND owner, base::Env& env, std::string* path) {
  components::TFolderDialog dialog(owner);
  dialog.SetTitle(kCommonPartTitle);
  dialog.SetText(kCommonPartText);
  dialog.SetOptions(components::bfFileSysDirsOnly | components::bfStatusText |
                    components::bfShowPathInStatusArea | components::bfScreenCenter);
  dialog.SetDirectory(*path);
  dialog.OnChange = [&] { dialog.EnableOK(HoldsCommonPart(env, dialog.SelectionPath())); };
  if (!dialog.Execute()) return false;
  *path = dialog.Directory();
  return true;
}

}  // namespace wizard
