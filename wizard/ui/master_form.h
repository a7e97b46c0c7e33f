// TMasterForm: the setup wizard's window. Twelve pages in a TWizardControl
// beside the side picture, the Back / Next / Cancel (Finish) buttons, and
// the wizard's keyboard and close rules. The logic is WizardModel's
// (wizard/wizard_model.h); this window shows its values, hands it the page
// container's events and the controls' changes, and focuses the field a
// refused check names.
//
// The window never closes itself except after Finish: Cancel, Esc, the
// system menu, the title-bar button and Alt+F4 all become OnCloseRequest,
// and whoever owns the run decides.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/messages.h"
#include "base/setup_state.h"
#include "base/ui/ui.h"
#include "base/winapi_win.h"
// (after windows.h)
#include <commctrl.h>

#include "components/ui/group_box.h"
#include "components/ui/tip_panels.h"
#include "wizard/ui/wizard_control.h"
#include "wizard/wizard_model.h"

namespace wizard {

class TMasterForm : public ui::Form {
 public:
  // The window is created hidden, owned by `owner` (the main window), with
  // its defaults, texts and program folder list in place and page 0 shown.
  // `run`, `env`, `messages`, `log` and `system` must outlive it.
  TMasterForm(base::TSetupRun& run, base::Env& env, base::MessageService& messages,
              base::RunLog& log, SystemInfo& system, HWND owner);
  ~TMasterForm() override;

  WizardModel& Model() { return model_; }
  TWizardControl& Pages() { return *WizardControl; }

  // The unattended run: page 2 without checks, then on with every check
  // (common path, user path, both icon boxes cleared), page 11 without
  // checks, and Finish. A page that refuses to be left ends the run there:
  // its message has been shown and the wizard stays on that page for a
  // person to go on from.
  void RunUnattended(const std::string& commonPath, const std::string& userPath);

  // The Finish button: the answers are filled and the window destroyed,
  // then OnFinished runs. Refused (its message shown) while programs run
  // from the common part.
  void Finish();

  // Cancel, Esc and every close request of the window: asks the owner.
  std::function<void()> OnCloseRequest;
  // Finish has filled the answers and destroyed the window.
  std::function<void()> OnFinished;
  // The browse buttons beside the path fields (and Ins in them): given the
  // field's text, true and a new *path when the user chose a folder. Unset:
  // the buttons do nothing.
  std::function<bool(std::string* path)> BrowseCommonPath;  // SelectCommonPath, page 3
  std::function<bool(std::string* path)> FindCommonPart;    // SelectCommonPathBtn, page 4
  std::function<bool(std::string* path)> BrowseUserPath;    // SelectUserPathBtn, page 5

  // The controls, under their design names.
  std::unique_ptr<ui::Panel> PicturePanel;
  std::unique_ptr<ui::Image> Picture;
  std::unique_ptr<TWizardControl> WizardControl;
  std::unique_ptr<ui::Bevel> Line;
  std::unique_ptr<ui::Button> PrevBtn, NextBtn, CancelBtn;

  std::unique_ptr<ui::Image> WelcomeImage;
  std::unique_ptr<ui::Label> WelcomeProgramNameLabel;
  std::unique_ptr<ui::Memo> BeforeInstallTextLabel;
  std::unique_ptr<ui::RadioButton> FullSetupRadioButton, OnlyCommonSetupRadioButton,
      OnlyUserSetupRadioButton;
  std::unique_ptr<components::TTevraGroupBox> InstallMethodGroupBox;
  std::unique_ptr<ui::Label> InstallMethodInfoLabel;
  std::unique_ptr<components::TTevraGroupBox> CommonPathGroupBox;
  std::unique_ptr<ui::Edit> CommonPathEdit;
  std::unique_ptr<ui::Button> SelectCommonPath;
  std::unique_ptr<components::TTevraTipPanel> CommonPathTevraTipPanel;
  std::unique_ptr<components::TTevraGroupBox> SelectCommonPathGroupBox;
  std::unique_ptr<ui::Edit> SelectCommonPathEdit;
  std::unique_ptr<ui::Button> SelectCommonPathBtn;
  std::unique_ptr<components::TTevraTipPanel> UserPathTevraTipPanel;
  std::unique_ptr<components::TTevraGroupBox> UserPathGroupBox;
  std::unique_ptr<ui::Edit> UserPathEdit;
  std::unique_ptr<ui::Button> SelectUserPathBtn;
  std::unique_ptr<ui::RadioButton> ZevInstallBasesRadioButton, ZevStoreOnCDRadioButton;
  std::unique_ptr<ui::CheckBox> CreateProgramFolderCheckBox, CreateDesktopShortCutCheckBox;
  std::unique_ptr<ui::Edit> ProgramFolderNameEdit;
  std::unique_ptr<ui::Button> SetDefaultProgramFolderBtn;
  std::unique_ptr<ui::ListBox> ProgramFolderListBox;
  std::unique_ptr<ui::Edit> UserNameEdit, OrganizationNameEdit;
  std::unique_ptr<ui::Label> ProgExistsLabel;
  std::unique_ptr<ui::CheckBox> OverwriteCheckBox;
  std::unique_ptr<ui::Memo> ResultMemo;

 protected:
  bool CloseQuery() override;
  bool KeyDown(WORD vk, unsigned shift) override;
  void Paint(HDC dc, const RECT& area) override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void BuildPages();
  void BuildWelcomePage(ui::Window* page);
  void BuildBeforeInstallPage(ui::Window* page);
  void BuildMethodPage(ui::Window* page);
  void BuildCommonPathPage(ui::Window* page);
  void BuildFindCommonPathPage(ui::Window* page);
  void BuildUserPathPage(ui::Window* page);
  void BuildBasesPage(ui::Window* page);
  void BuildIconsPage(ui::Window* page);
  void BuildProgramFolderPage(ui::Window* page);
  void BuildUserInfoPage(ui::Window* page);
  void BuildInstalledPage(ui::Window* page);
  void BuildSummaryPage(ui::Window* page);

  // A text of a page (bold for headings, grey for notes; "&" shown as it
  // is unless `accel`).
  ui::Label* AddText(ui::Window* page, const ui::Rect& r, const std::string& text, bool bold = false,
                  bool grey = false, bool accel = false);
  // The group box of a path page with its field and "Обзор" button.
  void PathBox(ui::Window* page, int y, const std::string& caption,
               std::unique_ptr<components::TTevraGroupBox>* box, std::unique_ptr<ui::Edit>* edit,
               std::unique_ptr<ui::Button>* button, const std::string& hint);
  std::unique_ptr<components::TTevraTipPanel> TipPanel(ui::Window* page, const ui::Rect& r,
                                                       const std::string& text);

  // Shows the model's values in the controls.
  void ShowValues();
  // After every page change: buttons, caption, focus.
  void UpdateButtons();
  void FocusField(WizardField field);
  void Browse(ui::Edit* edit, const std::function<bool(std::string*)>& browse);
  void DrawFolderItem(const DRAWITEMSTRUCT& item);
  void CancelOrFinish();
  bool OnLastPage() const;

  WizardModel model_;
  base::RunLog& log_;
  bool onScreenTimer_ = false;  // the first paint is done; the log line waits
  std::vector<std::unique_ptr<ui::Control>> owned_;  // labels and other static parts
  HIMAGELIST folderImages_ = nullptr;
  bool finishing_ = false;
};

}  // namespace wizard
