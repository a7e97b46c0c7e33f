// The setup wizard's logic without its window: which pages are shown, what
// entering a page does, the exit checks with their messages and the field
// that gets the focus, the defaults, the program folder list, the summary
// and the answers handed to the copy run. The wizard window (TMasterForm,
// wizard/ui/master_form.h) is its view: it keeps `values` and its controls
// equal and forwards the page container's events here. Tests drive the
// model through a page flow of their own. Platform-free.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/messages.h"
#include "base/run_log.h"
#include "base/setup_state.h"
#include "wizard/page_flow.h"
#include "wizard/path_rules.h"
#include "wizard/system_info.h"

namespace wizard {

// The twelve pages, in order.
enum WizardPage : int {
  kWelcomePage,
  kBeforeInstallPage,
  kMethodPage,
  kCommonPathPage,
  kFindCommonPathPage,
  kUserPathPage,
  kBasesPage,
  kIconsPage,
  kProgramFolderPage,
  kUserInfoPage,
  kInstalledPage,
  kSummaryPage,
  kWizardPageCount
};

// The pages' captions (the window's caption while the page is shown).
extern const char* const kPageCaptions[kWizardPageCount];

enum class SetupMethod { kFull, kCommonOnly, kUserOnly };
// The method buttons' captions and the descriptions shown for them.
const char* MethodCaption(SetupMethod m);
const char* MethodHint(SetupMethod m);

// The fields a refused exit check puts the focus into.
enum class WizardField {
  kCommonPathEdit,
  kSelectCommonPathEdit,
  kUserPathEdit,
  kProgramFolderNameEdit,
  kUserNameEdit,
};

// The state of the wizard's controls, as plain data.
struct WizardValues {
  SetupMethod method = SetupMethod::kFull;
  std::string methodInfo;         // InstallMethodInfoLabel
  std::string welcomeProgramName; // WelcomeProgramNameLabel
  std::string beforeInstallText;  // BeforeInstallTextLabel; empty skips its page
  std::string commonPath;         // CommonPathEdit
  std::string selectCommonPath;   // SelectCommonPathEdit
  std::string userPath;           // UserPathEdit
  bool installBases = false;      // ZevInstallBasesRadioButton (else ZevStoreOnCDRadioButton)
  bool createProgramFolder = true;    // CreateProgramFolderCheckBox
  bool createDesktopShortCut = true;  // CreateDesktopShortCutCheckBox
  bool desktopShortCutVisible = true;
  std::string programFolderName;            // ProgramFolderNameEdit
  std::vector<std::string> programFolders;  // ProgramFolderListBox's items
  bool programFolderListEnabled = true;
  int programFolderIndex = -1;              // its selection
  std::string userName;          // UserNameEdit
  std::string organizationName;  // OrganizationNameEdit
  std::string progExistsText;    // ProgExistsLabel
  bool overwrite = false;        // OverwriteCheckBox
  bool nextEnabled = true;       // NextBtn
  std::vector<std::string> summary;  // ResultMemo's lines
};

class WizardModel {
 public:
  // `run`: the description read (ProgramFamilyName is replaced at Finish),
  // the installer's path and parameters, the package, and the answers
  // filled at Finish. `log` gets a line for every page shown ("page
  // <caption>") and every move refused ("refused <caption>: <why>"). All
  // references must outlive the model.
  WizardModel(base::TSetupRun& run, base::Env& env, base::MessageService& messages,
              base::RunLog& log, SystemInfo& system);

  WizardValues values;

  // The creation steps, in this order: InitDefaults, InitPageTexts,
  // FillProgramFolderList.
  void Create();
  void InitDefaults();
  void InitPageTexts();
  void FillProgramFolderList();

  // Routes a page flow's OnChangingPage, OnEnterPage and OnPageChanged
  // here.
  void Attach(WizardPageFlow& flow);
  // The exit checks (forward) and the clean-up of created folders
  // (backward) of the page being left.
  void ChangingPage(int page, bool forward, bool& allow);
  // Whether a page is shown, and its set-up on entry.
  void EnterPage(int page, bool forward, bool& allow);
  // A page is shown (by a move or a jump): logged.
  void PageChanged(int page);

  // Control events.
  void SetMethod(SetupMethod method);          // a method button clicked
  void SetOverwrite(bool on);                  // OverwriteCheckBox clicked
  void PickProgramFolder(int index);           // a click on the folder list
  void SetDefaultProgramFolder();              // SetDefaultProgramFolderBtn
  bool DefaultProgramFolderEnabled() const;    // its state

  // The Finish button: refused (with its message) while programs run from
  // the common part; otherwise the answers are filled. True when the
  // wizard may close.
  bool Finish();
  void FillSetupAnswers();
  void BuildSummary();

  bool InstallCommon() const { return values.method != SetupMethod::kUserOnly; }
  bool InstallUser() const { return values.method != SetupMethod::kCommonOnly; }
  // The common folder in force, ending in "\" (when not empty): page 4's
  // for the user-only method, else page 3's.
  std::string EffectiveCommonPath() const;
  // The Start-menu "Programs" folder, "\"-terminated or empty.
  const std::string& ProgramsFolder() const { return programsFolder_; }
  const FolderRecord& CommonCreatedFolders() const { return commonCreated_; }
  const FolderRecord& UserCreatedFolders() const { return userCreated_; }

  // The field a refused check wants focused (after its message).
  std::function<void(WizardField)> OnFocusField;
  // The model changed `values` (the view refreshes its controls).
  std::function<void()> OnChanged;

 private:
  bool Refuse(const std::string& message, WizardField field);
  bool CheckProgramFolderName();
  void Changed();

  base::TSetupRun& run_;
  base::Env& env_;
  base::MessageService& messages_;
  base::RunLog& log_;
  SystemInfo& system_;
  std::string refusal_;  // why the page being left refused, for the log
  std::string programsFolder_;
  std::string registeredOwner_;
  std::string registeredOrganization_;
  FolderRecord commonCreated_;
  FolderRecord userCreated_;
};

// A page flow of the wizard's twelve pages without windows, for tests and
// tools that drive the model.
class ModelPageFlow : public WizardPageFlow {
 public:
  int PageCount() const override { return kWizardPageCount; }

 protected:
  void ShowPage(int, int) override {}
};

}  // namespace wizard
