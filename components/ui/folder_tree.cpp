/*
 * Shows the shell namespace as a tree: a Desktop root holding My Computer, with Recycle Bin and
 * Network nodes added or removed by the folder options, and folders listed under them only when a
 * node is first expanded. Each tree item has a TFolderNode record in records_, keyed by its handle
 * and owned there, holding the item's absolute ID list, path, name, kind and bound IShellFolder.
 * Every query checks a handle against records_ first, so an unknown or deleted handle yields empty
 * results. Shell change notifications reach a hidden message window, which passes them to
 * ShellChanged; ShellChanged rebuilds the affected branch. Selection changes reach OnChange
 * through TVN_SELCHANGED or through ReportSelection, which skips repeats. UpdateLock brackets bulk
 * changes so redraw is off until the outermost lock ends.
 */
#include "components/ui/folder_tree.h"

#include <algorithm>

#include "base/errors.h"
#include "base/text.h"
#include "base/wide_win.h"

namespace components {

// The hidden window the shell sends its change notifications to.
class TFolderTree::NotifyWindow : public ui::Window {
 public:
  explicit NotifyWindow(TFolderTree* tree) : tree_(tree) {
    // HWND_MESSAGE makes this a message-only window: it receives the registered notification
    // message but is never shown.
    CreateOwn(nullptr, 0, 0, {}, "", HWND_MESSAGE);
  }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg != kChangeMessage) return ui::Window::HandleMessage(msg, wp, lp);
    // wp: the event's two item lists, lp: the event. The lists belong to
    // the sender, which frees them when this returns.
    auto* items = reinterpret_cast<ITEMIDLIST**>(wp);
    // Only the first item list's path is used. A null list gives an empty path, which ShellChanged
    // ignores because it needs at least three characters.
    std::string path = items ? PathFromPidl(items[0]) : std::string();
    // The interrupt flag is masked off so the switch in ShellChanged compares plain event codes.
    tree_->ShellChanged(static_cast<LONG>(lp) & ~static_cast<LONG>(SHCNE_INTERRUPT), path);
    return 0;
  }

 private:
  TFolderTree* tree_;
};

// Window updates off, and the hour-glass, while the outermost lock lives.
class TFolderTree::UpdateLock {
 public:
  explicit UpdateLock(TFolderTree* tree) : tree_(tree) {
    // Locks nest by counting: only the lock that takes the count from 0 to 1 turns redraw off and
    // sets the wait cursor. For example, FillChildren inside BuildRoots raises the count to 2 and
    // returns at once.
    if (tree_->updateLocks_++ > 0) return;
    tree_->Send(WM_SETREDRAW, FALSE);
    // The previous cursor is kept so the outermost destructor can put it back.
    cursor_ = ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
  }
  ~UpdateLock() {
    // Only the last lock to end restores redraw. Turning redraw back on does not repaint by
    // itself, hence the invalidate.
    if (--tree_->updateLocks_ > 0) return;
    tree_->Send(WM_SETREDRAW, TRUE);
    if (tree_->Handle()) ::InvalidateRect(tree_->Handle(), nullptr, TRUE);
    ::SetCursor(cursor_);
  }
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;

 private:
  TFolderTree* tree_;
  HCURSOR cursor_ = nullptr;
};

