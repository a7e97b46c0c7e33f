#include "wizard/folder_choice.h"

#include "base/text.h"
#include "wizard/path_chars.h"

namespace wizard {
namespace {

using components::nkFolder;
using components::nkNone;

// "X:\" for a path that starts with a drive letter and a colon, else empty
// (network paths are told apart before this is asked).
std::string DriveRootOf(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return base::AnsiUpperCase(path.substr(0, 2)) + "\\";
  return std::string();
}

bool DriveAcceptable(base::Env& env, bool localOnly, const std::string& path) {
  if (IsNetworkPath(path)) return !localOnly;
  const std::string root = DriveRootOf(path);
  if (root.empty()) return false;  // no drive to ask about
  switch (env.DriveType(root)) {
    case base::DriveKind::kFixed:
      return true;
    case base::DriveKind::kRemote:
      return !localOnly;
    case base::DriveKind::kUnknown:
    case base::DriveKind::kNoRootDir:
    case base::DriveKind::kRemovable:
    case base::DriveKind::kCdRom:
    case base::DriveKind::kRamDisk:
      break;
  }
  return false;
}

}  // namespace

FolderChoice ChooseFolder(base::Env& env, bool localOnly, const ChosenNode& node) {
  FolderChoice choice;
  if (node.kind == nkNone) return choice;
  if (node.kind != nkFolder) {
    choice.text = node.caption;
    return choice;
  }
  choice.text = node.path;
  choice.acceptable = DriveAcceptable(env, localOnly, node.path);
  return choice;
}

}  // namespace wizard
