#include "components/folder_dialog_options.h"

#include <gtest/gtest.h>

namespace components {
namespace {

TEST(FolderDialogOptions, DefaultsAndFlags) {
  EXPECT_EQ(kDefaultFolderDialogOptions, bfFileSysDirsOnly | bfStatusText | bfShowPathInStatusArea |
                                             bfSyncCustomButton | bfAlignCustomButton | bfParentCenter);
  EXPECT_EQ(BrowseFlags(kDefaultFolderDialogOptions), 0x0005u);
  EXPECT_EQ(BrowseFlags(0x7F), 0x700Fu);  // the seven system flags
  EXPECT_EQ(BrowseFlags(0xFF80), 0u);     // the dialog's own set none
  EXPECT_EQ(BrowseFlags(bfBrowseForPrinter), 0x2000u);
}

TEST(FolderDialogOptions, ChangeRules) {
  const TFolderDialogOptions d = kDefaultFolderDialogOptions;
  struct Case {
    const char* what;
    TFolderDialogOptions old, wanted, expected;
    bool rootToNetwork;
  } cases[] = {
      {"unrelated change kept", d, d | bfResizeCustomButton, d | bfResizeCustomButton, false},
      {"screen centre added: parent dropped", d, d | bfScreenCenter, (d & ~bfParentCenter) | bfScreenCenter, false},
      {"parent centre added: screen dropped", bfScreenCenter, bfScreenCenter | bfParentCenter, bfParentCenter, false},
      {"both new: parent wins", 0, bfScreenCenter | bfParentCenter, bfParentCenter, false},
      {"computers: file system and printers dropped", bfFileSysDirsOnly | bfFileSysAncestors | bfStatusText,
       bfFileSysDirsOnly | bfFileSysAncestors | bfStatusText | bfBrowseForComputer | bfBrowseForPrinter,
       bfStatusText | bfBrowseForComputer, true},
      {"computers kept: nothing dropped", bfBrowseForComputer, bfBrowseForComputer | bfFileSysDirsOnly,
       bfBrowseForComputer | bfFileSysDirsOnly, false},
      {"printers", bfFileSysDirsOnly | bfDontGoBelowDomain | bfFileSysAncestors | bfBrowseForComputer,
       bfFileSysDirsOnly | bfDontGoBelowDomain | bfFileSysAncestors | bfBrowseForComputer | bfBrowseForPrinter,
       bfBrowseForPrinter, false},
      {"path display brings the status line", 0, bfShowPathInStatusArea, bfShowPathInStatusArea | bfStatusText,
       false},
      {"no status line, no path display", bfStatusText | bfShowPathInStatusArea, bfShowPathInStatusArea, 0, false},
      {"both removed", bfStatusText | bfShowPathInStatusArea, 0, 0, false},
  };
  for (const Case& c : cases) {
    FolderDialogOptionsChange change = ChangeFolderDialogOptions(c.old, c.wanted);
    EXPECT_EQ(change.options, c.expected) << c.what;
    EXPECT_EQ(change.rootToNetwork, c.rootToNetwork) << c.what;
  }
}

TEST(FolderDialogOptions, ShellFolderIds) {
  EXPECT_EQ(ShellFolderId(TShellFolder::sfoDesktopExpanded), -1);
  EXPECT_EQ(ShellFolderId(TShellFolder::sfoDesktop), 0x00);
  EXPECT_EQ(ShellFolderId(TShellFolder::sfoControlPanel), 0x03);
  EXPECT_EQ(ShellFolderId(TShellFolder::sfoDesktopDirectory), 0x10);
  EXPECT_EQ(ShellFolderId(TShellFolder::sfoMyComputer), 0x11);
  EXPECT_EQ(ShellFolderId(TShellFolder::sfoNetwork), 0x12);
  EXPECT_EQ(ShellFolderId(TShellFolder::sfoPrintHood), 0x1B);
}

}  // namespace
}  // namespace components
