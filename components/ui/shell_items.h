// The shell namespace as the folder tree and the browse dialog use it:
// item identifier lists owned once, display names, paths and system icon
// indexes. Every call goes through the wide shell interfaces, so folder
// names in any script come back exactly (as Windows-1251 text).
#pragma once

#include "base/winapi_win.h"
// (after windows.h)
#include <shellapi.h>
#include <shlobj.h>

#include <memory>
#include <string>

#include "base/com_win.h"

namespace components {

struct PidlDeleter {
  void operator()(ITEMIDLIST* p) const { ::CoTaskMemFree(p); }
};
// An item identifier list allocated by the shell's allocator; freed once.
using UniquePidl = std::unique_ptr<ITEMIDLIST, PidlDeleter>;

// A copy of `pidl` (absolute or one-level); null for null.
UniquePidl ClonePidl(const ITEMIDLIST* pidl);
// `parent` followed by `child`, closed by the terminator.
UniquePidl CombinePidls(const ITEMIDLIST* parent, const ITEMIDLIST* child);

// The three display names of one item.
struct TFilePathList {
  std::string NormalName;   // as shown on its own
  std::string ParsingName;  // a file-system item's full path
  std::string InFolderName; // as shown inside its folder
};
// The names of `item` (one level below `folder`); with no folder, the
// desktop's. Names the folder cannot give stay empty.
TFilePathList GetDisplayNames(const ITEMIDLIST* item, IShellFolder* folder);

// The file-system path of an absolute list; empty when it has none.
std::string PathFromPidl(const ITEMIDLIST* pidl);
// The system image list's small icon index of an absolute list (open: the
// icon of an open folder); 0 when the shell knows none.
int SystemIconIndex(const ITEMIDLIST* pidl, bool open);
// The desktop folder; null only if the shell is missing.
base::ComPtr<IShellFolder> DesktopFolder();
// The absolute list of a special folder (CSIDL_...), or null.
UniquePidl SpecialFolderLocation(HWND owner, int csidl);
// True when the path names an existing folder (a drive root included).
bool FolderExists(const std::string& path);

}  // namespace components
