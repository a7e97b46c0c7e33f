// TFolderTree: a tree view (the standard SysTreeView32 control) of the
// shell namespace as the user knows it: the desktop at the root, My
// Computer with its drives below it, the folders of the desktop and, as
// options, the network neighbourhood and the recycle bin. Folders are
// enumerated when a node is expanded or a path is looked up, never before;
// shell change notifications (folders made, removed and renamed, media
// inserted and removed) keep the tree current. Node images are the system
// small-icon image list, used shared. Labels are read-only.
//
// Every node carries one TFolderNode record, owned by the tree and freed
// when the node is deleted (or, at the latest, with the tree). Nodes are
// HTREEITEM handles; a handle of a node that is gone is answered as no
// node.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/ui/ui.h"
#include "base/com_win.h"
#include "components/folder_nodes.h"
#include "components/ui/shell_items.h"

#include <commctrl.h>

namespace components {

using TTreeNode = HTREEITEM;

struct TFolderNode {
  std::string Path;  // parsing name: a file-system folder's full path
  std::string Name;  // name inside its folder; the node text is made from it
  bool HasParent = false;
  // The item bound as a folder (for a root: the desktop folder).
  base::ComPtr<IShellFolder> Folder;
  TFolderNodeKind Kind = nkFolder;
  // Absolute: the parent's list followed by the item's own.
  UniquePidl IDList;
};

class TFolderTree : public ui::Window {
 public:
  struct CreateArgs {
    ui::Rect bounds;
    std::string hint;
    SFolderOption folderOptions = 0;
    bool border = true;
    ui::Align align = ui::Align::kNone;
    bool tabStop = true;
    bool visible = true;
    bool enabled = true;
  };
  // Builds the desktop and My Computer nodes (both expanded, the drives
  // listed) and registers for change notifications; throws base::EError
  // "Could not register SHChangeNotify" when that fails.
  TFolderTree(ui::Window* parent, const CreateArgs& args);
  ~TFolderTree() override;

  // The selected node changed (to the node given, or none): raised for a
  // selection by the user or by code, and whenever a refresh, a collapse
  // or a deletion has left another node selected than the one last
  // reported (the tree view moves its selection silently then).
  std::function<void(TTreeNode)> OnChange;

  // Adds or removes the recycle bin and the network neighbourhood.
  void SetFolderOptions(SFolderOption options);
  // Re-texts every node from its record's Name.
  TDisplayMode DisplayMode() const { return displayMode_; }
  void SetDisplayMode(TDisplayMode mode);

  // Selects the node of `path` (or its deepest existing ancestor in the
  // tree, filling folders on the way) and returns it; none for an empty or
  // too short path or one on no known root. When the node's folder has
  // vanished from the disk, its drive is refreshed and none is returned.
  TTreeNode SelectPath(const std::string& path);
  // The node of `path`, filling folders on the way: with `noExpand`, only
  // among nodes already in the tree and only an exact match; otherwise the
  // deepest node found along the path.
  TTreeNode FindNodeForPath(const std::string& path, bool noExpand);
  TTreeNode Selected() const;
  void Select(TTreeNode node);
  // FolderNodePath of the node (see folder_nodes.h); of the selected one.
  std::string NodePath(TTreeNode node) const;
  std::string SelectedPath() const { return NodePath(Selected()); }
  TFolderNodeKind NodeKind(TTreeNode node) const;
  const TFolderNode* NodeRecord(TTreeNode node) const;

  TTreeNode DesktopNode() const;
  // The desktop's child of that kind, or none.
  TTreeNode MyComputerNode() const { return DesktopChildOfKind(nkMyComputer); }
  TTreeNode NetworkNode() const { return DesktopChildOfKind(nkNetwork); }
  TTreeNode RecycleBinNode() const { return DesktopChildOfKind(nkRecycleBin); }

