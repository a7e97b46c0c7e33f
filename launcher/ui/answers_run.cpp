// The wizard driven by an answer file: each page gets its answer when it is
// the page shown (entering a page may reset a field, as page 5 does the
// user folder), then the move on goes through the page's own checks.
#include "launcher/ui/wizard_step.h"

#include "base/run_log.h"

namespace launcher {
namespace {

wizard::SetupMethod MethodOf(AnswerMethod m) {
  switch (m) {
    case AnswerMethod::kCommonOnly: return wizard::SetupMethod::kCommonOnly;
    case AnswerMethod::kUserOnly: return wizard::SetupMethod::kUserOnly;
    case AnswerMethod::kFull: break;
  }
  return wizard::SetupMethod::kFull;
}

// Puts the answers of `page` into the model.
void Answer(wizard::WizardModel& model, int page, const SetupAnswerFile& a) {
  wizard::WizardValues& v = model.values;
  switch (page) {
    case wizard::kMethodPage:
      model.SetMethod(MethodOf(a.method));
      return;
    case wizard::kCommonPathPage: v.commonPath = a.commonPath; break;
    case wizard::kFindCommonPathPage: v.selectCommonPath = a.commonPath; break;
    case wizard::kUserPathPage: v.userPath = a.userPath; break;
    case wizard::kBasesPage:
      if (a.basesOnDisk) v.installBases = *a.basesOnDisk;
      break;
    case wizard::kIconsPage:
      if (a.programsShortcuts) v.createProgramFolder = *a.programsShortcuts;
      // A desktop box the page hides stays as the page set it.
      if (a.desktopShortcut && v.desktopShortCutVisible) {
        v.createDesktopShortCut = *a.desktopShortcut;
      }
      break;
    case wizard::kProgramFolderPage:
      if (a.programFolder) v.programFolderName = *a.programFolder;
      break;
    case wizard::kUserInfoPage:
      if (a.userName) v.userName = *a.userName;
      if (a.organization) v.organizationName = *a.organization;
      break;
    case wizard::kInstalledPage:
      model.SetOverwrite(a.overwrite);
      return;
    default:
      return;
  }
  if (model.OnChanged) model.OnChanged();
}

}  // namespace

void WizardRun::RunAnswers(base::TSetupRun& run, const SetupAnswerFile& answers) {
  (void)run;
  if (!form_ || !form_->Handle()) return;
  wizard::TMasterForm& form = *form_;
  wizard::TWizardControl& pages = form.Pages();
  pages.SetPageIndex(wizard::kMethodPage);
  while (pages.PageIndex() != wizard::kSummaryPage) {
    const int page = pages.PageIndex();
    Answer(form.Model(), page, answers);
    pages.NextPage();
    if (pages.PageIndex() == page) {
      // Refused: the page's message has been shown (and logged).
      platform_.log.Line(std::string("answers stopped at ") + wizard::kPageCaptions[page]);
      return;
    }
  }
  form.Finish();
}

}  // namespace launcher
