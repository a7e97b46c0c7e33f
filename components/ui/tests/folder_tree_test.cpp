// The folder tree on the real shell namespace of the test prefix: folders
// under a fresh temporary folder, the prefix's drives (C: fixed, D: a
// CD-ROM drive), Cyrillic names, change notifications.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/scope_exit.h"
#include "base/strings.h"
#include "base/testing/testing.h"
#include "base/testing/ui_testing_win.h"
#include "base/ui/ui.h"
#include "base/wide_win.h"
#include "components/ui/folder_tree.h"

namespace components {
namespace {

using testing_support::PumpMessages;
using testing_support::TempDir;
using Texts = std::vector<std::string>;

const char kPapka[] = "\xCF\xE0\xEF\xEA\xE0";  // "Папка"

class TreeForm : public ui::Form {
 public:
  TreeForm() { Create({.caption = "FolderTreeTest", .clientWidth = 320, .clientHeight = 480}); }
};

// A tree on a shown form and a temporary folder with three subfolders.
class FolderTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& name : Texts{"Beta", "alpha", kPapka}) Make(name);
    form.ShowForm();
    PumpMessages();
  }

  // The temporary folder without its trailing backslash.
  std::string Root() const { return base::ExcludeTrailingBackslash(temp.Path()); }
  std::string Path(const std::string& relative) const { return temp / relative; }
  void Make(const std::string& relative) { ASSERT_TRUE(env.CreateDir(Path(relative))) << relative; }

  Texts ChildTexts(TTreeNode node) const {
    Texts texts;
    for (TTreeNode c : tree.Children(node)) texts.push_back(tree.NodeText(c));
    return texts;
  }
  TTreeNode Child(TTreeNode node, const std::string& text) const {
    for (TTreeNode c : tree.Children(node)) {
      if (tree.NodeText(c) == text) return c;
    }
    return nullptr;
  }
  TTreeNode Drive(char letter) const {
    for (TTreeNode c : tree.Children(tree.MyComputerNode())) {
      if (tree.NodePath(c) == std::string(1, letter) + ":\\") return c;
    }
    return nullptr;
  }
  // Every node of the tree has exactly one record.
  size_t NodeCount(TTreeNode node) const {
    size_t n = 1;
    for (TTreeNode c : tree.Children(node)) n += NodeCount(c);
    return n;
  }
  void ExpectOneRecordPerNode() const {
    size_t nodes = 0;
    for (TTreeNode top = TreeView_GetRoot(tree.Handle()); top;
         top = TreeView_GetNextSibling(tree.Handle(), top)) {
      nodes += NodeCount(top);
    }
    EXPECT_EQ(tree.RecordCount(), nodes);
    EXPECT_EQ(static_cast<size_t>(TreeView_GetCount(tree.Handle())), nodes);
  }
  void Notify(LONG event, const std::string& path, const std::string& second = "") {
    std::wstring one = base::Wide(path), two = base::Wide(second);
    ::SHChangeNotify(event, SHCNF_PATHW, one.c_str(), second.empty() ? nullptr : two.c_str());
  }

  base::Env& env = base::Env::Default();
  TempDir temp;
  TreeForm form;
  TFolderTree tree{&form, {.bounds = {0, 0, 320, 480}}};
};

// Runs a command line in another process and waits for it.
bool RunProcess(const std::string& commandLine) {
  std::wstring line = base::Wide(commandLine);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &si, &pi)) {
    return false;
  }
  ::WaitForSingleObject(pi.hProcess, 30000);
  DWORD code = 1;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return code == 0;
}

