// Shell links (".lnk" files) and the user's special folders.
//
// TPBShellLink holds the fields of one link and the rules for its file name
// (a name relative to a special folder, the ".lnk" extension); the link file
// itself is written by the ShellPlatform handed in. On Windows that is the
// shell's own link object through its wide interfaces (IShellLinkW,
// IPersistFile), so Cyrillic names and paths are exact whatever the system
// code page; special folders come from the "Shell Folders" registry key.
// The native build records the same fields in a small text file (through
// its Env) and knows no special folders. Tests pass a platform of their
// own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/env.h"
#include "base/errors.h"

namespace shell {

// Special folders, in the order of their registry value names.
enum class TShellFolder {
  sfNone,
  sfDesktop,
  sfFavorites,
  sfFonts,
  sfPersonal,
  sfPrograms,
  sfRecent,
  sfSendTo,
  sfStartMenu,
  sfStartup,
  sfTemplates,
};

// The value name under "...\Explorer\Shell Folders" ("" for sfNone).
const char* ShellFolderValueName(TShellFolder folder);


// A failure to write a link; Message() is the text to show.
class EPBShellLink : public base::EError {
 public:
  using EError::EError;
};

// The fields of a link in the shell's own form.
struct TShellLinkData {
  std::string Description;
  std::string Target;
  std::string WorkingDir;
  std::string Arguments;
  int ShowCommand = 0;    // SW_SHOWNORMAL 1, SW_SHOWMINNOACTIVE 7, SW_SHOWMAXIMIZED 3
  uint16_t HotKey = 0;    // virtual key in the low byte; Shift 1, Ctrl 2, Alt 4 in the high byte
  std::string IconFile;
  int IconIndex = 0;
};

// What writes link files and knows where special folders are.
class ShellPlatform {
 public:
  virtual ~ShellPlatform() = default;
  // The raw path of a special folder (never sfNone); empty when unknown.
  virtual std::string FolderPath(TShellFolder folder) = 0;
  // Writes the link file `fileName` (replacing an existing one). Throws
  // EPBShellLink with the link error texts.
  virtual void SaveLink(const std::string& fileName, const TShellLinkData& data) = 0;
  // Reads a link file back; false when it cannot be read.
  virtual bool LoadLink(const std::string& fileName, TShellLinkData* data) = 0;
};

// The system's shell. On Windows it writes links itself (its files do not
// pass through `env`); the native stand-in writes its text files through
// `env`.
std::unique_ptr<ShellPlatform> MakeSystemShell(base::Env& env);

// The folder's path with a trailing backslash, or empty when the folder is
// sfNone or the system does not know it.
std::string ShellFolderPath(TShellFolder folder, ShellPlatform& shell);

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

// An icon: the file holding it and the icon's index there.
struct TFileIcon {
  std::string File;
  int Index = 0;
};

// Modifier bits of a TShortCut, with the virtual key in the low byte.
constexpr uint16_t kScShift = 0x2000;
constexpr uint16_t kScCtrl = 0x4000;
constexpr uint16_t kScAlt = 0x8000;
using TShortCut = uint16_t;

// Every string handed to the shell must fit its 256-byte buffer.
constexpr size_t kMaxLinkString = 255;
// The link's file name must fit MAX_PATH with its terminator.
constexpr size_t kMaxLinkFileName = 259;

class TPBShellLink {
 public:
  TPBShellLink(base::Env& env, ShellPlatform& shell) : env_(env), shell_(shell) {}

  const std::string& FileName() const { return fileName_; }
  // An equal value changes nothing. The name of an existing file is taken
  // as it is; any other name gets its special folder's path in front (when
  // ShellFolder is set) and ".lnk" appended unless it already ends in
  // ".lnk" in any case; a name that is then only ".lnk" becomes empty.
  void SetFileName(const std::string& value);

  TShellFolder ShellFolder() const { return shellFolder_; }
  // A new folder other than sfNone puts its path in front of FileName.
  void SetShellFolder(TShellFolder folder);

  const std::string& Target() const { return data_.Target; }
  void SetTarget(const std::string& v) { data_.Target = v; }
  const std::string& WorkingDir() const { return data_.WorkingDir; }
  void SetWorkingDir(const std::string& v) { data_.WorkingDir = v; }
  const std::string& Description() const { return data_.Description; }
  void SetDescription(const std::string& v) { data_.Description = v; }
  const std::string& Arguments() const { return data_.Arguments; }
  void SetArguments(const std::string& v) { data_.Arguments = v; }

  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);
  TShortCut HotKey() const;
  void SetHotKey(TShortCut key);
  TFileIcon FileIcon() const { return {data_.IconFile, data_.IconIndex}; }
  void SetFileIcon(const TFileIcon& icon);

  // The fields as they go to the shell.
  const TShellLinkData& Data() const { return data_; }

  // Writes the link over an existing file of that name, or creates the
  // folders of FileName and writes it. A string longer than the shell's
  // buffers is refused (EPBShellLink "Ошибка записи ярлыка") rather than
  // cut, as is an empty FileName.
  void Save();

 private:
  base::Env& env_;
  ShellPlatform& shell_;
  std::string fileName_;
  TShellFolder shellFolder_ = TShellFolder::sfNone;
  TShellLinkData data_;
};

// The record CreateShellLink takes.
struct TLinkInfo {
  TShellFolder ShellFolder = TShellFolder::sfNone;
  std::string LinkName;  // relative to its special folder, without extension
  std::string Target;
  std::string Arguments;
  std::string WorkingDir;
};

// Writes the link `info` describes. False, with nothing made, when the
// target file does not exist; false also when the link cannot be written
// (the caller reports that in its own words).
bool CreateShellLink(const TLinkInfo& info, base::Env& env, ShellPlatform& shell);

// The link error texts.
extern const char* const kErrCoInitialize;
extern const char* const kErrCoCreateInstance;
extern const char* const kErrPersistFile;
extern const char* const kErrSaveLink;

}  // namespace shell
