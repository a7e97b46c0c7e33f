#include "components/folder_dialog_options.h"

namespace components {

FolderDialogOptionsChange ChangeFolderDialogOptions(TFolderDialogOptions old, TFolderDialogOptions wanted) {
  unsigned v = wanted;
  auto added = [&](unsigned bit) { return (v & bit) && !(old & bit); };
  bool rootToNetwork = false;
  if ((v & bfScreenCenter) && (v & bfParentCenter)) {
    v &= ~((old & bfParentCenter) && !(old & bfScreenCenter) ? bfParentCenter : bfScreenCenter);
  }
  if (added(bfBrowseForComputer)) {
    rootToNetwork = true;
    v &= ~(bfFileSysDirsOnly | bfFileSysAncestors | bfBrowseForPrinter);
  } else if (added(bfBrowseForPrinter)) {
    v &= ~(bfFileSysDirsOnly | bfDontGoBelowDomain | bfFileSysAncestors | bfBrowseForComputer);
  }
  if (added(bfShowPathInStatusArea)) {
    v |= bfStatusText;
  } else if ((old & bfStatusText) && !(v & bfStatusText) && (old & bfShowPathInStatusArea) &&
             (v & bfShowPathInStatusArea)) {
    v &= ~bfShowPathInStatusArea;
  }
  return {static_cast<TFolderDialogOptions>(v), rootToNetwork};
}

std::uint32_t BrowseFlags(TFolderDialogOptions options) {
  static const std::uint32_t kFlags[] = {0x0001, 0x0002, 0x0004, 0x0008, 0x1000, 0x2000, 0x4000};
  std::uint32_t flags = 0;
  for (int i = 0; i < 7; ++i) {
    if (options & (1u << i)) flags |= kFlags[i];
  }
  return flags;
}

int ShellFolderId(TShellFolder folder) {
  switch (folder) {
    case TShellFolder::sfoDesktopExpanded: return -1;
    case TShellFolder::sfoDesktop: return 0x00;
    case TShellFolder::sfoPrograms: return 0x02;
    case TShellFolder::sfoControlPanel: return 0x03;
    case TShellFolder::sfoPrinters: return 0x04;
    case TShellFolder::sfoPersonal: return 0x05;
    case TShellFolder::sfoFavorites: return 0x06;
    case TShellFolder::sfoStartup: return 0x07;
    case TShellFolder::sfoRecent: return 0x08;
    case TShellFolder::sfoSendto: return 0x09;
    case TShellFolder::sfoRecycleBin: return 0x0A;
    case TShellFolder::sfoStartMenu: return 0x0B;
    case TShellFolder::sfoDesktopDirectory: return 0x10;
    case TShellFolder::sfoMyComputer: return 0x11;
    case TShellFolder::sfoNetwork: return 0x12;
    case TShellFolder::sfoNetworkNeighborhood: return 0x13;
    case TShellFolder::sfoFonts: return 0x14;
    case TShellFolder::sfoTemplates: return 0x15;
    case TShellFolder::sfoCommonStartMenu: return 0x16;
    case TShellFolder::sfoCommonPrograms: return 0x17;
    case TShellFolder::sfoCommonStartup: return 0x18;
    case TShellFolder::sfoCommonDesktopDirectory: return 0x19;
    case TShellFolder::sfoAppData: return 0x1A;
    case TShellFolder::sfoPrintHood: return 0x1B;
  }
  return -1;
}

}  // namespace components