// The order matters: ShellOwner needs the control's handle, the notify window must exist before
// registering, and BuildRoots must run before SetFolderOptions so the optional nodes find the
// desktop node.
TFolderTree::TFolderTree(ui::Window* parent, const CreateArgs& a) {
  DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | (a.tabStop ? WS_TABSTOP : 0) | (a.visible ? WS_VISIBLE : 0) | (a.enabled ? 0 : WS_DISABLED);
  CreateControl(parent, WC_TREEVIEWW, a.border ? WS_EX_CLIENTEDGE : 0, style, a.bounds, "");
  if (!a.hint.empty()) SetHint(a.hint);
  if (a.align != ui::Align::kNone) SetAlign(a.align);

  desktop_ = DesktopFolder();
  // This path becomes the desktop record's Path and is passed to FolderPathSegments, so paths on
  // the desktop resolve to the desktop node.
  desktopPath_ = PathFromPidl(SpecialFolderLocation(ShellOwner(), CSIDL_DESKTOPDIRECTORY).get());
  notifyWindow_ = std::make_unique<NotifyWindow>(this);

  // The system's small icons, shared: the tree view never destroys an image
  // list it is given.
  SHFILEINFOW info{};
  // SHGFI_SYSICONINDEX returns the system image list, which the iImage indices from
  // SystemIconIndex refer to.
  auto images = reinterpret_cast<HIMAGELIST>(::SHGetFileInfoW(
      base::Wide(desktopPath_).c_str(), 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  if (images) TreeView_SetImageList(Handle(), images, TVSIL_NORMAL);

  // The whole namespace, recursively.
  SHChangeNotifyEntry entry{nullptr, TRUE};
  // The registered message arrives at the notify window with wp and lp as decoded in
  // NotifyWindow::HandleMessage. A failed registration throws, so a constructed tree always has a
  // registration.
  registration_ = ::SHChangeNotifyRegister(notifyWindow_->Handle(), SHCNRF_InterruptLevel | SHCNRF_ShellLevel,
                                           kChangeEvents, kChangeMessage, 1, &entry);
  if (!registration_) throw base::EError("Could not register SHChangeNotify");

  BuildRoots();
  SetFolderOptions(a.folderOptions);
}

TFolderTree::~TFolderTree() {
  OnChange = nullptr;  // the owner may be half gone
  // Notifications are deregistered before their target window is destroyed.
  if (registration_) ::SHChangeNotifyDeregister(registration_);
  notifyWindow_.reset();
  if (Handle()) {
    // Deleting all items lets TVN_DELETEITEM erase the records one by one, under a single lock.
    UpdateLock lock(this);
    TreeView_DeleteAllItems(Handle());
  }
  records_.clear();  // any the tree view did not report
}

// Shell calls get the top-level window as their owner; this is null before the control exists.
HWND TFolderTree::ShellOwner() const { return Handle() ? ::GetAncestor(Handle(), GA_ROOT) : nullptr; }

// Returns null for a null handle and for any handle not in records_, such as one already deleted.
TFolderNode* TFolderTree::Record(TTreeNode node) const {
  if (!node) return nullptr;
  auto it = records_.find(node);
  return it == records_.end() ? nullptr : it->second.get();
}

const TFolderNode* TFolderTree::NodeRecord(TTreeNode node) const { return Record(node); }

// ------------------------------------------------------------ the roots

void TFolderTree::BuildRoots() {
  UpdateLock lock(this);
  // The desktop is not a file-system item, so it is added with force. With no parent,
  // AddFolderNode clones the absolute ID list and uses desktop_ as its folder.
  UniquePidl desktopItem = SpecialFolderLocation(ShellOwner(), CSIDL_DESKTOP);
  if (!desktopItem) return;
  TFilePathList names;
  TTreeNode desktop = AddFolderNode(desktopItem.get(), nullptr, true, &names);
  if (!desktop) return;
  TFolderNode* record = Record(desktop);
  // The parsing name is replaced with the desktop directory so that LookUp can match segments[0]
  // against it.
  record->Path = desktopPath_;
  record->Name = names.NormalName;
  record->Kind = nkDesktop;
  SetNodeText(desktop, record->Name);

  UniquePidl drivesItem = SpecialFolderLocation(ShellOwner(), CSIDL_DRIVES);
  TTreeNode drives = drivesItem ? AddFolderNode(drivesItem.get(), desktop, true, &names) : nullptr;
  if (drives) {
    record = Record(drives);
    // My Computer has no file-system path; NodePath derives its value from the kind.
    record->Path.clear();
    record->Name = names.NormalName;
    record->Kind = nkMyComputer;
    SetNodeText(drives, record->Name);
  }
  // Both nodes are expanded so that the drive letters exist when LookUp walks from My Computer.
  FillChildren(desktop);
  Expand(desktop);
  if (drives) Expand(drives);
}

TTreeNode TFolderTree::DesktopNode() const { return Handle() ? TreeView_GetRoot(Handle()) : nullptr; }

// Special nodes are found by a scan of the desktop's direct children, matched by kind.
TTreeNode TFolderTree::DesktopChildOfKind(TFolderNodeKind kind) const {
  for (TTreeNode child : Children(DesktopNode())) {
    if (NodeKind(child) == kind) return child;
  }
  return nullptr;
}

void TFolderTree::SetFolderOptions(SFolderOption options) {
  folderOptions_ = options;
  // The nodes are updated first because deleting a node can take the selection with it;
  // ReportSelection then tells the owner if it changed.
  UpdateRecycleBinNode();
  UpdateNetworkNode();
  ReportSelection();
}

void TFolderTree::UpdateRecycleBinNode() {
  TTreeNode desktop = DesktopNode();
  TTreeNode node = RecycleBinNode();
  // With the option off, the node and its subtree go. With it on, the node is added once, only
  // when it is missing and a desktop node exists.
  if (!(folderOptions_ & foRecycleBin)) {
    if (node) DeleteFolderNode(node);
    return;
  }
  if (node || !desktop) return;
  UniquePidl item = SpecialFolderLocation(ShellOwner(), CSIDL_BITBUCKET);
  TFilePathList names;
  node = item ? AddFolderNode(item.get(), desktop, true, &names) : nullptr;
  if (!node) return;
  TFolderNode* record = Record(node);
  record->Path.clear();
  record->Name = names.NormalName;
  record->Kind = nkRecycleBin;
  SetNodeText(node, record->Name);
}

void TFolderTree::UpdateNetworkNode() {
  TTreeNode desktop = DesktopNode();
  TTreeNode node = NetworkNode();
  if (!(folderOptions_ & foNetworkNeighborhood)) {
    if (node) DeleteFolderNode(node);
    return;
  }
  if (node || !desktop) return;
  UniquePidl item = SpecialFolderLocation(ShellOwner(), CSIDL_NETWORK);
  TFilePathList names;
  node = item ? AddFolderNode(item.get(), desktop, true, &names) : nullptr;
  if (!node) return;
  TFolderNode* record = Record(node);
  // Two backslashes, the UNC prefix. Computers found under this node get the prefix plus their
  // name as their path.
  record->Path = "\\\\";
  record->Name = names.NormalName;
  record->Kind = nkNetwork;
  SetNodeText(node, record->Name);
}

void TFolderTree::SetDisplayMode(TDisplayMode mode) {
  displayMode_ = mode;
  if (TTreeNode desktop = DesktopNode()) {
    UpdateLock lock(this);
    // RetextAll rebuilds every item's text from the stored Name for the new mode; the lock gives a
    // single repaint at the end.
    RetextAll(desktop);
  }
}

void TFolderTree::RetextAll(TTreeNode node) {
  if (TFolderNode* record = Record(node)) SetNodeText(node, record->Name);
  for (TTreeNode child : Children(node)) RetextAll(child);
}

// ------------------------------------------------------------ nodes

TTreeNode TFolderTree::AddFolderNode(const ITEMIDLIST* item, TTreeNode parent, bool force,
                                     TFilePathList* namesOut) {
  // The item is relative to the parent's folder; with no parent it is an absolute list.
  if (!Handle() || !item) return nullptr;
  TFolderNode* parentRecord = Record(parent);
  // A parent that is unknown or has no bound folder cannot have children listed.
  if (parent && (!parentRecord || !parentRecord->Folder)) return nullptr;
  IShellFolder* folder = parentRecord ? parentRecord->Folder.get() : nullptr;

  TFilePathList names = GetDisplayNames(item, folder);
  ULONG attributes = 0;
  if (folder) {
    attributes = SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM | SFGAO_SHARE | SFGAO_LINK;
    // On input the mask holds the attributes asked for, and on output those that apply. A failure
    // clears them all, so the item counts as outside the file system.
    if (FAILED(folder->GetAttributesOf(1, &item, &attributes))) attributes = 0;
  }
  const bool underNetwork =
      parentRecord && (parentRecord->Kind == nkNetwork || parentRecord->Kind == nkNetworkComputer);
  // Computers and shares under Network lack SFGAO_FILESYSTEM but are kept. A root never has its
  // attributes read, so it is always outside and is added only with force.
  const bool outside = !(attributes & SFGAO_FILESYSTEM) && !underNetwork;
  if (outside && !force) return nullptr;

  auto record = std::make_unique<TFolderNode>();
  // The record's list is absolute: the parent's absolute list followed by the relative item.
  record->IDList = parentRecord ? CombinePidls(parentRecord->IDList.get(), item) : ClonePidl(item);
  if (!record->IDList) return nullptr;
  record->Path = names.ParsingName;
  record->Name = names.InFolderName;
  record->HasParent = parent != nullptr;
  record->Kind = nkFolder;
  if (parentRecord) {
    // If binding fails, Folder is empty; FillChildren then keeps the node's button, and
    // AddFolderNode refuses children under it.
    if (FAILED(folder->BindToObject(item, nullptr, IID_IShellFolder, record->Folder.Out()))) {
      record->Folder.reset();
    }
    if (parentRecord->Kind == nkNetwork) {
      record->Kind = nkNetworkComputer;
      record->Path = "\\\\" + names.InFolderName;
    }
  } else {
    record->Folder = desktop_;
  }

  std::wstring text = base::Wide(FolderNodeText(record->Name, displayMode_));
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent ? parent : TVI_ROOT;
  // Roots, special folders added by force and items outside the file
  // system go first, folders last.
  insert.hInsertAfter = (!parent || outside || force) ? TVI_FIRST : TVI_LAST;
  TVITEMW& tv = insert.item;
  tv.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN | TVIF_STATE;
  tv.pszText = text.data();
  tv.iImage = SystemIconIndex(record->IDList.get(), false);
  tv.iSelectedImage = SystemIconIndex(record->IDList.get(), true);
  // The expand button comes from the attribute, before any listing; the real children are listed
  // on the first expansion.
  tv.cChildren = (attributes & SFGAO_HASSUBFOLDER) ? 1 : 0;
  tv.stateMask = TVIS_OVERLAYMASK;
  // When an item is both shared and a link, the share overlay wins.
  tv.state = (attributes & SFGAO_SHARE)  ? INDEXTOOVERLAYMASK(1)
             : (attributes & SFGAO_LINK) ? INDEXTOOVERLAYMASK(2)
                                         : 0;
  // lParam is a pointer to the record, which CompareNodes reads; records_ keeps ownership.
  tv.lParam = reinterpret_cast<LPARAM>(record.get());
  TTreeNode node = TreeView_InsertItem(Handle(), &insert);
  // The record is stored only after the insert succeeds; otherwise the unique_ptr frees it.
  if (!node) return nullptr;
  records_[node] = std::move(record);
  if (parent) SetButton(parent, true);
  if (namesOut) *namesOut = names;
  return node;
}

void TFolderTree::SetNodeText(TTreeNode node, const std::string& name) {
  std::wstring text = base::Wide(FolderNodeText(name, displayMode_));
  TVITEMW tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = node;
  tv.pszText = text.data();
  TreeView_SetItem(Handle(), &tv);
}

void TFolderTree::SetButton(TTreeNode node, bool on) {
  if (!node || !Handle()) return;
  TVITEMW tv{};
  tv.mask = TVIF_CHILDREN;
  tv.hItem = node;
  // A node with children always keeps its button.
  tv.cChildren = (on || TreeView_GetChild(Handle(), node)) ? 1 : 0;
  TreeView_SetItem(Handle(), &tv);
}

bool TFolderTree::HasButton(TTreeNode node) const {
  if (!Record(node)) return false;
  TVITEMW tv{};
  tv.mask = TVIF_CHILDREN;
  tv.hItem = node;
  return TreeView_GetItem(Handle(), &tv) && tv.cChildren != 0;
}

std::string TFolderTree::NodeText(TTreeNode node) const {
  if (!Record(node)) return std::string();
  // The buffer holds MAX_PATH*2 characters; a longer text comes back cut short.
  wchar_t buffer[MAX_PATH * 2] = {};
  TVITEMW tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = node;
  tv.pszText = buffer;
  tv.cchTextMax = static_cast<int>(std::size(buffer));
  if (!TreeView_GetItem(Handle(), &tv)) return std::string();
  return base::Narrow(buffer);
}

TTreeNode TFolderTree::ParentNode(TTreeNode node) const {
  return Record(node) ? TreeView_GetParent(Handle(), node) : nullptr;
}

std::vector<TTreeNode> TFolderTree::Children(TTreeNode node) const {
  std::vector<TTreeNode> children;
  if (!Record(node)) return children;
  for (TTreeNode c = TreeView_GetChild(Handle(), node); c; c = TreeView_GetNextSibling(Handle(), c)) {
    children.push_back(c);
  }
  return children;
}

bool TFolderTree::Expanded(TTreeNode node) const {
  return Record(node) && (TreeView_GetItemState(Handle(), node, TVIS_EXPANDED) & TVIS_EXPANDED);
}

TTreeNode TFolderTree::Selected() const { return Handle() ? TreeView_GetSelection(Handle()) : nullptr; }

void TFolderTree::Select(TTreeNode node) {
  // A handle unknown to records_ clears the selection.
  if (Handle()) TreeView_SelectItem(Handle(), Record(node) ? node : nullptr);
}

std::string TFolderTree::NodePath(TTreeNode node) const {
  const TFolderNode* record = Record(node);
  return record ? FolderNodePath(record->Kind, record->Path) : std::string();
}

TFolderNodeKind TFolderTree::NodeKind(TTreeNode node) const {
  const TFolderNode* record = Record(node);
  return record ? record->Kind : nkNone;
}

namespace {

// The lParams are the record pointers set in AddFolderNode; the third value is the tree, passed in
// by SortChildren.
int CALLBACK CompareNodes(LPARAM a, LPARAM b, LPARAM tree) {
  auto* first = reinterpret_cast<const TFolderNode*>(a);
  auto* second = reinterpret_cast<const TFolderNode*>(b);
  TDisplayMode mode = reinterpret_cast<const TFolderTree*>(tree)->DisplayMode();
  return CompareFolderNodes(first->Kind, FolderNodeText(first->Name, mode), second->Kind,
                            FolderNodeText(second->Name, mode));
}

}  // namespace

void TFolderTree::SortChildren(TTreeNode node) {
  TVSORTCB sort{};
  sort.hParent = node;
  sort.lpfnCompare = &CompareNodes;
  sort.lParam = reinterpret_cast<LPARAM>(this);
  TreeView_SortChildrenCB(Handle(), &sort, FALSE);
}

bool TFolderTree::FillChildren(TTreeNode node) {
  TFolderNode* record = Record(node);
  if (!record) return false;
  UpdateLock lock(this);
  bool added = false;
  bool button = true;  // kept when the folder cannot be listed
  base::ComPtr<IEnumIDList> items;
  if (record->Folder &&
      SUCCEEDED(record->Folder->EnumObjects(ShellOwner(), SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN,
                                            items.OutTyped())) &&
      items) {
    items->Reset();
    ITEMIDLIST* item = nullptr;
    ULONG fetched = 0;
    // Each fetched list is owned by UniquePidl and freed after AddFolderNode, which keeps only a
    // combined copy.
    while (items->Next(1, &item, &fetched) == S_OK && fetched == 1 && item) {
      UniquePidl owned(item);
      if (AddFolderNode(item, node, false)) added = true;
      item = nullptr;
    }
    // The folder was listed but nothing qualified, for example when it holds only items outside
    // the file system, so the button goes.
    button = added;
  }
  SetButton(node, button);
  // My Computer and Network keep the shell's order.
  if (button && record->Kind != nkNetwork && record->Kind != nkMyComputer) SortChildren(node);
  return added;
}

bool TFolderTree::CanExpand(TTreeNode node) {
  if (!Record(node)) return false;
  // A node that already has children expands without being listed again.
  if (TreeView_GetChild(Handle(), node)) {
    // Drives can always be opened again, even after they showed nothing.
    for (TTreeNode child : Children(node)) {
      const TFolderNode* record = Record(child);
      // A drive left with no children and no button gets the button back, so a drive that showed
      // nothing, for example with no media, can be opened again.
      if (NodeKind(node) == nkMyComputer && record && IsDriveRootPath(record->Path) &&
          !TreeView_GetChild(Handle(), child) && !HasButton(child)) {
        SetButton(child, true);
      }
    }
    return true;
  }
  UpdateLock lock(this);
  return FillChildren(node);
}

bool TFolderTree::Expand(TTreeNode node) {
  if (!CanExpand(node)) return false;
  // This flag makes OnNotify let the expansion pass, since CanExpand has already run.
  expandingByCode_ = true;
  TreeView_Expand(Handle(), node, TVE_EXPAND);
  expandingByCode_ = false;
  // Returns the real state, which is false when the tree view did not open the node.
  return Expanded(node);
}

void TFolderTree::Collapse(TTreeNode node) {
  CollapseNode(node);
  // CollapseNode reports nothing; ReportSelection calls OnChange only when the selection differs
  // from the last one reported or that node was deleted.
  ReportSelection();
}

void TFolderTree::CollapseNode(TTreeNode node) {
  if (Record(node)) TreeView_Expand(Handle(), node, TVE_COLLAPSE);
}

void TFolderTree::CollapseAll(TTreeNode node) {
  for (TTreeNode child : Children(node)) CollapseAll(child);
  CollapseNode(node);
}

void TFolderTree::ReportSelection() {
  const TTreeNode now = Selected();
  // A repeat of the last reported node is skipped unless that node was deleted since it was
  // reported.
  if (now == reported_ && !reportedGone_) return;
  reported_ = now;
  reportedGone_ = false;
  if (OnChange) OnChange(now);
}

void TFolderTree::DeleteFolderNode(TTreeNode node) {
  if (!Record(node)) return;
  // The tree view reports each node it deletes (TVN_DELETEITEM frees the
  // record); records it did not report are freed here, so every record
  // goes exactly once.
  std::vector<TTreeNode> subtree{node};
  // The subtree's handles are gathered before deletion, because they cannot be walked once the
  // items are gone.
  for (size_t i = 0; i < subtree.size(); ++i) {
    for (TTreeNode child : Children(subtree[i])) subtree.push_back(child);
  }
  TreeView_DeleteItem(Handle(), node);
  // Erasing a handle that TVN_DELETEITEM has already erased does nothing.
  for (TTreeNode gone : subtree) records_.erase(gone);
}

void TFolderTree::DeleteChildren(TTreeNode node) {
  std::vector<TTreeNode> children = Children(node);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    // Special roots stay: listing the folder again would not bring
    // them back.
    TFolderNodeKind kind = NodeKind(*it);
    if (kind == nkNetwork || kind == nkMyComputer || kind == nkRecycleBin) continue;
    DeleteFolderNode(*it);
  }
  // The button stays so the node can be listed again on the next expansion.
  SetButton(node, true);
}

// ------------------------------------------------------------ paths

TTreeNode TFolderTree::LookUp(const std::string& path, bool noExpand, bool* onRoot) {
  if (onRoot) *onRoot = false;
  const std::vector<std::string> segments = FolderPathSegments(path, desktopPath_);
  if (segments.empty()) return nullptr;
  TTreeNode node = nullptr;
  TTreeNode desktop = DesktopNode();
  // Record paths are lower-cased before they are compared with the segments.
  if (const TFolderNode* record = Record(desktop);
      record && base::AnsiLowerCase(record->Path) == segments[0]) {
    node = desktop;
  } else if (segments[0] == "\\") {
    node = NetworkNode();
  } else if (TTreeNode drives = MyComputerNode()) {
    // My Computer is listed on demand when it has no children yet.
    if (!TreeView_GetChild(Handle(), drives)) Expand(drives);
    for (TTreeNode drive : Children(drives)) {
      std::string drivePath = base::AnsiLowerCase(Record(drive)->Path);
      if (!drivePath.empty() && drivePath.back() == '\\') drivePath.pop_back();
      if (drivePath == segments[0]) {
        node = drive;
        break;
      }
    }
  }
  if (!node) return nullptr;
  if (onRoot) *onRoot = true;
  std::string sofar = segments[0];
  for (size_t i = 1; i < segments.size(); ++i) {
    // Only without noExpand are missing levels listed from the shell.
    if (!noExpand && !TreeView_GetChild(Handle(), node)) FillChildren(node);
    // For segments c:, windows and system32, sofar becomes c:\windows and then
    // c:\windows\system32, which are compared with each child's lower-cased path.
    sofar += "\\" + segments[i];
    TTreeNode found = nullptr;
    for (TTreeNode child : Children(node)) {
      if (base::AnsiLowerCase(Record(child)->Path) == sofar) {
        found = child;
        break;
      }
    }
    // A level that is not found gives null with noExpand, or else the deepest node reached; for a
    // missing c:\a\b that is the node for c:\a.
    if (!found) return noExpand ? nullptr : node;
    node = found;
  }
  return node;
}

TTreeNode TFolderTree::FindNodeForPath(const std::string& path, bool noExpand) {
  bool onRoot = false;
  TTreeNode node = LookUp(path, noExpand, &onRoot);
  // A path on no root of the tree leaves nothing selected.
  if (!onRoot) Select(nullptr);
  return node;
}

TTreeNode TFolderTree::SelectPath(const std::string& path) {
  TTreeNode node = path.empty() ? nullptr : FindNodeForPath(path, false);
  Select(node);
  const TFolderNode* record = Record(node);
  if (record && record->Path.size() > 3 && !FolderExists(record->Path)) {
    RefreshSelected();
    return nullptr;
  }
  return node;
}

bool TFolderTree::RefreshSelected() {
  TTreeNode node = Selected();
  const TFolderNode* record = Record(node);
  if (!record) return false;
  const std::string& path = record->Path;
  // Drive roots and network paths are not checked for existence; the button is restored instead,
  // so the node can be retried.
  if (path.size() <= 3 || path[0] == '\\') {
    SetButton(node, true);
    return false;
  }
  if (FolderExists(path)) return false;
  // A forced refresh rebuilds the drive's branch even when its name has not changed.
  RefreshDrive(path[0], true);
  return true;
}

void TFolderTree::RefreshDrive(char letter, bool force) {
  TTreeNode drives = MyComputerNode();
  TFolderNode* drivesRecord = Record(drives);
  if (!drivesRecord || !drivesRecord->Folder) return;
  TTreeNode drive = nullptr;
  for (TTreeNode child : Children(drives)) {
    const std::string& path = Record(child)->Path;
    // Drives are matched by their first letter, ignoring case.
    if (!path.empty() && base::AnsiUpperChar(path[0]) == base::AnsiUpperChar(letter)) {
      drive = child;
      break;
    }
  }
  if (!drive) return;
  std::wstring root = base::Wide(std::string(1, letter) + ":\\");
  ITEMIDLIST* item = nullptr;
  ULONG eaten = 0;
  // The root is parsed from the My Computer folder to get the drive's current display name.
  if (FAILED(drivesRecord->Folder->ParseDisplayName(ShellOwner(), nullptr, root.data(), &eaten, &item,
                                                    nullptr)) ||
      !item) {
    return;
  }
  UniquePidl owned(item);
  const std::string name = GetDisplayNames(item, drivesRecord->Folder.get()).NormalName;
  // Without force, an unchanged displayed text means there is nothing to rebuild.
  if (!force && NodeText(drive) == FolderNodeText(name, displayMode_)) return;
  {
    UpdateLock lock(this);
    // Collapsed first: a node left "expanded" without children would
    // never ask to be filled again.
    CollapseAll(drive);
    DeleteChildren(drive);
  }
  // The drive node survives DeleteChildren, so its record is still valid here.
  Record(drive)->Name = name;
  SetNodeText(drive, name);
  ReportSelection();
}

// ------------------------------------------------------------ events

void TFolderTree::ShellChanged(LONG event, const std::string& path) {
  // Paths shorter than three characters are ignored, including the empty path from a null item
  // list; the media events also rely on path[0].
  if (!Handle() || path.size() < 3) return;
  TTreeNode node = nullptr;
  switch (event) {
    case SHCNE_MKDIR:
      node = LookUp(path, false);  // the deepest folder of the path in the tree
      break;
    case SHCNE_RMDIR:
    case SHCNE_RENAMEFOLDER:
      // Removal and rename take the exact node, without listing anything, then rebuild its parent;
      // a folder not in the tree changes nothing.
      node = ParentNode(LookUp(path, true));
      break;
    case SHCNE_MEDIAINSERTED:
    case SHCNE_MEDIAREMOVED:
      RefreshDrive(path[0], false);
      return;
    default:
      return;
  }
  if (!node) return;
  const bool expanded = Expanded(node);
  if (expanded) {
    UpdateLock lock(this);
    CollapseAll(node);
  }
  DeleteChildren(node);
  // DeleteChildren keeps the special desktop children, so CanExpand would see children and skip
  // listing; the desktop is therefore listed again here.
  if (node == DesktopNode()) FillChildren(node);
  // For other nodes this lists the children again when none are left.
  CanExpand(node);
  // A node that was open is opened again over the fresh children.
  if (expanded) Expand(node);
  ReportSelection();
}

bool TFolderTree::OnNotify(NMHDR* hdr, LRESULT* result) {
  auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
  switch (hdr->code) {
    case TVN_ITEMEXPANDINGW:
      // Expansions of our own have asked already.
      if ((nm->action & (TVE_EXPAND | TVE_COLLAPSE)) != TVE_EXPAND || expandingByCode_) return false;
      *result = CanExpand(nm->itemNew.hItem) ? FALSE : TRUE;
      return true;
    case TVN_SELCHANGEDW:
      // The report here bypasses the repeat check but records the node, so a later ReportSelection
      // for the same node is skipped.
      reported_ = nm->itemNew.hItem;
      reportedGone_ = false;
      if (OnChange) OnChange(nm->itemNew.hItem);
      *result = 0;
      return true;
    case TVN_DELETEITEMW:
      // Marking the reported node gone makes the next ReportSelection fire even if Selected
      // returns the same handle value.
      if (nm->itemOld.hItem == reported_) reportedGone_ = true;
      records_.erase(nm->itemOld.hItem);
      *result = 0;
      return true;
    default:
      return false;
  }
}

LRESULT TFolderTree::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // A double click on a folder that has vanished refreshes its drive; the
  // node clicked is gone then, so the tree view must not act on it.
  if (msg == WM_LBUTTONDBLCLK && RefreshSelected()) return 0;
  return ui::Window::HandleMessage(msg, wp, lp);
}

}  // namespace components
