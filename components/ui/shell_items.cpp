#include "components/ui/shell_items.h"

#include <shlwapi.h>

#include "base/wide_win.h"

namespace components {

UniquePidl ClonePidl(const ITEMIDLIST* pidl) {
  return UniquePidl(pidl ? ::ILClone(pidl) : nullptr);
}

UniquePidl CombinePidls(const ITEMIDLIST* parent, const ITEMIDLIST* child) {
  return UniquePidl(::ILCombine(parent, child));
}

namespace {

// One display name; a wide result that comes back empty for the normal
// form is asked again in the parsing form.
std::string DisplayName(IShellFolder* folder, const ITEMIDLIST* item, SHGDNF flags) {
  STRRET ret{};
  if (FAILED(folder->GetDisplayNameOf(item, flags, &ret))) return std::string();
  const bool wide = ret.uType == STRRET_WSTR;
  wchar_t* text = nullptr;
  // StrRetToStrW reads all three forms (wide, offset into the list,
  // narrow) and frees a wide result.
  if (FAILED(::StrRetToStrW(&ret, item, &text)) || !text) return std::string();
  std::string name = base::Narrow(text);
  ::CoTaskMemFree(text);
  if (name.empty() && wide && flags == SHGDN_NORMAL) return DisplayName(folder, item, SHGDN_FORPARSING);
  return name;
}

}  // namespace

TFilePathList GetDisplayNames(const ITEMIDLIST* item, IShellFolder* folder) {
  base::ComPtr<IShellFolder> desktop;
  if (!folder) {
    desktop = DesktopFolder();
    folder = desktop.get();
  }
  TFilePathList names;
  if (!folder) return names;
  names.NormalName = DisplayName(folder, item, SHGDN_NORMAL);
  names.ParsingName = DisplayName(folder, item, SHGDN_FORPARSING);
  names.InFolderName = DisplayName(folder, item, SHGDN_INFOLDER);
  return names;
}

std::string PathFromPidl(const ITEMIDLIST* pidl) {
  if (!pidl) return std::string();
  wchar_t buffer[MAX_PATH + 1] = {};
  if (!::SHGetPathFromIDListW(pidl, buffer)) return std::string();
  return base::Narrow(buffer);
}

int SystemIconIndex(const ITEMIDLIST* pidl, bool open) {
  SHFILEINFOW info{};
  UINT flags = SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | (open ? SHGFI_OPENICON : 0);
  if (!::SHGetFileInfoW(reinterpret_cast<const wchar_t*>(pidl), 0, &info, sizeof(info), flags)) return 0;
  return info.iIcon;
}

base::ComPtr<IShellFolder> DesktopFolder() {
  base::ComPtr<IShellFolder> desktop;
  if (FAILED(::SHGetDesktopFolder(desktop.OutTyped()))) desktop.reset();
  return desktop;
}

UniquePidl SpecialFolderLocation(HWND owner, int csidl) {
  ITEMIDLIST* pidl = nullptr;
  if (FAILED(::SHGetSpecialFolderLocation(owner, csidl, &pidl))) return nullptr;
  return UniquePidl(pidl);
}

bool FolderExists(const std::string& path) {
  DWORD attributes = ::GetFileAttributesW(base::Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace components
