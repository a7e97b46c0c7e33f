// The folder windows of the wizard's browse buttons under Wine: the folder
// selection window's rule on the prefix's drives (C: fixed, D: CD-ROM,
// N: network), its OK check, size and layout; the search for the common
// part in the browse dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/strings.h"
#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "base/testing/ui_testing_win.h"
#include "base/ui/ui.h"
#include "base/wide_win.h"
#include "wizard/ui/folder_windows.h"
#include "wizard/ui/select_folder_form.h"

namespace wizard {
namespace {

using components::TTreeNode;
using testing_support::PumpMessages;
using testing_support::ScriptedMessages;
using testing_support::TempDir;
using testing_support::WindowText;

// Caption that testing_support::OnWindow waits for, so the lambdas below run on the form that
// SelectFolder shows modally.
const char kCaption[] = "Выбор папки для установки";
// Exact text of the single error box that OK raises for a path with characters outside the rule;
// compared as a one-element list after the refused OK.
const char kBadCharacters[] =
    "Путь содержит недопустимые символы. Разрешены английские буквы, цифры, пробел, дефис, "
    "знак подчеркивания, двоеточие и обратный слэш.";
// Title by which the browse dialog of BrowseCommonPart is found.
const char kSearchTitle[] = "Поиск общго раздела";

// Folders on the prefix's drives for the duration of a test.
class Folders {
 public:
  // Makes D:\Disc and N:\Shared unless they exist already, so a rerun after an interrupted one
  // still succeeds, plus Beta inside the temporary folder; this gives the tree a folder under the
  // CD-ROM drive, the network drive and the fixed disk.
  Folders() {
    for (const char* dir : {"D:\\Disc", "N:\\Shared"}) {
      EXPECT_TRUE(env.DirectoryExists(dir) || env.CreateDir(dir)) << dir;
    }
    EXPECT_TRUE(env.CreateDir(temp / "Beta"));
  }
  // Removes only the two drive folders; Beta lies inside temp.
  ~Folders() {
    env.RemoveDir("D:\\Disc");
    env.RemoveDir("N:\\Shared");
  }
  // The real Env, so the folders land on the drives that the tree lists.
  base::Env& env = base::Env::Default();
  TempDir temp;
};

struct Expected {
  bool enabled;
  std::string text;
};

// Each case runs under both settings, with one expected state per setting.
TEST(SelectFolderForm, RuleForEveryKindOfNodeAndDrive) {
  Folders folders;
  const std::string beta = folders.temp / "Beta";
  for (bool localOnly : {true, false}) {
    // A fresh FaultEnv and form for each setting, so the driveKinds change made at the end of the
    // first pass does not carry into the second.
    testing_support::FaultEnv env(base::Env::Default());
    ScriptedMessages boxes;
    TSelectFolderForm form(nullptr, env, boxes);
    form.SetLocalOnly(localOnly);
    components::TFolderTree& tree = *form.FolderTree;
    struct Case {
      std::string what;
      TTreeNode node;
      bool userPart, commonPart;  // OK for LocalOnly true / false
      std::string text;
    };
    // Virtual nodes have no path, so the field shows the node's caption; it is read from the tree,
    // which keeps the expectations free of the system's language.
    const std::string desktop = tree.NodeText(tree.DesktopNode());
    const std::string drives = tree.NodeText(tree.MyComputerNode());
    // Without the network neighbourhood its NodeText would be read from a null node, so the test
    // stops here.
    ASSERT_NE(tree.NetworkNode(), nullptr) << "the network neighbourhood is shown";
    const std::string network = tree.NodeText(tree.NetworkNode());
    // For folder nodes the expected field text is the path itself; for example N:\Shared leaves OK
    // off with localOnly true and turns it on with false, while D:\Disc stays off in both.
    std::vector<Case> cases = {
        {"folder on a fixed disk", tree.FindNodeForPath(beta, false), true, true, beta},
        {"fixed disk's root", tree.FindNodeForPath("C:\\", false), true, true, "C:\\"},
        {"network drive", tree.FindNodeForPath("N:\\", false), false, true, "N:\\"},
        {"folder on a network drive", tree.FindNodeForPath("N:\\Shared", false), false, true, "N:\\Shared"},
        {"CD drive", tree.FindNodeForPath("D:\\", false), false, false, "D:\\"},
        {"folder on a CD", tree.FindNodeForPath("D:\\Disc", false), false, false, "D:\\Disc"},
        {"desktop", tree.DesktopNode(), false, false, desktop},
        {"My Computer", tree.MyComputerNode(), false, false, drives},
        {"network neighbourhood", tree.NetworkNode(), false, false, network},
        {"no node", nullptr, false, false, ""},
    };
    for (const Case& c : cases) {
      // Only the "no node" case may carry null; any other null means FindNodeForPath did not reach
      // the folder, and the checks would say nothing.
      ASSERT_TRUE(c.node || c.what == "no node") << c.what;
      // From another node first, so that each selection is a change.
      tree.Select(tree.DesktopNode());
      tree.Select(c.node);
      // Picks the column for the current setting: userPart when localOnly is true, commonPart
      // otherwise.
      const bool ok = localOnly ? c.userPart : c.commonPart;
      EXPECT_EQ(form.OkBtn->Enabled(), ok) << c.what << " localOnly=" << localOnly;
      // The field is enabled together with OK, so typing is possible only where the chosen folder
      // would be accepted.
      EXPECT_EQ(form.PathEdit->Enabled(), ok) << c.what;
      EXPECT_EQ(form.PathEdit->Text(), c.text) << c.what;
    }
    // The drive kind comes from the Env given: a fixed disk reported as
    // removable (by the test's Env) is refused.
    env.driveKinds["C:\\"] = base::DriveKind::kRemovable;
    // Going through the desktop makes Beta's selection a change again, so the handler reads the
    // drive kind anew; Beta is on C:, now removable, so OK goes off while the field keeps Beta's
    // path.
    tree.Select(tree.DesktopNode());
    tree.Select(tree.FindNodeForPath(beta, false));
    EXPECT_FALSE(form.OkBtn->Enabled());
    EXPECT_EQ(form.PathEdit->Text(), beta);
  }
}

// Fresh window: OK off, the caption, a 336 by 334 client area, one status-bar panel.
TEST(SelectFolderForm, StartsPresetWithTheFocusInTheTree) {
  Folders folders;
  testing_support::FaultEnv env(base::Env::Default());
  ScriptedMessages boxes;
  TSelectFolderForm form(nullptr, env, boxes);
  EXPECT_FALSE(form.OkBtn->Enabled()) << "disabled until a folder is chosen";
  EXPECT_EQ(form.Text(), kCaption);
  EXPECT_EQ(form.ClientWidth(), 336);
  EXPECT_EQ(form.ClientHeight(), 334);
  EXPECT_EQ(form.StatusBar->PanelCount(), 1);
  EXPECT_EQ(form.CancelBtn->Text(), "Отмена");
  form.SetLocalOnly(true);
  // A path not there yet: the deepest folder of it that exists.
  form.SetPath(folders.temp / "Beta\\New\\Deeper");
  EXPECT_EQ(form.PathEdit->Text(), folders.temp / "Beta");
  // Beta is on C:, a fixed disk, so the user part's rule turns OK on.
  EXPECT_TRUE(form.OkBtn->Enabled());
  // Selecting the node that is already selected raises no change; the field must still end with
  // Beta's path.
  form.SetPath(folders.temp / "Beta");
  EXPECT_EQ(form.PathEdit->Text(), folders.temp / "Beta") << "the same node again";
  // ShowForm rather than ShowModal keeps control here; the pump lets the window take its position
  // and focus before the checks.
  form.ShowForm();
  PumpMessages(50);
  EXPECT_TRUE(form.FolderTree->Focused());
  RECT r{};
  GetWindowRect(form.Handle(), &r);
  // Compares horizontal centres, with 2 pixels of slack for the rounding of odd widths.
  EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 2) << "centred on the screen";
  EXPECT_FALSE(GetWindowLongW(form.Handle(), GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
}

// The minimum is read through WM_GETMINMAXINFO, sent so the structure is filled before Send
// returns.
TEST(SelectFolderForm, MinimumSizeAndButtonsKeptRight) {
  testing_support::FaultEnv env(base::Env::Default());
  ScriptedMessages boxes;
  TSelectFolderForm form(nullptr, env, boxes);
  form.ShowForm();
  PumpMessages();
  MINMAXINFO mmi{};
  form.Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  EXPECT_EQ(mmi.ptMinTrackSize.x, 340);
  EXPECT_EQ(mmi.ptMinTrackSize.y, 360);
  ui::Rect b = form.Bounds();
  // A request for 120 by 100 is clamped to the 340 by 360 minimum.
  form.SetBounds({b.x, b.y, 120, 100});
  EXPECT_EQ(form.Width(), 340) << "never smaller";
  EXPECT_EQ(form.Height(), 360);
  // Checked at the minimum width and a wider one: the button band spans the client area, Cancel
  // sits 12 px from its right edge and OK 4 px left of Cancel, and the field and tree share left
  // edge and width, 24 px less than the client width.
  for (int width : {340, 620}) {
    form.SetBounds({b.x, b.y, width, 480});
    PumpMessages();
    const ui::Window* band = form.OkBtn->Parent();
    EXPECT_EQ(band->Width(), form.ClientWidth()) << width;
    EXPECT_EQ(form.CancelBtn->Left(), band->Width() - form.CancelBtn->Width() - 12) << width;
    EXPECT_EQ(form.OkBtn->Left(), form.CancelBtn->Left() - form.OkBtn->Width() - 4) << width;
    EXPECT_EQ(form.PathEdit->Width(), form.FolderTree->Width()) << width;
    EXPECT_EQ(form.PathEdit->Left(), form.FolderTree->Left()) << width;
    EXPECT_EQ(form.FolderTree->Width(), form.ClientWidth() - 24) << width;
    // The tree fills the middle: from below the field to above the buttons.
    POINT treeBottom{0, form.FolderTree->Bounds().Bottom()};
    MapWindowPoints(form.FolderTree->Parent()->Handle(), form.Handle(), &treeBottom, 1);
    POINT buttonsTop{0, 0};
    MapWindowPoints(band->Handle(), form.Handle(), &buttonsTop, 1);
    EXPECT_EQ(treeBottom.y, buttonsTop.y - 12) << width;
  }
}

// SelectFolder runs its own modal loop; OnWindow calls the lambda once the window with kCaption
// appears, and the lambda drives it from inside that loop.
TEST(SelectFolder, OkChecksTheCharactersAndWritesThePathOnlyOnOk) {
  Folders folders;
  testing_support::FaultEnv env(base::Env::Default());
  ScriptedMessages boxes;
  const std::string start = folders.temp / "Beta";
  const std::string typed = folders.temp / "Beta\\Not there yet";
  std::string path = start;
  bool acted = false;
  testing_support::OnWindow act(kCaption, [&](HWND w) {
    acted = true;
    auto* form = dynamic_cast<TSelectFolderForm*>(ui::Window::FromHandle(w));
    ASSERT_NE(form, nullptr);
    PumpMessages(50);
    EXPECT_EQ(form->PathEdit->Text(), start);
    EXPECT_TRUE(form->OkBtn->Enabled());
    form->PathEdit->SetText("C:\\\xCF\xE0\xEF\xEA\xE0");  // "C:\Папка"
    // A path with characters outside the rule: OK must show one box, keep the window open and put
    // the focus back in the field.
    form->OkBtn->Click();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kBadCharacters});
    // Guarded so that indexing cannot run past an empty list when the previous check has already
    // failed.
    if (!boxes.Boxes().empty()) {
      EXPECT_EQ(boxes.Boxes()[0].caption, "Ошибка");
      EXPECT_EQ(boxes.Boxes()[0].buttons, base::MsgButtons::kOk);
    }
    EXPECT_TRUE(form->PathEdit->Focused()) << "back in the field";
    EXPECT_EQ(form->GetModalResult(), ui::kResultNone) << "the window stays open";
    form->PathEdit->SetText(typed);  // a folder that does not exist is accepted
    // Enter in the field acts as OK; being posted, it is handled by the modal loop after the
    // lambda returns.
    testing_support::PostKey(form->PathEdit->Handle(), VK_RETURN);
    // With OK disabled Enter would leave the modal loop running; cancelling ends it, so a failure
    // shows in SelectFolder's result instead of a hang.
    if (!form->OkBtn->Enabled()) form->SetModalResult(ui::kResultCancel);  // Enter would do nothing
  });
  // localOnly true; on OK the field's text is written to path and the call returns true.
  EXPECT_TRUE(SelectFolder(nullptr, env, boxes, true, &path));
  EXPECT_TRUE(acted);
  EXPECT_EQ(path, typed);
  // Still the one box from the refused path: the accepted folder raised none.
  EXPECT_EQ(boxes.Texts().size(), 1u);