TEST_F(FolderTreeTest, RootsAndKindsOfNodes) {
  TTreeNode desktop = tree.DesktopNode();
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(tree.NodeKind(desktop), nkDesktop);
  EXPECT_TRUE(tree.Expanded(desktop));
  // The desktop's directory, as the shell knows it.
  wchar_t dir[MAX_PATH] = {};
  ASSERT_TRUE(::SHGetSpecialFolderPathW(nullptr, dir, CSIDL_DESKTOPDIRECTORY, FALSE));
  EXPECT_EQ(tree.NodePath(desktop), base::Narrow(dir));

  TTreeNode drives = tree.MyComputerNode();
  ASSERT_NE(drives, nullptr);
  EXPECT_EQ(tree.ParentNode(drives), desktop);
  EXPECT_EQ(tree.NodeKind(drives), nkMyComputer);
  EXPECT_EQ(tree.NodePath(drives), "");
  EXPECT_TRUE(tree.Expanded(drives)) << "the drives are listed at once";
  EXPECT_EQ(tree.Children(desktop).front(), drives) << "My Computer goes before the desktop's folders";
  for (char letter : {'C', 'D', 'N', 'Z'}) EXPECT_NE(Drive(letter), nullptr) << letter;
  EXPECT_EQ(tree.NodeKind(Drive('C')), nkFolder);
  EXPECT_EQ(tree.NodeRecord(Drive('C'))->Path, "C:\\");

  EXPECT_EQ(tree.NetworkNode(), nullptr) << "optional roots are off by default";
  EXPECT_EQ(tree.RecycleBinNode(), nullptr);
  EXPECT_EQ(tree.NodeKind(nullptr), nkNone);
  EXPECT_EQ(tree.NodePath(nullptr), "");
  ExpectOneRecordPerNode();
}

TEST_F(FolderTreeTest, ExpandingListsFoldersOnceAndOnlyWhenAsked) {
  TTreeNode drive = Drive('C');
  ASSERT_NE(drive, nullptr);
  EXPECT_TRUE(tree.Children(drive).empty()) << "a drive is not listed before it is opened";
  EXPECT_TRUE(tree.HasButton(drive));

  Make("_under");
  Make("\xE0\xE1");  // "аб"
  Make("\xDF\xE3");  // "Яг"
  TTreeNode root = tree.FindNodeForPath(Root(), false);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(tree.NodePath(root), Root());
  EXPECT_TRUE(tree.Children(root).empty()) << "the folder itself is not listed by a look-up";
  EXPECT_TRUE(tree.Expand(root));
  // Sorted by bytes with only Latin letters folded to upper case: "_"
  // after the letters, Cyrillic after Latin, capitals before small letters.
  const Texts sorted{"alpha", "Beta", "_under", kPapka, "\xDF\xE3", "\xE0\xE1"};
  EXPECT_EQ(ChildTexts(root), sorted);
  TTreeNode papka = Child(root, kPapka);
  ASSERT_NE(papka, nullptr);
  EXPECT_EQ(tree.NodePath(papka), Path(kPapka)) << "Cyrillic names come back exactly";

  // Listed once: a folder made now (no notification) is not seen by
  // opening the node again.
  Make("gamma");
  tree.Collapse(root);
  EXPECT_TRUE(tree.Expand(root));
  EXPECT_EQ(ChildTexts(root), sorted);

  // A folder without subfolders cannot be opened and loses its button.
  TTreeNode alpha = Child(root, "alpha");
  EXPECT_FALSE(tree.Expand(alpha));
  EXPECT_FALSE(tree.HasButton(alpha));
  ExpectOneRecordPerNode();
}

