// The platform-free rules of the folder tree (TFolderTree in
// components/ui/folder_tree.h): node kinds, the path a node reports, the
// order of a folder's children, the node texts of the display modes, and
// how a path is cut into the segments that lead from a root node down to
// its folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace components {

// What a node of the tree stands for.
enum TFolderNodeKind : std::uint8_t {
  nkFolder = 0,           // an ordinary folder (a drive is one too)
  nkNetwork = 1,          // the network neighbourhood root; its path is "\\"
  nkRecycleBin = 2,       // no path
  nkMyComputer = 3,       // no path
  nkDesktop = 4,          // the desktop's file-system directory
  nkNetworkComputer = 5,  // a computer under the network root: "\\" + its name
  nkNone = 6,             // no node at all
};

// Case of the node texts.
enum class TDisplayMode { dmAsis, dmUppercase, dmLowercase };

// The optional roots shown under the desktop (a set of TFolderOption bits).
enum TFolderOption : unsigned { foNetworkNeighborhood = 1, foRecycleBin = 2 };
using SFolderOption = unsigned;

// The path a node of this kind reports: empty for the network root, the
// recycle bin, My Computer, a network computer and no node; otherwise
// `path`, with "\" appended when it is one or two characters long, so that
// a drive "C:" reports "C:\".
std::string FolderNodePath(TFolderNodeKind kind, const std::string& path);

// The order of a folder's children: negative when the first goes before
// the second. The network root, the recycle bin and My Computer go before
// everything else (in the order they already have among themselves);
// other nodes by their texts, byte by byte with only ASCII letters folded
// to upper case (so "abc" and "ABC" are equal, Cyrillic letters of
// different case are not).
int CompareFolderNodes(TFolderNodeKind kind1, const std::string& text1, TFolderNodeKind kind2,
                       const std::string& text2);

// A node's text from its name: as is, upper-cased or lower-cased (every
// letter of the code page).
std::string FolderNodeText(const std::string& name, TDisplayMode mode);

// The lower-cased segments by which the tree looks a path up, the first
// naming a root: the desktop (its lower-cased directory `desktopPath` as
// one segment), the network ("\") or a drive ("c:"); each further segment
// one folder name. "c:\a\b" gives c:, a, b; "\\srv\share" gives \, srv,
// share; "<desktop>\x" gives the desktop path and x. A path shorter than
// three characters gives no segments; one trailing "\" is ignored.
std::vector<std::string> FolderPathSegments(const std::string& path, const std::string& desktopPath);

// A drive's root as a node path: "C:\" or "C:" (any letter).
bool IsDriveRootPath(const std::string& path);

}  // namespace components