  // Esc (or Cancel) leaves the caller's text alone.
  testing_support::OnWindow cancel(kCaption, [&](HWND w) {
    auto* form = dynamic_cast<TSelectFolderForm*>(ui::Window::FromHandle(w));
    ASSERT_NE(form, nullptr);
    PumpMessages(50);
    // Text typed and then Esc, with localOnly false this time; the window closes without writing
    // it back.
    form->PathEdit->SetText("C:\\Other");
    testing_support::PostKey(form->FolderTree->Handle(), VK_ESCAPE);
  });
  // Returns false, and path keeps the folder accepted in the first run.
  EXPECT_FALSE(SelectFolder(nullptr, env, boxes, false, &path));
  EXPECT_TRUE(cancel.Done());
  EXPECT_EQ(path, typed);
}

// Common holds Profiles\Profiles.ini and Other does not; the dialog opens on path (Other) with OK
// off and enables it once Common is selected.
TEST(BrowseCommonPart, OkOnlyOnAFolderHoldingTheCommonPart) {
  testing_support::FaultEnv env(base::Env::Default());
  TempDir temp;
  temp.Write("Common\\Profiles\\Profiles.ini", "[Profiles]\r\n");
  ASSERT_TRUE(env.CreateDir(temp / "Other"));
  const std::string other = temp / "Other";
  const std::string common = temp / "Common";
  testing_support::SettleFolders(temp.Path());
  std::string path = other;
  bool acted = false;
  testing_support::OnWindow act(kSearchTitle, [&](HWND w) {
    acted = true;
    PumpMessages(100);
    HWND ok = GetDlgItem(w, IDOK);
    EXPECT_EQ(WindowText(GetDlgItem(w, 0x3743)), other) << "the status line shows the path";
    EXPECT_FALSE(IsWindowEnabled(ok)) << "no common part here";
    EXPECT_NE(testing_support::FindChild(w, "Укажите путь к общему разделу. Если Ваш выбор правильный, "
                                            "кнопка ОК станет доступна."),
              nullptr);
    RECT r{}, c{};
    GetWindowRect(w, &r);
    GetClientRect(w, &c);
    // The window's left edge must be half of what the screen width leaves beside the client width.
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - c.right) / 2) << "centred on the screen";
    std::wstring to = base::Wide(common);
    // With wParam TRUE the lParam is a path string, not an item list; the wide copy must live
    // until the send returns.
    SendMessageW(w, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(to.c_str()));
    PumpMessages(100);
    EXPECT_EQ(WindowText(GetDlgItem(w, 0x3743)), common);
    EXPECT_TRUE(IsWindowEnabled(ok));
    // Enter is OK; with OK disabled it would leave the window open.
    if (IsWindowEnabled(ok)) {
      testing_support::PostKey(GetDlgItem(w, 0x3741), VK_RETURN);
    } else {
      // Closing with IDCANCEL lets BrowseCommonPart return, so the failure shows in its result
      // instead of a hang.
      PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
    }
  });
  EXPECT_TRUE(BrowseCommonPart(nullptr, env, &path));
  EXPECT_TRUE(acted);
  EXPECT_EQ(path, common);

  testing_support::OnWindow cancel(kSearchTitle, [&](HWND w) {
    PumpMessages(100);
    // Esc closes the dialog: BrowseCommonPart returns false and leaves path as it was.
    testing_support::PostKey(GetDlgItem(w, 0x3741), VK_ESCAPE);
  });
  EXPECT_FALSE(BrowseCommonPart(nullptr, env, &path));
  EXPECT_TRUE(cancel.Done());
  EXPECT_EQ(path, common) << "unchanged after Esc";
}

}  // namespace
}  // namespace wizard
