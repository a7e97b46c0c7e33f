// Which folder the folder selection window (TSelectFolderForm) accepts
// for the node chosen in its tree, and what its path field shows then
// (platform-free).
#pragma once

#include <string>

#include "base/env.h"
#include "components/folder_nodes.h"

namespace wizard {

// The node chosen in the tree: its kind (nkNone when there is none), the
// path the tree reports for it (FolderNodePath) and its text as shown.
struct ChosenNode {
  components::TFolderNodeKind kind = components::nkNone;
  std::string path;
  std::string caption;
};

struct FolderChoice {
  // OK and the path field are enabled exactly when the folder is acceptable.
  bool acceptable = false;
  // The path field's text: the path of a folder node (acceptable or not),
  // the caption of a special node (desktop, My Computer ...), empty for no
  // node.
  std::string text;
};

// Only plain folders are acceptable, and only on a fixed disk; a folder on
// a network drive or in network form ("\\server\share") is acceptable too
// when `localOnly` is false. Removable, CD and RAM drives and drives of an
// unknown kind never are. The drive kind comes from env.DriveType of the
// path's drive root, upper-cased.
FolderChoice ChooseFolder(base::Env& env, bool localOnly, const ChosenNode& node);

}  // namespace wizard