  // Enumerates the node's folder and adds the file-system folders found
  // (sorted); true when any was added.
  bool FillChildren(TTreeNode node);
  // Re-reads the drive's name and drops its folders (to be listed again on
  // the next expansion) when the name changed or `force` is set.
  void RefreshDrive(char letter, bool force);
  // For the selected node: a drive or network node gets its expand button
  // back; a folder that has vanished refreshes its drive (true: nodes were
  // dropped). Also done on a double click.
  bool RefreshSelected();

  // Expands (filling the node when it has no children yet; false when it
  // has none to show) or collapses a node, as the user does.
  bool Expand(TTreeNode node);
  void Collapse(TTreeNode node);
  bool Expanded(TTreeNode node) const;
  // The node shows an expand button.
  bool HasButton(TTreeNode node) const;
  std::string NodeText(TTreeNode node) const;
  TTreeNode ParentNode(TTreeNode node) const;
  std::vector<TTreeNode> Children(TTreeNode node) const;
  // Live node records (one per node).
  size_t RecordCount() const { return records_.size(); }

  // The shell's notification message to the tree's hidden window, and the
  // events it asks for.
  static constexpr UINT kChangeMessage = WM_USER + 2;
  static constexpr LONG kChangeEvents =
      SHCNE_MKDIR | SHCNE_RMDIR | SHCNE_MEDIAINSERTED | SHCNE_MEDIAREMOVED | SHCNE_RENAMEFOLDER;
  // Acts on one change notification (event without the interrupt flag, the
  // first item's path). Public for the hidden window.
  void ShellChanged(LONG event, const std::string& path);

 protected:
  bool OnNotify(NMHDR* hdr, LRESULT* result) override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  class NotifyWindow;

  void BuildRoots();
  // One node for `item` (one level below the parent's folder; for a root,
  // absolute). Items outside the file system are left out unless `force`.
  // `names` receives the item's names.
  TTreeNode AddFolderNode(const ITEMIDLIST* item, TTreeNode parent, bool force,
                          TFilePathList* names = nullptr);
  // FindNodeForPath without touching the selection; `onRoot` tells
  // whether the path starts at a root of the tree.
  TTreeNode LookUp(const std::string& path, bool noExpand, bool* onRoot = nullptr);
  TFolderNode* Record(TTreeNode node) const;
  // May the node expand (the expanding hook): fills a node without children.
  bool CanExpand(TTreeNode node);
  void DeleteChildren(TTreeNode node);
  void DeleteFolderNode(TTreeNode node);
  void CollapseNode(TTreeNode node);
  void CollapseAll(TTreeNode node);
  // Raises OnChange when the selected node is not the one last reported
  // (or that one was deleted). Called when an operation that may move the
  // selection is done.
  void ReportSelection();
  void SetButton(TTreeNode node, bool on);
  void SetNodeText(TTreeNode node, const std::string& name);
  void SortChildren(TTreeNode node);
  TTreeNode DesktopChildOfKind(TFolderNodeKind kind) const;
  void UpdateRecycleBinNode();
  void UpdateNetworkNode();
  void RetextAll(TTreeNode node);
  // Window updates off (and the hour-glass) while a scope lives.
  class UpdateLock;
  HWND ShellOwner() const;

  base::ComScope com_;
  base::ComPtr<IShellFolder> desktop_;
  std::string desktopPath_;
  SFolderOption folderOptions_ = 0;
  TDisplayMode displayMode_ = TDisplayMode::dmAsis;
  std::unordered_map<TTreeNode, std::unique_ptr<TFolderNode>> records_;
  std::unique_ptr<NotifyWindow> notifyWindow_;
  ULONG registration_ = 0;
  int updateLocks_ = 0;
  bool expandingByCode_ = false;
  // The node OnChange last named, and whether the tree view has deleted it
  // since (its handle may then be handed to a new node).
  TTreeNode reported_ = nullptr;
  bool reportedGone_ = false;
};

}  // namespace components
