/*
 * A resizable dialog for picking an install folder, made of a hint band, a path field, a folder
 * tree and OK/Cancel buttons above a status bar. Every selection change in the tree goes through
 * ChooseFolder with the environment and the local-only flag. Its answer decides whether OK and the
 * path field are enabled and what text the field shows. SetLocalOnly and SetPath re-run that step
 * so the field and OK match the current rules. OK then checks the field's characters before
 * closing with the OK result.
 */
#include "wizard/ui/select_folder_form.h"

#include <algorithm>

#include "base/messages.h"
#include "wizard/folder_choice.h"
#include "wizard/path_chars.h"

namespace wizard {
namespace {

// Shown by OkBtnClick when the field holds characters PathCharsValid refuses.
const char kBadCharacters[] =
    "Путь содержит недопустимые символы. Разрешены английские буквы, цифры, пробел, дефис, "
    "знак подчеркивания, двоеточие и обратный слэш.";

// Inner borders of the bands and the gap between the buttons.
constexpr int kBorder = 12;
// Horizontal space between OK and Cancel, used by OnResize.
constexpr int kButtonGap = 4;

}  // namespace

TSelectFolderForm::TSelectFolderForm(HWND owner, base::Env& env, base::MessageService& messages)
    : env_(env) {
  Create({.caption = "Выбор папки для установки",
          .owner = owner,
          .clientWidth = 336,
          .clientHeight = 334,
          .position = ui::Position::kScreenCenter,
          .border = ui::Border::kSizeable,
          .font = {.name = "MS Sans Serif", .pointSize = 8},
          .minTrackWidth = 340,
          .minTrackHeight = 360,
          .messages = &messages});
  hintPanel_ = std::make_unique<ui::Panel>(
      this, ui::Panel::CreateArgs{.bounds = {0, 0, 336, 37}, .bevelOuter = ui::BevelStyle::kNone, .align = ui::Align::kTop});
  hintLabel_ = std::make_unique<ui::Label>(
      hintPanel_.get(), ui::Label::CreateArgs{.bounds = {kBorder, kBorder, 300, 16},
                                              .text = "Выберите папку для установки",
                                              .textColor = ui::SysColor(COLOR_GRAYTEXT)});
  pathPanel_ = std::make_unique<ui::Panel>(
      this, ui::Panel::CreateArgs{.bounds = {0, 0, 336, 49}, .bevelOuter = ui::BevelStyle::kNone, .align = ui::Align::kTop});
  pathLabel_ = std::make_unique<ui::Label>(pathPanel_.get(),
                                           ui::Label::CreateArgs{.bounds = {kBorder, 4, 100, 16}, .text = "&Путь"});
  // The width 312 is the client width 336 less kBorder on each side. OnResize later gives the
  // field the tree's left edge and width.
  PathEdit = std::make_unique<ui::Edit>(pathPanel_.get(), ui::Edit::CreateArgs{.bounds = {kBorder, 21, 312, 21}});
  // Below the buttons, hence made first: bottom bands stack in creation order.
  StatusBar = std::make_unique<ui::StatusBar>(this, ui::StatusBar::CreateArgs{.panelWidths = {50}, .sizeGrip = true});
  buttonPanel_ = std::make_unique<ui::Panel>(
      this, ui::Panel::CreateArgs{.bounds = {0, 0, 336, 33}, .bevelOuter = ui::BevelStyle::kNone, .align = ui::Align::kBottom});
  // OK starts disabled and only FolderTreeChange enables it. Both buttons are created at x 0
  // because OnResize places them.
  OkBtn = std::make_unique<ui::Button>(buttonPanel_.get(), ui::Button::CreateArgs{.bounds = {0, 4, 75, 25},
                                                                                  .text = "OK",
                                                                                  .isDefault = true,
                                                                                  .enabled = false});
  CancelBtn = std::make_unique<ui::Button>(buttonPanel_.get(), ui::Button::CreateArgs{.bounds = {0, 4, 75, 25},
                                                                                      .text = "Отмена",
                                                                                      .isCancel = true,
                                                                                      .modalResult = ui::kResultCancel});
  // The client-aligned band fills whatever height the top and bottom bands leave.
  treePanel_ = std::make_unique<ui::Panel>(
      this, ui::Panel::CreateArgs{.bounds = {0, 0, 336, 200}, .bevelOuter = ui::BevelStyle::kNone, .align = ui::Align::kClient});
  treeLabel_ = std::make_unique<ui::Label>(treePanel_.get(),
                                           ui::Label::CreateArgs{.bounds = {kBorder, 0, 100, 16}, .text = "П&апки..."});
  FolderTree = std::make_unique<components::TFolderTree>(
      treePanel_.get(), components::TFolderTree::CreateArgs{.bounds = {kBorder, 16, 312, 150},
                                                            .folderOptions = components::foNetworkNeighborhood});
  // Tab order: the field, the tree, OK, Cancel.
  treePanel_->PlaceAfter(pathPanel_.get());
  SetDefaultButton(OkBtn.get());
  SetCancelButton(CancelBtn.get());
  SetActiveControl(FolderTree.get());
  FolderTree->OnChange = [this](components::TTreeNode node) { FolderTreeChange(node); };
  OkBtn->OnClick = [this] { OkBtnClick(); };
  // Realign runs first so the panels have their real sizes before OnResize lays out the controls
  // inside them.
  Realign();
  OnResize();
}

TSelectFolderForm::~TSelectFolderForm() {
  // Unhooks the tree's change callback so no change fired while the form is being torn down
  // reaches FolderTreeChange.
  if (FolderTree) FolderTree->OnChange = nullptr;
}

void TSelectFolderForm::SetLocalOnly(bool localOnly) {
  localOnly_ = localOnly;
  // Re-evaluates the current selection under the new flag, so OK and the field can change without
  // the user moving in the tree.
  FolderTreeChange(FolderTree->Selected());
}

void TSelectFolderForm::SetPath(const std::string& path) {
  PathEdit->SetText(path);
  FolderTree->SelectPath(path);
  // The field follows the selection even when it stayed where it was.
  FolderTreeChange(FolderTree->Selected());
}

// The field's text is replaced on every call, so anything typed in it is lost when the selection
// changes. When the choice is not acceptable, the field is disabled along with OK.
void TSelectFolderForm::FolderTreeChange(components::TTreeNode node) {
  ChosenNode chosen{FolderTree->NodeKind(node), FolderTree->NodePath(node), FolderTree->NodeText(node)};
  FolderChoice choice = ChooseFolder(env_, localOnly_, chosen);
  OkBtn->SetEnabled(choice.acceptable);
  PathEdit->SetEnabled(choice.acceptable);
  PathEdit->SetText(choice.text);
}

void TSelectFolderForm::OkBtnClick() {
  // The field may have been edited after a selection, so it is checked again here. On failure the
  // dialog stays open with the field focused.
  if (!PathCharsValid(PathEdit->Text())) {
    base::ShowError(Messages(), kBadCharacters);
    PathEdit->Focus();
    return;
  }
  SetModalResult(ui::kResultOk);
}

void TSelectFolderForm::OnResize() {
  if (!treePanel_ || !FolderTree || !buttonPanel_) return;  // still being made
  // The max with 0 keeps a tiny panel from giving negative sizes. For a 336 by 200 panel the tree
  // gets 336 - 24 = 312 wide and 200 - 16 - 12 = 172 high.
  const int treeWidth = std::max(treePanel_->ClientWidth() - 2 * kBorder, 0);
  const int treeHeight = std::max(treePanel_->ClientHeight() - 16 - kBorder, 0);
  treeLabel_->SetBounds({kBorder, 0, treeWidth, 16});
  FolderTree->SetBounds({kBorder, 16, treeWidth, treeHeight});
  PathEdit->SetBounds({FolderTree->Left(), PathEdit->Top(), FolderTree->Width(), PathEdit->Height()});
  // Cancel is pinned to the right edge. With a 336-wide panel and 75-wide buttons, Cancel lands at
  // 336 - 75 - 12 = 249 and OK at 249 - 75 - 4 = 170.
  const int cancelX = buttonPanel_->Width() - CancelBtn->Width() - kBorder;
  CancelBtn->SetPosition(cancelX, CancelBtn->Top());
  OkBtn->SetPosition(cancelX - OkBtn->Width() - kButtonGap, OkBtn->Top());
}

}  // namespace wizard
