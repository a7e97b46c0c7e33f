/*
 * Keeps one shell link's fields in the shell's stored form and turns a link name into a full
 * ".lnk" path before a ShellPlatform writes it. The name rules live in SetFileName and
 * SetShellFolder, and their order matters: a folder set first is put in front by SetFileName,
 * while a folder set later is put in front of the name already set by SetShellFolder. Window state
 * and hot key are translated to and from the shell's numbers on each get and set, so data_ alone
 * holds them. Save checks lengths and makes missing folders before the platform writes.
 * CreateShellLink runs these steps for one TLinkInfo and turns a thrown std::exception into false.
 */
#include "shell/shell_link.h"

#include "base/strings.h"
#include "base/text.h"

namespace shell {

// The first three texts are thrown by the Windows platform when COM setup fails; kErrSaveLink
// covers the length refusals here and failed writes on each platform.
const char* const kErrCoInitialize = "Ошибка инициализации (функция CoInitialize)";
const char* const kErrCoCreateInstance = "Ошибка инициализации (функция CoCreateInstance)";
const char* const kErrPersistFile = "Запрос не выполнен (PersistFile QueryInterface)";
const char* const kErrSaveLink = "Ошибка записи ярлыка";

namespace {

// Show commands as the shell stores them.
constexpr int kShowNormal = 1;
constexpr int kShowMaximized = 3;
constexpr int kShowMinNoActive = 7;

// Hot-key flags of the shell's form (the high byte).
constexpr uint16_t kHotShift = 0x01;
constexpr uint16_t kHotCtrl = 0x02;
constexpr uint16_t kHotAlt = 0x04;

}  // namespace

// sfNone and any value outside the enum give the empty name.
const char* ShellFolderValueName(TShellFolder folder) {
  switch (folder) {
    case TShellFolder::sfNone: return "";
    case TShellFolder::sfDesktop: return "Desktop";
    case TShellFolder::sfFavorites: return "Favorites";
    case TShellFolder::sfFonts: return "Fonts";
    case TShellFolder::sfPersonal: return "Personal";
    case TShellFolder::sfPrograms: return "Programs";
    case TShellFolder::sfRecent: return "Recent";
    case TShellFolder::sfSendTo: return "SendTo";
    case TShellFolder::sfStartMenu: return "Start Menu";
    case TShellFolder::sfStartup: return "Startup";
    case TShellFolder::sfTemplates: return "Templates";
  }
  return "";
}

// The platform is never asked for sfNone. An unknown folder comes back empty and, as the tests
// show, stays empty, so the link name is then relative to the current folder.
std::string ShellFolderPath(TShellFolder folder, ShellPlatform& shell) {
  if (folder == TShellFolder::sfNone) return std::string();
  return base::IncludeTrailingBackslash(shell.FolderPath(folder));
}

// Example with folder sfPrograms at "P:\Programs" and value "": the name becomes
// "P:\Programs\.lnk", whose file name part is only ".lnk", so it is cleared to "". The comparison
// with fileName_ comes before any rewrite, so passing back a name already rewritten leaves it
// unchanged.
void TPBShellLink::SetFileName(const std::string& value) {
  if (value == fileName_) return;
  std::string name = value;
  if (!env_.FileExists(name)) {
    if (shellFolder_ != TShellFolder::sfNone) name = ShellFolderPath(shellFolder_, shell_) + name;
    if (base::UpperCaseRussian(base::ExtractFileExt(name)) != ".LNK") name += ".lnk";
    if (base::UpperCaseRussian(base::ExtractFileName(name)) == ".LNK") name.clear();
  }
  fileName_ = name;
}

void TPBShellLink::SetShellFolder(TShellFolder folder) {
  if (folder == shellFolder_) return;
  shellFolder_ = folder;
  // sfNone leaves the name as it is, and any prefix already added stays.
  if (folder != TShellFolder::sfNone) fileName_ = ShellFolderPath(folder, shell_) + fileName_;
}

TWindowState TPBShellLink::WindowState() const {
  switch (data_.ShowCommand) {
    case kShowMaximized: return TWindowState::wsMaximized;
    case kShowMinNoActive: return TWindowState::wsMinimized;
    // 0, the value of a fresh link, and any unlisted number read back as wsNormal.
    default: return TWindowState::wsNormal;
  }
}

void TPBShellLink::SetWindowState(TWindowState state) {
  switch (state) {
    case TWindowState::wsNormal: data_.ShowCommand = kShowNormal; break;
    case TWindowState::wsMinimized: data_.ShowCommand = kShowMinNoActive; break;
    case TWindowState::wsMaximized: data_.ShowCommand = kShowMaximized; break;
  }
}

TShortCut TPBShellLink::HotKey() const {
  uint16_t flags = data_.HotKey >> 8;
  // The high byte becomes flags and the low byte is the virtual key. Example: stored 0x0641 gives
  // flags 6 (Ctrl and Alt) and key 0x41, so the result is 0x41 | kScCtrl | kScAlt.
  TShortCut key = data_.HotKey & 0xFF;
  if (flags & kHotShift) key |= kScShift;
  if (flags & kHotCtrl) key |= kScCtrl;
  if (flags & kHotAlt) key |= kScAlt;
  return key;
}

void TPBShellLink::SetHotKey(TShortCut key) {
  uint16_t flags = 0;
  if (key & kScShift) flags |= kHotShift;
  if (key & kScCtrl) flags |= kHotCtrl;
  if (key & kScAlt) flags |= kHotAlt;
  // Bits of key other than the low byte and the three modifiers are dropped, so such a key does
  // not read back equal.
  data_.HotKey = static_cast<uint16_t>((flags << 8) | (key & 0xFF));
}

void TPBShellLink::SetFileIcon(const TFileIcon& icon) {
  data_.IconFile = icon.File;
  data_.IconIndex = icon.Index;
}

void TPBShellLink::Save() {
  // The shell's buffers would cut these silently; a cut target or folder
  // makes a link that starts the wrong thing, so such a link is refused.
  for (const std::string* s : {&data_.Description, &data_.Target, &data_.WorkingDir,
                               &data_.Arguments, &data_.IconFile}) {
    if (s->size() > kMaxLinkString) throw EPBShellLink(kErrSaveLink);
  }
  // An empty name is refused here as well, since a link needs a file to go into.
  if (fileName_.empty() || fileName_.size() > kMaxLinkFileName) throw EPBShellLink(kErrSaveLink);
  // An existing file is written over in place; otherwise its folder chain is made first, so the
  // write has a folder to go into.
  if (!env_.FileExists(fileName_)) {
    std::string folder = base::ExtractFilePath(fileName_);
    if (!folder.empty()) base::ForceDirectories(env_, folder);
  }
  shell_.SaveLink(fileName_, data_);
}

bool CreateShellLink(const TLinkInfo& info, base::Env& env, ShellPlatform& shell) {
  // Checked before any link object exists, so a missing target leaves no folder behind.
  if (!env.FileExists(info.Target)) return false;
  try {
    TPBShellLink link(env, shell);
    // Name before folder: SetFileName adds ".lnk" while no folder is set, and SetShellFolder then
    // puts the folder path in front.
    link.SetFileName(info.LinkName);
    link.SetShellFolder(info.ShellFolder);
    link.SetTarget(info.Target);
    link.SetArguments(info.Arguments);
    link.SetWorkingDir(info.WorkingDir);
    link.Save();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace shell
