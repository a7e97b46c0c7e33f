/*
 * Runs the two folder pickers behind the wizard's browse buttons. SelectFolder shows the modal
 * TSelectFolderForm, and BrowseCommonPart shows the browse-for-folder dialog. Each presets its
 * window from *path, writes the choice back only on OK, and otherwise returns false with *path
 * unchanged.
 */
#include "wizard/ui/folder_windows.h"

#include "components/ui/folder_dialog.h"
#include "wizard/path_rules.h"
#include "wizard/ui/select_folder_form.h"

namespace wizard {
namespace {

const char kCommonPartTitle[] = "Поиск общго раздела";
const char kCommonPartText[] =
    "Укажите путь к общему разделу. "
    "Если Ваш выбор правильный, кнопка ОК станет доступна.";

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
  // Rechecked on each selection change: OK is enabled only while ExistingCommonPart accepts the
  // selected folder, so OK can't be pressed on a folder it rejects.
  dialog.OnChange = [&] { dialog.EnableOK(ExistingCommonPart(env, dialog.SelectionPath())); };
  if (!dialog.Execute()) return false;
  *path = dialog.Directory();
  return true;
}

}  // namespace wizard
