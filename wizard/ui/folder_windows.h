// The folder windows behind the wizard's browse buttons, as the wizard
// calls them. Each writes *path only when the user closes the window with
// OK, and returns whether he did.
#pragma once

#include <string>

#include "base/env.h"
#include "base/messages.h"
#include "base/winapi_win.h"

namespace wizard {

// The folder selection window (TSelectFolderForm), modal, owned by
// `owner`, preset to *path: the common part's folder (localOnly false,
// network drives and paths allowed; page 3's SelectCommonPath) or the user
// part's (localOnly true, fixed local disks only; page 5's
// SelectUserPathBtn). Its error box goes through `messages`.
bool SelectFolder(HWND owner, base::Env& env, base::MessageService& messages, bool localOnly,
                  std::string* path);

// The search for an existing common part (page 4's SelectCommonPathBtn):
// the browse-for-folder dialog, centred on the screen, starting at *path,
// with OK enabled only on a folder that holds "profiles\profiles.ini".
bool BrowseCommonPart(HWND owner, base::Env& env, std::string* path);

}  // namespace wizard
