// TSelectFolderForm: the small modal window in which the user picks the
// folder of the common part or of his user part: a folder tree
// (TFolderTree) and a path field that the chosen node fills; the user may
// type a folder that does not exist yet. Only folders on drives of the
// allowed kinds enable OK (see wizard/folder_choice.h); OK refuses a path
// with characters outside the path rule. The window is made, preset
// (SetLocalOnly, SetPath), shown with ShowModal and read (GetPath, after
// the result OK) for each use.
#pragma once

#include <memory>
#include <string>

#include "base/env.h"
#include "base/messages.h"
#include "base/ui/ui.h"
#include "components/ui/folder_tree.h"

namespace wizard {

class TSelectFolderForm : public ui::Form {
 public:
  // `owner`: the window it stays in front of (may be null). `env` tells the
  // kinds of drives; `messages` shows the window's error box (and any
  // failure in its handlers).
  TSelectFolderForm(HWND owner, base::Env& env, base::MessageService& messages);
  ~TSelectFolderForm() override;

  // True: only folders on fixed local disks (the user part); false:
  // network drives and network paths too (the common part).
  void SetLocalOnly(bool localOnly);
  // Puts the path into the field, then selects its node (or the deepest
  // existing folder of it) in the tree, which sets the field and OK.
  void SetPath(const std::string& path);
  // The field's text; meaningful after the result OK.
  std::string GetPath() const { return PathEdit->Text(); }

  std::unique_ptr<ui::Edit> PathEdit;
  std::unique_ptr<components::TFolderTree> FolderTree;
  std::unique_ptr<ui::Button> OkBtn;
  std::unique_ptr<ui::Button> CancelBtn;
  std::unique_ptr<ui::StatusBar> StatusBar;

 protected:
  void OnResize() override;

 private:
  void FolderTreeChange(components::TTreeNode node);
  void OkBtnClick();

  base::Env& env_;
  bool localOnly_ = false;
  // The bands, top to bottom, and their labels.
  std::unique_ptr<ui::Panel> hintPanel_, pathPanel_, treePanel_, buttonPanel_;
  std::unique_ptr<ui::Label> hintLabel_, pathLabel_, treeLabel_;
};

}  // namespace wizard
