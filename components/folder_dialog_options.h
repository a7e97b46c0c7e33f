// The options of the browse-for-folder dialog (TFolderDialog in
// components/ui/folder_dialog.h) and the rules that keep them consistent
// (platform-free).
#pragma once

#include <cstdint>

namespace components {

// Stored as a 16-bit mask in this order. The first seven are the system
// browse window's own flags; the others are the dialog's.
enum TFolderDialogOption : std::uint16_t {
  bfFileSysDirsOnly = 1 << 0,     // only file-system folders can be chosen
  bfDontGoBelowDomain = 1 << 1,
  bfStatusText = 1 << 2,          // a status line under the text
  bfFileSysAncestors = 1 << 3,
  bfBrowseForComputer = 1 << 4,
  bfBrowseForPrinter = 1 << 5,
  bfBrowseIncludeFiles = 1 << 6,
  bfShowPathInStatusArea = 1 << 7,  // the status line shows the current path
  bfSyncCustomButton = 1 << 8,      // the custom button follows OK's enabled state
  bfAlignCustomButton = 1 << 9,     // the custom button goes left of OK and Cancel
  bfScreenCenter = 1 << 10,
  bfParentCenter = 1 << 11,         // centred over the owner, a quarter down
  bfResizeCustomButton = 1 << 12,   // the custom button gets Cancel's size
};
using TFolderDialogOptions = std::uint16_t;

// bfFileSysDirsOnly, bfStatusText, bfShowPathInStatusArea,
// bfSyncCustomButton, bfAlignCustomButton, bfParentCenter.
constexpr TFolderDialogOptions kDefaultFolderDialogOptions = 0x0B85;

struct FolderDialogOptionsChange {
  TFolderDialogOptions options;
  bool rootToNetwork;  // browsing for computers starts at the network
};

// The options set when `wanted` is assigned over `old`:
//  - of both centring options, the one set before is dropped (so the new
//    one wins; the parent centring when both are new);
//  - browsing for computers, newly set, drops the file-system options and
//    printers and moves the root to the network; browsing for printers,
//    newly set, drops the file-system, domain and computer options;
//  - showing the path in the status area, newly set, adds the status line;
//    taking the status line away takes the path display with it.
FolderDialogOptionsChange ChangeFolderDialogOptions(TFolderDialogOptions old, TFolderDialogOptions wanted);

// The system browse window's flags (BIF_...) of the first seven options.
std::uint32_t BrowseFlags(TFolderDialogOptions options);

// Roots of the dialog's tree: a special folder each, or none (the whole
// desktop, expanded).
enum class TShellFolder {
  sfoDesktopExpanded, sfoDesktop, sfoPrograms, sfoControlPanel, sfoPrinters, sfoPersonal,
  sfoFavorites, sfoStartup, sfoRecent, sfoSendto, sfoRecycleBin, sfoStartMenu,
  sfoDesktopDirectory, sfoMyComputer, sfoNetwork, sfoNetworkNeighborhood, sfoFonts, sfoTemplates,
  sfoCommonStartMenu, sfoCommonPrograms, sfoCommonStartup, sfoCommonDesktopDirectory, sfoAppData,
  sfoPrintHood,
};
// Its special folder id (CSIDL_...); -1 for sfoDesktopExpanded.
int ShellFolderId(TShellFolder folder);

}  // namespace components