TEST_F(FolderTreeTest, SelectPath) {
  std::vector<TTreeNode> changes;
  tree.OnChange = [&](TTreeNode node) { changes.push_back(node); };
  struct Case {
    std::string path;
    std::string selected;  // NodePath of the node returned and selected; "" none
  } cases[] = {
      {Path("Beta"), Path("Beta")},
      {Path("Beta\\"), Path("Beta")},  // a trailing backslash changes nothing
      {base::AnsiLowerCase(Path(kPapka)), Path(kPapka)},
      {Path("Beta\\Missing\\Deeper"), Path("Beta")},  // the deepest existing folder
      {"C:\\", "C:\\"},
      {"c:", ""},  // too short
      {"Q:\\Nowhere", ""},  // no such drive
      {"", ""},
  };
  for (const Case& c : cases) {
    changes.clear();
    TTreeNode node = tree.SelectPath(c.path);
    EXPECT_EQ(tree.NodePath(node), c.selected) << c.path;
    EXPECT_EQ(tree.Selected(), node) << c.path;
    EXPECT_EQ(tree.SelectedPath(), c.selected) << c.path;
    if (!changes.empty()) {
      EXPECT_EQ(changes.back(), node) << "OnChange tells the new node";
    }
  }
  // Without expanding, only an exact match of nodes already in the tree.
  EXPECT_EQ(tree.FindNodeForPath(Path("Beta\\Missing"), true), nullptr);
  EXPECT_NE(tree.FindNodeForPath(Path("Beta"), true), nullptr);
  tree.OnChange = nullptr;
  ExpectOneRecordPerNode();
}

TEST_F(FolderTreeTest, AVanishedFolderRefreshesItsDrive) {
  TTreeNode beta = tree.SelectPath(Path("Beta"));
  ASSERT_NE(beta, nullptr);
  // Removed behind the tree's back (no notification).
  ASSERT_TRUE(env.RemoveDir(Path("Beta")));
  EXPECT_EQ(tree.SelectPath(Path("Beta")), nullptr);
  TTreeNode drive = Drive('C');
  EXPECT_TRUE(tree.Children(drive).empty()) << "the drive's folders are dropped";
  EXPECT_TRUE(tree.HasButton(drive)) << "and listed again when it is opened";
  EXPECT_EQ(tree.NodePath(beta), "") << "the old node is no node now";
  EXPECT_EQ(tree.NodeKind(beta), nkNone);
  ExpectOneRecordPerNode();

  // A double click on a vanished folder does the same, without acting on
  // the node that is gone.
  TTreeNode alpha = tree.SelectPath(Path("alpha"));
  ASSERT_NE(alpha, nullptr);
  ASSERT_TRUE(env.RemoveDir(Path("alpha")));
  RECT r{};
  ASSERT_TRUE(TreeView_GetItemRect(tree.Handle(), alpha, &r, TRUE));
  LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  tree.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PumpMessages();
  EXPECT_TRUE(tree.Children(Drive('C')).empty());
  EXPECT_NE(tree.SelectPath(Path(kPapka)), nullptr) << "the drive opens again";
  ExpectOneRecordPerNode();
}

TEST_F(FolderTreeTest, ChangeNotificationsKeepTheTreeCurrent) {
  TTreeNode root = tree.SelectPath(Root());
  ASSERT_TRUE(tree.Expand(root));
  ASSERT_EQ(ChildTexts(root), (Texts{"alpha", "Beta", kPapka}));

  // Another process makes a folder. Wine delivers shell notifications only
  // within the process that sends them and never for file-system changes,
  // so the notification the system would send is sent here.
  const std::string made = Path("\xCD\xEE\xE2\xE0\xFF");  // "Новая"
  ASSERT_TRUE(RunProcess("cmd.exe /c mkdir \"" + made + "\""));
  ASSERT_TRUE(env.DirectoryExists(made));
  Notify(SHCNE_MKDIR, made);
  EXPECT_EQ(ChildTexts(root), (Texts{"alpha", "Beta", "\xCD\xEE\xE2\xE0\xFF", kPapka}));
  EXPECT_TRUE(tree.Expanded(root)) << "an open folder stays open";

  // Another process removes one.
  ASSERT_TRUE(RunProcess("cmd.exe /c rmdir \"" + Path("Beta") + "\""));
  Notify(SHCNE_RMDIR, Path("Beta"));
  EXPECT_EQ(ChildTexts(root), (Texts{"alpha", "\xCD\xEE\xE2\xE0\xFF", kPapka}));

  // A renamed folder.
  ASSERT_TRUE(env.RenameFile(Path("alpha"), Path("omega")));
  Notify(SHCNE_RENAMEFOLDER, Path("alpha"), Path("omega"));
  EXPECT_EQ(ChildTexts(root), (Texts{"omega", "\xCD\xEE\xE2\xE0\xFF", kPapka}));

  // A folder made below a folder not listed yet: the look-up lists it.
  Make(std::string(kPapka) + "\\Inner");
  Notify(SHCNE_MKDIR, Path(std::string(kPapka) + "\\Inner"));
  TTreeNode papka = Child(root, kPapka);
  ASSERT_NE(papka, nullptr);
  EXPECT_EQ(ChildTexts(papka), Texts{"Inner"});

  // Notifications for paths outside the tree change nothing, not even the
  // selection.
  tree.SelectPath(Path("omega"));
  TTreeNode selected = tree.Selected();
  Notify(SHCNE_MKDIR, "Q:\\Elsewhere");
  Notify(SHCNE_RMDIR, Path("Never\\Listed"));
  EXPECT_EQ(tree.Selected(), selected);
  ExpectOneRecordPerNode();
}

TEST_F(FolderTreeTest, TheChangeEventFollowsASelectionThatMoves) {
  std::vector<TTreeNode> changes;
  tree.OnChange = [&](TTreeNode node) { changes.push_back(node); };
  // The last node reported is the one selected, and it is not the folder
  // that went away.
  auto expectReported = [&](const char* what, const std::string& gone) {
    ASSERT_FALSE(changes.empty()) << what << ": no change event";
    EXPECT_EQ(changes.back(), tree.Selected()) << what;
    EXPECT_NE(tree.SelectedPath(), gone) << what;
  };

  // A refresh collapses the drive that holds the selected folder.
  ASSERT_NE(tree.SelectPath(Path("Beta")), nullptr);
  changes.clear();
  tree.RefreshDrive(Root()[0], true);
  expectReported("refresh", Path("Beta"));

  // A collapse of a folder above the selected one.
  TTreeNode root = tree.SelectPath(Root());
  ASSERT_TRUE(tree.Expand(root));
  ASSERT_NE(tree.SelectPath(Path("alpha")), nullptr);
  changes.clear();
  tree.Collapse(root);
  expectReported("collapse", Path("alpha"));

  // A notification removes the selected folder.
  ASSERT_TRUE(tree.Expand(root));
  ASSERT_NE(tree.SelectPath(Path("Beta")), nullptr);
  ASSERT_TRUE(RunProcess("cmd.exe /c rmdir \"" + Path("Beta") + "\""));
  changes.clear();
  Notify(SHCNE_RMDIR, Path("Beta"));
  expectReported("removal", Path("Beta"));

  // Nothing moved: no event.
  changes.clear();
  tree.RefreshDrive('D', true);
  Notify(SHCNE_MKDIR, "Q:\\Elsewhere");
  EXPECT_TRUE(changes.empty());
  tree.OnChange = nullptr;
  ExpectOneRecordPerNode();
}

TEST_F(FolderTreeTest, MediaChangeRenamesTheDriveAndDropsItsFolders) {
  // D: is the prefix's CD-ROM drive. Wine gives such a drive no label, so
  // the node is made to show the label of a disc taken out.
  ASSERT_TRUE(env.CreateDir("D:\\Disc") || env.DirectoryExists("D:\\Disc"));
  base::ScopeExit cleanup([&] { env.RemoveDir("D:\\Disc"); });
  ASSERT_NE(tree.SelectPath("D:\\Disc"), nullptr);
  TTreeNode drive = Drive('D');
  const std::string name = tree.NodeText(drive);
  std::wstring old = L"OLDDISC (D:)";
  TVITEMW tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = drive;
  tv.pszText = old.data();
  ASSERT_TRUE(TreeView_SetItem(tree.Handle(), &tv));

  Notify(SHCNE_MEDIAINSERTED, "D:\\");
  EXPECT_EQ(tree.NodeText(drive), name) << "the shell's name of the drive now";
  EXPECT_TRUE(tree.Children(drive).empty()) << "the old disc's folders are dropped";
  EXPECT_TRUE(tree.HasButton(drive));
  EXPECT_FALSE(tree.Expanded(drive));

  // The same disc again: nothing changes.
  ASSERT_TRUE(tree.Expand(drive));
  ASSERT_EQ(ChildTexts(drive), Texts{"Disc"});
  Notify(SHCNE_MEDIAREMOVED, "D:\\");
  EXPECT_EQ(ChildTexts(drive), Texts{"Disc"});
  EXPECT_TRUE(tree.Expanded(drive));
  ExpectOneRecordPerNode();
}

TEST_F(FolderTreeTest, OptionalRootsAndDisplayMode) {
  tree.SetFolderOptions(foNetworkNeighborhood);
  tree.SetFolderOptions(foNetworkNeighborhood);
  TTreeNode network = tree.NetworkNode();
  ASSERT_NE(network, nullptr);
  EXPECT_EQ(tree.NodeKind(network), nkNetwork);
  EXPECT_EQ(tree.NodePath(network), "");
  int networks = 0;
  for (TTreeNode c : tree.Children(tree.DesktopNode())) networks += tree.NodeKind(c) == nkNetwork;
  EXPECT_EQ(networks, 1) << "turned on twice, shown once";
  tree.SetFolderOptions(foNetworkNeighborhood | foRecycleBin);
  TTreeNode bin = tree.RecycleBinNode();
  ASSERT_NE(bin, nullptr);
  EXPECT_EQ(tree.NodeKind(bin), nkRecycleBin);
  // Special roots go first, My Computer among them.
  std::vector<TTreeNode> top = tree.Children(tree.DesktopNode());
  ASSERT_GE(top.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NE(tree.NodeKind(top[i]), nkFolder) << i;
  ExpectOneRecordPerNode();
  tree.SetFolderOptions(foRecycleBin);
  EXPECT_EQ(tree.NetworkNode(), nullptr);
  EXPECT_NE(tree.RecycleBinNode(), nullptr);
  tree.SetFolderOptions(0);
  EXPECT_EQ(tree.RecycleBinNode(), nullptr);
  ExpectOneRecordPerNode();

  TTreeNode papka = tree.SelectPath(Path(kPapka));
  tree.SetDisplayMode(TDisplayMode::dmUppercase);
  EXPECT_EQ(tree.NodeText(papka), "\xCF\xC0\xCF\xCA\xC0");  // "ПАПКА"
  EXPECT_EQ(tree.NodeText(Child(tree.ParentNode(papka), "BETA")), "BETA");
  tree.SetDisplayMode(TDisplayMode::dmLowercase);
  EXPECT_EQ(tree.NodeText(papka), "\xEF\xE0\xEF\xEA\xE0");  // "папка"
  tree.SetDisplayMode(TDisplayMode::dmAsis);
  EXPECT_EQ(tree.NodeText(papka), kPapka);
  EXPECT_EQ(tree.NodePath(papka), Path(kPapka)) << "paths keep their case";
}

TEST_F(FolderTreeTest, TheTreeGoesWithItsWindow) {
  // Destroyed with its parent window first, then the object: records are
  // freed once, notifications no longer reach it.
  auto other = std::make_unique<TreeForm>();
  auto second = std::make_unique<TFolderTree>(other.get(), TFolderTree::CreateArgs{.bounds = {0, 0, 100, 100}});
  second->SelectPath(Path("Beta"));
  other->Destroy();
  EXPECT_EQ(second->Handle(), nullptr);
  EXPECT_EQ(second->RecordCount(), 0u) << "the records went with the nodes";
  Notify(SHCNE_MKDIR, Path("Beta\\After"));
  EXPECT_EQ(second->SelectPath(Path("Beta")), nullptr);
  second.reset();
  other.reset();
  Make("Beta\\Later");
  Notify(SHCNE_MKDIR, Path("Beta\\Later"));  // the first tree still answers
  EXPECT_NE(tree.SelectPath(Path("Beta\\Later")), nullptr);
}

}  // namespace
}  // namespace components
