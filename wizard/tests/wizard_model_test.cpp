// The wizard's logic driven through a page flow without windows: which
// pages show for each method, the page rules, the exit checks with their
// messages and focus, the program folder page, the summary and the answers.
#include "wizard/wizard_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

#include "base/testing/fault_env.h"
#include "base/testing/testing.h"

namespace wizard {
namespace {

using base::DriveKind;
using testing_support::FaultEnv;
using testing_support::Op;
using testing_support::ScriptedMessages;
using testing_support::TempDir;
using Lines = std::vector<std::string>;

// Values that the fixture's system info and setup description return; the expectations below check
// them again.
const char kOwner[] = "Иванов Иван";
const char kOrganization[] = "ООО Ромашка";
const char kFamily[] = "Тарнел ВЭД";

// Builds a WizardModel over a redirected C: drive, scripted message boxes, a recording log and
// fixed system values, and drives it through a ModelPageFlow without windows.
class WizardModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    system_.programsFolder = "C:\\Programs";
    system_.registeredOwner = kOwner;
    system_.registeredOrganization = kOrganization;
    // Drive C: is the test's folder; N: a mapped network drive, E: a CD.
    env_.redirect["C:\\"] = dir_.Path();
    env_.driveKinds = {{"C:\\", DriveKind::kFixed},
                       {"N:\\", DriveKind::kRemote},
                       {"E:\\", DriveKind::kCdRom},
                       {"\\\\SRV\\SHARE\\", DriveKind::kRemote}};
    // 1 TiB free on C:, so space checks pass unless a case lowers it.
    env_.freeSpace["C:\\"] = uint64_t{1} << 40;
    base::TSetupDescription& d = run_.SetupDescription;
    d.Program = "Тарнел";
    d.Version = "7.1";
    d.DefaultFolder = "Tevra";
    d.ProgramFolder = "Tarnel";
    d.ProgramFamilyName = kFamily;
    d.ProgramID = "Zev32";
    d.CommandLine = "Bin\\tarnel.exe";
    // ProgramPath sits in C:\Dist, and the optional-page helpers put readme.txt and Bases there,
    // beside the installer.
    run_.ProgramPath = "C:\\Dist\\setup.exe";
    run_.PackagePath = "C:\\Dist\\_setup.dat";
    ASSERT_TRUE(env_.CreateDir("C:\\Dist"));
    ASSERT_TRUE(env_.CreateDir("C:\\Programs"));
  }

  // Each call replaces the model, so a test changes run_, system_ or env_ first and then calls
  // Make to see the change. The flow is started on page 0 only once the model is created and
  // attached.
  WizardModel& Make() {
    model_ = std::make_unique<WizardModel>(run_, env_, messages_, log_, system_);
    model_->OnFocusField = [this](WizardField f) { focus_.push_back(f); };
    model_->Create();
    model_->Attach(flow_);
    flow_.FirstPage();
    return *model_;
  }
  // Valid only after Make has made a model.
  WizardValues& V() { return model_->values; }

  // The optional pages' conditions.
  void WithBeforeInstallText() {
    // The file is named in the description and written beside the installer; Defaults reads its
    // content back as beforeInstallText.
    run_.SetupDescription.BeforeInstallTextFileName = "readme.txt";
    dir_.Write("Dist\\readme.txt", "Возможности программы");
  }
  void WithBases() { ASSERT_TRUE(env_.CreateDir("C:\\Dist\\Bases")); }
  // The journal lies at DefaultFolder\ProgramFolder\Journals\ProgramID under C:, inside the
  // default common path, so the existing-installation page appears.
  void WithExistingInstallation() { dir_.Write("Tevra\\Tarnel\\Journals\\Zev32\\j.jrn", ""); }
  // A profiles.ini under C:\Old marks a common part there; WalkToSummary types C:\Old on the find
  // page.
  void WithExistingCommonPart() { dir_.Write("Old\\profiles\\profiles.ini", "[Users]"); }

  // Moves on as a user who accepts every page: the method on page 2, the
  // common part found on page 4, the icon folder box on page 7, the
  // overwrite box on page 10. Returns the pages shown, page 0 first.
  std::vector<int> WalkToSummary(SetupMethod method, bool programFolderBox = true) {
    // At most 20 moves, so a wizard that loops between pages ends the walk instead of hanging.
    std::vector<int> shown{flow_.PageIndex()};
    for (int step = 0; step < 20 && flow_.PageIndex() != kSummaryPage; ++step) {
      const int page = flow_.PageIndex();
      if (page == kMethodPage) model_->SetMethod(method);
      if (page == kFindCommonPathPage) V().selectCommonPath = "C:\\Old";
      if (page == kIconsPage) V().createProgramFolder = programFolderBox;
      if (page == kInstalledPage) model_->SetOverwrite(true);
      flow_.NextPage();
      // Not moving means the exit check refused; the failure reports how many message boxes were
      // shown, to hint at why.
      if (flow_.PageIndex() == page) {
        ADD_FAILURE() << "stuck on page " << page << "; boxes: " << messages_.Texts().size();
        break;
      }
      shown.push_back(flow_.PageIndex());
    }
    return shown;
  }
  std::vector<int> WalkBack() {
    std::vector<int> shown;
    // Stops on the welcome page, where PreviousPage cannot move.
    while (flow_.PageIndex() != kWelcomePage) {
      const int page = flow_.PageIndex();
      flow_.PreviousPage();
      if (flow_.PageIndex() == page) {
        ADD_FAILURE() << "stuck on page " << page;
        break;
      }
      shown.push_back(flow_.PageIndex());
    }
    return shown;
  }

  TempDir dir_;
  FaultEnv env_{base::Env::Default()};
  ScriptedMessages messages_;
  testing_support::RecordingLog log_;
  FixedSystemInfo system_;
  base::TSetupRun run_;
  ModelPageFlow flow_;
  // Declared after the objects handed to its constructor, so it is destroyed before them.
  std::unique_ptr<WizardModel> model_;
  std::vector<WizardField> focus_;
};

// The optional flag sets all four conditions and also ticks the icon folder box. Page 8 appears
// only with that box ticked, page 6 never for user only, and page 10 never for user only. User
// only takes the find page 4 where the others take page 3.
TEST_F(WizardModelTest, PagesShownForEachMethod) {
  struct Case {
    SetupMethod method;
    bool optional;  // before-install text, bases, icon folder, existing installation
    std::vector<int> pages;
  } cases[] = {
      {SetupMethod::kFull, false, {0, 2, 3, 5, 7, 9, 11}},
      {SetupMethod::kFull, true, {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11}},
      {SetupMethod::kCommonOnly, false, {0, 2, 3, 11}},
      {SetupMethod::kCommonOnly, true, {0, 1, 2, 3, 6, 10, 11}},
      {SetupMethod::kUserOnly, false, {0, 2, 4, 5, 7, 9, 11}},
      {SetupMethod::kUserOnly, true, {0, 1, 2, 4, 5, 7, 8, 9, 11}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh drive C:, so folders left by one case cannot satisfy the next.
    TempDir root;
    env_.redirect["C:\\"] = root.Path();
    ASSERT_TRUE(env_.CreateDir("C:\\Dist"));
    run_.SetupDescription.BeforeInstallTextFileName.clear();
    // The common part under C:\Old is written in every case, so the user-only walk can leave its
    // find page.
    root.Write("Old\\profiles\\profiles.ini", "");
    if (c.optional) {
      run_.SetupDescription.BeforeInstallTextFileName = "readme.txt";
      root.Write("Dist\\readme.txt", "text");
      root.Write("Dist\\Bases\\2025_1.dbf", "");
      root.Write("Tevra\\Tarnel\\Journals\\Zev32\\j.jrn", "");
    }
    const std::string label = std::string(MethodCaption(c.method)) + (c.optional ? " +" : " -");
    Make();
    // Cleared after Make, so the log holds only the pages entered by the walk, page 0 excluded.
    log_.lines.clear();
    EXPECT_EQ(WalkToSummary(c.method, c.optional), c.pages) << label;
    EXPECT_TRUE(messages_.Texts().empty()) << label;
    // The log names each page entered, none skipped.
    std::vector<std::string> entered;
    for (size_t i = 1; i < c.pages.size(); ++i) entered.push_back(std::string("page ") + kPageCaptions[c.pages[i]]);
    EXPECT_EQ(log_.lines, entered) << label;

    // Back from the summary: never the existing-installation page, and the
    // folders the path pages made are gone again.
    std::vector<int> back(c.pages.rbegin() + 1, c.pages.rend());
    // The summary is where the back walk starts, and the existing-installation page is dropped
    // because it is shown on forward moves only.
    std::erase(back, int{kInstalledPage});
    EXPECT_EQ(WalkBack(), back) << label;
    EXPECT_FALSE(env_.DirectoryExists("C:\\Tevra\\Tarnel\\Users")) << label;
    EXPECT_FALSE(env_.DirectoryExists("C:\\Old\\Users")) << label;
    // With the optional conditions, the journal file was written under the top folder of the
    // default common path, so that folder existed before and stays. Otherwise the whole chain made
    // for the common path is removed.
    EXPECT_EQ(env_.DirectoryExists("C:\\Tevra"), c.optional) << label;
    // The model's records of the folders it made are empty once every path page has been left
    // backward.
    EXPECT_TRUE(model_->CommonCreatedFolders().empty() && model_->UserCreatedFolders().empty());
  }
}

// Walks through the pages, forward and back, changing the method on page 2
// on the way, with every optional page's condition met. After each move
// the page shown must be the one the method's page list gives, and the
// summary must be rebuilt from the current answers whenever it is
// entered.
class PageWalkTest : public WizardModelTest {
 protected:
  // The order matters: Walk indexes kNames with an Act, one letter per act.
  enum Act { kNext, kBack, kFull, kCommonOnly, kUserOnly, kTick };

  void SetUp() override {
    WizardModelTest::SetUp();
    WithBeforeInstallText();
    WithBases();
    WithExistingInstallation();
    WithExistingCommonPart();
    Make();
    // The find page accepts only a folder with a common part, so C:\Old is typed once for the
    // whole walk.
    V().selectCommonPath = "C:\\Old";
  }

  // The pages of a method, in order, every optional page shown but the
  // quarterly bases' when they are not beside the installer.
  std::vector<int> PagesOf(SetupMethod m) const {
    std::vector<int> pages;
    switch (m) {
      case SetupMethod::kFull: pages = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11}; break;
      case SetupMethod::kCommonOnly: pages = {0, 1, 2, 3, 6, 10, 11}; break;
      case SetupMethod::kUserOnly: pages = {0, 1, 2, 4, 5, 7, 8, 9, 11}; break;
    }
    // Without the Bases folder, the bases page drops out of every method's list.
    if (!bases_) std::erase(pages, kBasesPage);
    return pages;
  }

  // The quarterly bases beside the installer or not, an extended setup or
  // not; the model is made anew.
  void Setting(bool bases, bool extended) {
    bases_ = bases;
    if (bases) {
      env_.CreateDir("C:\\Dist\\Bases");
    } else {
      // RemoveDir works here because the Bases folder made by CreateDir holds nothing.
      env_.RemoveDir("C:\\Dist\\Bases");
    }
    run_.SetupDescription.ExtendedSetup = extended;
    // Remade after the change, so the model sees the new folder state and the ExtendedSetup flag.
    Make();
    V().selectCommonPath = "C:\\Old";
  }
  bool bases_ = true;

  // Does one act and checks where it led; false once a check failed.
  bool Do(Act act, const std::string& trace) {
    const int page = flow_.PageIndex();
    // The expected pages follow the method the model holds now, which a method act can change
    // mid-walk.
    const std::vector<int> pages = PagesOf(V().method);
    const auto at = std::find(pages.begin(), pages.end(), page);
    if (at == pages.end()) {
      ADD_FAILURE() << trace << ": page " << page << " is not one of the method's";
      return false;
    }
    int expected = page;
    switch (act) {
      case kNext:
        // On the existing-installation page with the box clear, Next is not even pressed, and the
        // expected page stays the current one.
        if (page == kInstalledPage && !V().overwrite) break;
        // On the last page of the list, the summary, the expected page stays the current one.
        if (at + 1 != pages.end()) expected = *(at + 1);
        flow_.NextPage();
        break;
      case kBack:
        // The existing-installation page is shown on forward moves only.
        for (auto it = at; it != pages.begin();) {
          if (*--it != kInstalledPage) {
            expected = *it;
            break;
          }
        }
        flow_.PreviousPage();
        break;
      case kFull:
      case kCommonOnly:
      case kUserOnly:
        // A method act on any other page is ignored; it is checked only through the acts after it.
        if (page == kMethodPage) {
          model_->SetMethod(act == kFull ? SetupMethod::kFull
                            : act == kCommonOnly ? SetupMethod::kCommonOnly
                                                 : SetupMethod::kUserOnly);
        }
        return true;
      case kTick:
        if (page == kInstalledPage) model_->SetOverwrite(true);
        return true;
    }
    const int now = flow_.PageIndex();
    EXPECT_EQ(now, expected) << trace;
    if (now != expected) return false;
    if (now != page) {
      // Each real move must end with a log line that names the page entered.
      EXPECT_EQ(log_.lines.back(), std::string("page ") + kPageCaptions[now]) << trace;
    }
    // Next is enabled everywhere except on the existing-installation page while its box is clear.
    EXPECT_EQ(V().nextEnabled, now != kInstalledPage || V().overwrite) << trace;
    if (run_.SetupDescription.ExtendedSetup) {
      EXPECT_FALSE(V().createDesktopShortCut || V().desktopShortCutVisible) << trace;
    }
    // Calling BuildSummary again from the same answers must give the same lines; a difference
    // means that entering the summary left lines from earlier answers.
    if (now == kSummaryPage && act == kNext) {
      const Lines shown = V().summary;
      model_->BuildSummary();
      EXPECT_EQ(shown, V().summary) << trace << ": the summary was not rebuilt";
    }
    // False once any check in the test has failed, so Walk stops at the first bad act and the
    // trace ends with it.
    return !::testing::Test::HasFailure();
  }

  // Runs a walk; the trace names the acts done so far.
  void Walk(const std::vector<Act>& acts) {
    // One letter per Act, in the enum's order.
    static const char kNames[] = "NBFCUT";
    std::string trace;
    for (Act act : acts) {
      trace += kNames[act];
      if (!Do(act, trace)) return;
    }
  }
};

// Counted through the full list with bases: nine Nexts reach page 10, and the tick and one Next
// reach 11. Seven Backs go to 9 (10 is skipped), 8, 7, 6, 5, 3 and 2. Common only then runs 3, 6,
// 10, the tick, and 11.
TEST_F(PageWalkTest, TheCommonOnlyMethodAfterAFullWalkReachesTheSummary) {
  // Full to the summary, back to the method page, common only, forward
  // through the existing installation to the summary.
  Walk({kNext, kNext, kNext, kNext, kNext, kNext, kNext, kNext, kNext, kTick, kNext,  //
        kBack, kBack, kBack, kBack, kBack, kBack, kBack,                               //
        kCommonOnly, kNext, kNext, kNext, kTick, kNext});
  EXPECT_EQ(flow_.PageIndex(), kSummaryPage);
  EXPECT_EQ(V().summary.at(1), "   Установка только общего раздела");
}

TEST_F(PageWalkTest, RandomWalksShowTheMethodsPages) {
  // Fixed seeds: a failure names its walk. Each walk runs with the
  // quarterly bases beside the installer and without, in a plain and an
  // extended setup.
  for (unsigned seed = 1; seed <= 150 && !HasFailure(); ++seed) {
    std::mt19937 random(seed);
    // Odd seeds put the bases beside the installer, and seed % 4 of 2 or 3 makes the setup
    // extended, so each run of four seeds covers all four settings.
    const bool bases = seed % 2 != 0, extended = seed % 4 >= 2;
    Setting(bases, extended);
    std::vector<Act> acts;
    for (int i = 0; i < 60; ++i) {
      // r below 5 gives Next, 5 and 6 give Back, and 7 to 9 give one of the acts from kFull on,
      // chosen by r % 4.
      const unsigned r = random() % 10;
      acts.push_back(r < 5 ? kNext : r < 7 ? kBack : static_cast<Act>(kFull + r % 4));
    }
    SCOPED_TRACE("seed " + std::to_string(seed) + (bases ? ", bases" : ", no bases") +
                 (extended ? ", extended" : ""));
    Walk(acts);
  }
}

// The default user path is the common path followed by Users\NewUser.
TEST_F(WizardModelTest, UserPathFollowsTheCommonPathUntilTyped) {
  Make();
  model_->SetMethod(SetupMethod::kFull);
  flow_.SetPageIndex(kCommonPathPage);
  flow_.NextPage();
  ASSERT_EQ(flow_.PageIndex(), kUserPathPage);
  EXPECT_EQ(V().userPath, "C:\\Tevra\\Tarnel\\Users\\NewUser");
  V().userPath = "C:\\Mine";
  flow_.NextPage();
  flow_.PreviousPage();
  EXPECT_EQ(V().userPath, "C:\\Mine") << "moving back keeps what was typed";
  flow_.PreviousPage();
  V().commonPath = "C:\\Other";
  // Leaving page 3 forward ends the common path with a backslash, so the user path is rebuilt as
  // C:\Other\Users\NewUser.
  flow_.NextPage();
  EXPECT_EQ(V().userPath, "C:\\Other\\Users\\NewUser") << "a forward entry replaces it";

  // The common-only method after page 5 was filled: no user path at all.
  flow_.PreviousPage();
  flow_.PreviousPage();
  ASSERT_EQ(flow_.PageIndex(), kMethodPage);
  EXPECT_EQ(V().userPath, "");
  WalkToSummary(SetupMethod::kCommonOnly);
  ASSERT_TRUE(model_->Finish());
  // With the common-only method, Finish writes no user path and does not install the user part.
  EXPECT_EQ(run_.SetupAnswers.UserPath, "");
  EXPECT_FALSE(run_.SetupAnswers.InstallUser);
}

// Each case puts one text in all three path fields and runs one page's exit check forward. A
// refusal must log the page caption with the message, show that message in an error box and move
// focus to the page's field. Worked free space: the package is 2000 bytes, shown as 2 Kb; 2000
// bytes free is refused and 2001 accepted, so the free space must exceed the package size.
TEST_F(WizardModelTest, ExitChecksOfThePathPages) {
  dir_.Write("Dist\\_setup.dat", std::string(2000, 'x'));  // no ZIP: its size is needed
  dir_.Write("Empty\\readme.txt", "");
  dir_.Write("net\\readme.txt", "");
  WithExistingCommonPart();
  struct Case {
    int page;
    std::string text;
    std::function<void(FaultEnv&)> setup;
    std::string message;  // empty: the page may be left
  } cases[] = {
      {kCommonPathPage, "C:\\Папка", nullptr,
       "Путь к общему разделу (C:\\Папка\\) содержит недопустимые символы."},
      {kCommonPathPage, "C:\\a+b", nullptr,
       "Путь к общему разделу (C:\\a+b\\) содержит недопустимые символы."},
      // A colon after the drive (a path pasted twice) names no folder.
      {kCommonPathPage, "C:\\Tevra:", nullptr,
       "Путь к общему разделу (C:\\Tevra:\\) содержит недопустимые символы."},
      {kCommonPathPage, "C:\\x\\D:\\y", nullptr,
       "Путь к общему разделу (C:\\x\\D:\\y\\) содержит недопустимые символы."},
      {kCommonPathPage, "C:\\New\\Common", [](FaultEnv& e) { e.Fail(Op::kCreateDir, "Common"); },
       "Ошибка создания пути к общему разделу (C:\\New\\Common\\). Убедитесь в наличии "
       "необходимых прав на запись и создание каталогов в выбранной папке."},
      {kCommonPathPage, "C:\\New\\Common", [](FaultEnv& e) { e.freeSpace["C:\\"] = 2000; },
       "На указанном диске (C:\\New\\Common\\) не хватает места для установки. Свободно 2 Kb, "
       "необходимо: 2 Kb."},
      {kCommonPathPage, "C:\\New\\Common", [](FaultEnv& e) { e.freeSpace["C:\\"] = 2001; }, ""},
      {kCommonPathPage, "c:\\new\\common\\", [](FaultEnv& e) { e.Fail(Op::kFreeSpace); },
       "На указанном диске (c:\\new\\common\\) не хватает места для установки. Свободно 0 b, "
       "необходимо: 0 b."},
      {kCommonPathPage, "N:\\Common",  // a network drive is fine for the common part
       [this](FaultEnv& e) {
         // N: is redirected to a folder of its own with 1 MiB free, above the 2000 bytes the
         // package needs.
         e.redirect["N:\\"] = dir_ / "net\\";
         e.freeSpace["N:\\"] = 1 << 20;
       },
       ""},
      {kFindCommonPathPage, "", nullptr, "Не указан путь к общему разделу."},
      {kFindCommonPathPage, "C:\\Nowhere", nullptr, "Не найден каталог с общим разделом."},
      {kFindCommonPathPage, "C:\\Empty", nullptr, "По указанному пути общий раздел не найден."},
      {kFindCommonPathPage, "C:\\Old\\", nullptr, ""},
      {kUserPathPage, "C:\\Пользователь", nullptr,
       "Путь к пользовательскому разделу (C:\\Пользователь) содержит недопустимые символы."},
      {kUserPathPage, "C:\\a:b", nullptr,
       "Путь к пользовательскому разделу (C:\\a:b) содержит недопустимые символы."},
      {kUserPathPage, "N:\\User", nullptr,
       "Ошибка выбора пути к пользовательскому разделу. Пользовательский раздел должен "
       "располагаться только на локальном диске."},
      {kUserPathPage, "\\\\srv\\share\\User", nullptr,
       "Ошибка выбора пути к пользовательскому разделу. Пользовательский раздел должен "
       "располагаться только на локальном диске."},
      {kUserPathPage, "e:\\User", nullptr,
       "Ошибка выбора пути к пользовательскому разделу. Пользовательский раздел должен "
       "располагаться только на локальном диске."},
      {kUserPathPage, "User\\Here", nullptr,
       "Ошибка выбора пути к пользовательскому разделу. Пользовательский раздел должен "
       "располагаться только на локальном диске."},
      {kUserPathPage, "C:\\U\\New", [](FaultEnv& e) { e.Fail(Op::kCreateDir, "\\New"); },
       "Ошибка создания пути к пользовательскому разделу (C:\\U\\New). Убедитесь в наличии "
       "необходимых прав на запись и создание каталогов в выбранной папке."},
      {kUserPathPage, "C:\\U\\New", [](FaultEnv& e) { e.freeSpace["C:\\"] = 2000; },
       "На указанном диске (C:\\U\\New) не хватает места для установки. Свободно 2 Kb, "
       "необходимо: 2 Kb."},
      {kUserPathPage, "C:\\U\\New", nullptr, ""},
  };
  // The field that each page's refusal must focus.
  const std::map<int, WizardField> fieldOf = {{kCommonPathPage, WizardField::kCommonPathEdit},
                                              {kFindCommonPathPage, WizardField::kSelectCommonPathEdit},
                                              {kUserPathPage, WizardField::kUserPathEdit}};
  for (const Case& c : cases) {
    // Faults and free space are reset before each case's own setup, so every case starts from the
    // fixture's state.
    env_.ClearFaults();
    env_.freeSpace["C:\\"] = uint64_t{1} << 40;
    if (c.setup) c.setup(env_);
    Make();
    // Reset after Make, so the boxes counted are those of this exit check only.
    messages_ = ScriptedMessages();
    focus_.clear();
    V().commonPath = V().selectCommonPath = V().userPath = c.text;
    log_.lines.clear();
    bool allow = true;
    // Called directly with forward true, as the flow would call it when the page is left by Next.
    model_->ChangingPage(c.page, true, allow);
    EXPECT_EQ(allow, c.message.empty()) << c.text;
    EXPECT_EQ(log_.lines, c.message.empty() ? Lines{}
                                            : Lines{std::string("refused ") + kPageCaptions[c.page] + ": " + c.message})
        << c.text;
    EXPECT_EQ(messages_.Texts(), c.message.empty() ? Lines{} : Lines{c.message}) << c.text;
    EXPECT_EQ(focus_, c.message.empty() ? std::vector<WizardField>{}
                                        : std::vector<WizardField>{fieldOf.at(c.page)})
        << c.text;
    if (!messages_.Boxes().empty()) {
      EXPECT_EQ(messages_.Boxes()[0].caption, "Ошибка");
    }
  }
  // Without a package nothing is needed: any free space will do.
  env_.ClearFaults();
  env_.RemoveFile("C:\\Dist\\_setup.dat");
  env_.freeSpace["C:\\"] = 1;
  Make();
  messages_ = ScriptedMessages();
  V().commonPath = "C:\\Tiny";
  bool allow = true;
  model_->ChangingPage(kCommonPathPage, true, allow);
  EXPECT_TRUE(allow) << (messages_.Texts().empty() ? "" : messages_.Texts()[0]);
}

// A user name of blanks only is refused with a message and focus on the name edit; a name with
// blanks around it passes.
TEST_F(WizardModelTest, UserNameAndOverwritePages) {
  WithExistingInstallation();
  Make();
  bool allow = true;
  V().userName = "   ";
  model_->ChangingPage(kUserInfoPage, true, allow);
  EXPECT_FALSE(allow);
  EXPECT_EQ(messages_.Texts(), Lines{"Не указаны фамилия и имя пользователя"});
  EXPECT_EQ(focus_, std::vector<WizardField>{WizardField::kUserNameEdit});

  // The existing installation: its text, the box cleared, Next disabled
  // until the box is ticked; no way forward without it, no message.
  flow_.SetPageIndex(kUserInfoPage);
  V().userName = " Петров ";
  flow_.NextPage();
  ASSERT_EQ(flow_.PageIndex(), kInstalledPage);
  // The text names the common path where the journal was found.
  EXPECT_EQ(V().progExistsText,
            "В каталоге C:\\Tevra\\Tarnel\\, куда Вы собираетесь установить общий раздел, "
            "обнаружена уже установленная ранее программа «Тарнел».");
  EXPECT_FALSE(V().overwrite);
  EXPECT_FALSE(V().nextEnabled);
  log_.lines.clear();
  flow_.NextPage();
  EXPECT_EQ(flow_.PageIndex(), kInstalledPage);
  // The refusal is logged with its reason but shows no box; the box count stays at the single
  // user-name box, checked at the end.
  EXPECT_EQ(log_.lines, Lines{"refused Программа уже установлена: OverwriteCheckBox is not ticked"});
  model_->SetOverwrite(true);
  EXPECT_TRUE(V().nextEnabled);
  model_->SetOverwrite(false);
  EXPECT_FALSE(V().nextEnabled);
  flow_.PreviousPage();
  EXPECT_TRUE(V().nextEnabled) << "leaving backward enables Next again";
  V().overwrite = true;
  // Setting overwrite straight in the values and entering the page again clears it.
  flow_.NextPage();
  EXPECT_FALSE(V().overwrite) << "every entry clears the box";
  EXPECT_EQ(messages_.Texts().size(), 1u);
}

// The Start-menu folder offers only the plain Reports folder. It is selected at index 0, yet the
// name edit keeps the family name.
TEST_F(WizardModelTest, ProgramFolderPage) {
  for (const char* name : {"Reports", "Hidden", "ReadOnly"}) {
    ASSERT_TRUE(env_.CreateDir(std::string("C:\\Programs\\") + name));
  }
  ASSERT_TRUE(env_.SetAttributes("C:\\Programs\\Hidden", base::kAttrDirectory | base::kAttrHidden));
  ASSERT_TRUE(
      env_.SetAttributes("C:\\Programs\\ReadOnly", base::kAttrDirectory | base::kAttrReadOnly));
  Make();
  EXPECT_EQ(model_->ProgramsFolder(), "C:\\Programs\\");
  EXPECT_EQ(V().programFolders, Lines{"Reports"});
  EXPECT_TRUE(V().programFolderListEnabled);
  EXPECT_EQ(V().programFolderIndex, 0);
  EXPECT_EQ(V().programFolderName, kFamily) << "the selection does not change the name";
  // The default button stays disabled while the name equals the family name, compared without
  // regard to letter case.
  EXPECT_FALSE(model_->DefaultProgramFolderEnabled());
  V().programFolderName = "тарнел вэд";
  EXPECT_FALSE(model_->DefaultProgramFolderEnabled()) << "letter case ignored";

  // Sets the name and runs the page's exit check forward; returns whether the page may be left.
  auto leave = [&](const std::string& name) {
    V().programFolderName = name;
    bool allow = true;
    model_->ChangingPage(kProgramFolderPage, true, allow);
    return allow;
  };
  const std::string question =
      "Имя папки для значков 'REPORTS' уже используется. Обновить ссылки в ярлыках ?";
  // A name matching a listed folder, in any letter case, asks a yes/no question; until the script
  // answers yes, the page stays and focus goes to the name edit.
  EXPECT_FALSE(leave("REPORTS"));
  EXPECT_EQ(messages_.Texts(), Lines{question});
  EXPECT_EQ(messages_.Boxes()[0].caption, "Вопрос");
  EXPECT_EQ(messages_.Boxes()[0].buttons, base::MsgButtons::kYesNo);
  EXPECT_EQ(focus_, std::vector<WizardField>{WizardField::kProgramFolderNameEdit});
  // From here the script answers yes, so the same name lets the page be left; that second question
  // makes two boxes.
  messages_.Answer(base::MsgResult::kYes);
  EXPECT_TRUE(leave("REPORTS"));
  EXPECT_TRUE(leave("hidden")) << "a hidden folder is not listed, so not asked about";
  EXPECT_TRUE(leave("  ")) << "blanks are a name";
  EXPECT_EQ(messages_.Texts().size(), 2u);
  // An empty name is an error, not a question.
  EXPECT_FALSE(leave(""));
  EXPECT_EQ(messages_.Texts().back(), "Не указано имя папки для значков");
  EXPECT_EQ(messages_.Boxes().back().caption, "Ошибка");

  // The name is now empty and so differs from the family name, which enables the default button.
  EXPECT_TRUE(model_->DefaultProgramFolderEnabled());
  model_->SetDefaultProgramFolder();
  EXPECT_EQ(V().programFolderName, kFamily);
  model_->PickProgramFolder(0);
  EXPECT_EQ(V().programFolderName, "Reports");
  model_->PickProgramFolder(-1);
  EXPECT_EQ(V().programFolderName, "Reports") << "a click that selects nothing changes nothing";
  ASSERT_TRUE(env_.SetAttributes("C:\\Programs\\ReadOnly", base::kAttrDirectory));

  // No folders: the list is disabled; no Start menu known: empty but enabled.
  system_.programsFolder = "C:\\Dist";
  // C:\Dist has no subfolders here, so the list is empty and disabled with no selection; an
  // unknown Start menu ("") leaves the list enabled.
  Make();
  EXPECT_TRUE(V().programFolders.empty());
  EXPECT_FALSE(V().programFolderListEnabled);
  EXPECT_EQ(V().programFolderIndex, -1);
  system_.programsFolder = "";
  Make();
  EXPECT_TRUE(V().programFolderListEnabled);
  // Plain again, so that the temporary folder can go.
  env_.SetAttributes("C:\\Programs\\Hidden", base::kAttrDirectory);
}

// The common path is C:\, DefaultFolder and ProgramFolder joined by backslashes, without doubling
// a trailing one. "A\" and "B" give C:\A\B, "A" and "" give C:\A\, and both empty give a fixed
// default folder on C:.
TEST_F(WizardModelTest, Defaults) {
  struct Case {
    const char* defaultFolder;
    const char* programFolder;
    const char* commonPath;
  } folders[] = {
      {"A", "B", "C:\\A\\B"},     {"A\\", "B", "C:\\A\\B"},  {"", "B", "C:\\B"},
      {"A", "", "C:\\A\\"},       {"", "", "C:\\tevra-soft"},
  };
  for (const Case& c : folders) {
    run_.SetupDescription.DefaultFolder = c.defaultFolder;
    run_.SetupDescription.ProgramFolder = c.programFolder;
    Make();
    EXPECT_EQ(V().commonPath, c.commonPath);
  }
  EXPECT_EQ(V().userName, kOwner);
  EXPECT_EQ(V().organizationName, kOrganization);
  EXPECT_EQ(V().programFolderName, kFamily);
  // The program name is shown in single quotes.
  EXPECT_EQ(V().welcomeProgramName, "'Тарнел'");
  EXPECT_EQ(V().method, SetupMethod::kFull);
  EXPECT_EQ(V().methodInfo, MethodHint(SetupMethod::kFull));
  model_->SetMethod(SetupMethod::kUserOnly);
  EXPECT_EQ(V().methodInfo, MethodHint(SetupMethod::kUserOnly));

  // Switches count only as whole parameters, in any letter case; the "=1" and "/-" forms do not
  // count, and other parameters are ignored.
  struct Switches {
    std::vector<std::string> params;
    bool programs, desktop;
  } switches[] = {
      {{}, true, true},
      {{"-disableprogramsshortcuts"}, false, true},
      {{"x", "-DISABLEDESKTOPSHORTCUTS"}, true, false},
      {{"-DisableProgramsShortCuts", "-DisableDesktopShortCuts"}, false, false},
      {{"-DisableProgramsShortCuts=1", "/-DisableDesktopShortCuts"}, true, true},
  };
  // The parameter count names the failing case.
  for (const Switches& s : switches) {
    run_.CommandLineParams = s.params;
    Make();
    EXPECT_EQ(V().createProgramFolder, s.programs) << s.params.size();
    EXPECT_EQ(V().createDesktopShortCut, s.desktop) << s.params.size();
  }

  // With no registered owner the user name is empty. Without a before-install file the text is
  // empty; with one, it is the file's content.
  system_.registeredOwner = system_.registeredOrganization = "";
  Make();
  EXPECT_EQ(V().userName, "");
  EXPECT_EQ(V().beforeInstallText, "");
  WithBeforeInstallText();
  Make();
  EXPECT_EQ(V().beforeInstallText, "Возможности программы");
}

// For each method, the walk fills the answers as a user would. The organization is two blanks for
// full and common only, shown as "[  ]" after the owner, and empty for user only, which shows no
// brackets.
TEST_F(WizardModelTest, SummaryAndAnswersForEachMethod) {
  WithBases();
  WithExistingCommonPart();
  struct Case {
    SetupMethod method;
    bool extended;
    Lines summary;
    base::TSetupAnswers answers;
  } cases[] = {
      {SetupMethod::kFull,
       false,
       {"Вариант установки:", "   Полная установка", "", "Путь к общему разделу:",
        "   C:\\Tevra\\Tarnel\\", "", "Квартальные базы данных:", "   Остаются на компакт-диске", "",
        "Путь к пользовательскому разделу:", "   C:\\Tevra\\Tarnel\\Users\\NewUser", "",
        "Наименование папки для значков:", "   Мои программы", "", "Фамилия и имя пользователя:",
        "   Иванов Иван [  ]", "", "Создание значков:",
        "   Создание значков для запуска в папке 'Программы': да",
        "   Создание ярлыков запуска на рабочем столе: да", ""},
       {true, "C:\\Tevra\\Tarnel\\", true, true, "C:\\Tevra\\Tarnel\\Users\\NewUser", true, true,
        kOwner, true}},
      {SetupMethod::kFull,
       true,
       {"Вариант установки:", "   Полная установка", "", "Путь к общему разделу:",
        "   C:\\Tevra\\Tarnel\\", "", "Квартальные базы данных:", "   Остаются на компакт-диске", "",
        "Путь к пользовательскому разделу:", "   C:\\Tevra\\Tarnel\\Users\\NewUser", "",
        "Наименование папки для значков:", "   Мои программы", "", "Фамилия и имя пользователя:",
        "   Иванов Иван [  ]", "", "Создание значков:",
        "   Создание значков для запуска в папке 'Программы': да",
        "   Создание ярлыков запуска на рабочем столе: нет", ""},
       {true, "C:\\Tevra\\Tarnel\\", true, true, "C:\\Tevra\\Tarnel\\Users\\NewUser", true, false,
        kOwner, true}},
      {SetupMethod::kCommonOnly,
       false,
       {"Вариант установки:", "   Установка только общего раздела", "", "Путь к общему разделу:",
        "   C:\\Tevra\\Tarnel\\", "", "Квартальные базы данных:",
        "   Устанавливаются на жесткий диск", ""},
       {true, "C:\\Tevra\\Tarnel\\", true, false, "", true, true, kOwner, false}},
      // An extended setup makes no desktop shortcut even when the icons
      // page is never shown.
      {SetupMethod::kCommonOnly,
       true,
       {"Вариант установки:", "   Установка только общего раздела", "", "Путь к общему разделу:",
        "   C:\\Tevra\\Tarnel\\", "", "Квартальные базы данных:",
        "   Устанавливаются на жесткий диск", ""},
       {true, "C:\\Tevra\\Tarnel\\", true, false, "", true, false, kOwner, false}},
      {SetupMethod::kUserOnly,
       false,
       {"Вариант установки:", "   Добавление пользовательского места", "",
        "Путь к пользовательскому разделу:", "   C:\\Old\\Users\\NewUser", "",
        "Фамилия и имя пользователя:", "   Иванов Иван", "", "Создание значков:",
        "   Создание значков для запуска в папке 'Программы': нет",
        "   Создание ярлыков запуска на рабочем столе: да", ""},
       {true, "C:\\Old\\", false, true, "C:\\Old\\Users\\NewUser", false, true, kOwner, true}},
  };
  for (const Case& c : cases) {
    run_.SetupDescription.ExtendedSetup = c.extended;
    run_.SetupDescription.ProgramFamilyName = kFamily;
    run_.SetupAnswers = {};
    system_.registeredOrganization = c.method == SetupMethod::kUserOnly ? "" : "  ";
    Make();
    V().programFolderName = "Мои программы";
    // installBases is true only for common only: its summary says the bases go to the disk and
    // StoreBasesOnCD is false. In the full setup they stay on the CD.
    V().installBases = c.method == SetupMethod::kCommonOnly;
    // The icon folder box is ticked except for user only, whose summary then says no and whose
    // CreateProgramFolder answer is false.
    const bool iconFolder = c.method != SetupMethod::kUserOnly;
    WalkToSummary(c.method, iconFolder);
    // An extended setup hides the desktop box, and the desktop answer is false.
    EXPECT_EQ(V().desktopShortCutVisible, !c.extended);
    EXPECT_EQ(V().summary, c.summary) << MethodCaption(c.method);
    ASSERT_TRUE(model_->Finish());
    // The answers are compared field by field with the expected struct.
    const base::TSetupAnswers& a = run_.SetupAnswers;
    const base::TSetupAnswers& e = c.answers;
    EXPECT_TRUE(a.Prepared);
    EXPECT_EQ(a.CommonPath, e.CommonPath);
    EXPECT_EQ(a.InstallCommon, e.InstallCommon);
    EXPECT_EQ(a.InstallUser, e.InstallUser);
    EXPECT_EQ(a.UserPath, e.UserPath);
    EXPECT_EQ(a.CreateProgramFolder, e.CreateProgramFolder);
    EXPECT_EQ(a.CreateDesktopShortCut, e.CreateDesktopShortCut);
    EXPECT_EQ(a.UserName, e.UserName);
    EXPECT_EQ(a.StoreBasesOnCD, e.StoreBasesOnCD);
    // The folder name typed on page 8 replaces the family name even when
    // the page was skipped (user-only here, its box cleared).
    EXPECT_EQ(run_.SetupDescription.ProgramFamilyName, "Мои программы");
  }
  // An empty folder name leaves the family name as it was.
  run_.SetupDescription.ProgramFamilyName = kFamily;
  Make();
  V().programFolderName = "";
  ASSERT_TRUE(model_->Finish());
  EXPECT_EQ(run_.SetupDescription.ProgramFamilyName, kFamily);
}

// In an extended setup, each entry into the icons page clears and hides the desktop shortcut box
// again, even after both were set by hand.
TEST_F(WizardModelTest, ExtendedSetupHidesTheDesktopBoxOnEveryEntry) {
  run_.SetupDescription.ExtendedSetup = true;
  Make();
  flow_.SetPageIndex(kUserPathPage);
  V().userPath = "C:\\User";
  flow_.NextPage();
  ASSERT_EQ(flow_.PageIndex(), kIconsPage);
  EXPECT_FALSE(V().createDesktopShortCut);
  EXPECT_FALSE(V().desktopShortCutVisible);
  V().createDesktopShortCut = true;
  V().desktopShortCutVisible = true;
  flow_.NextPage();
  flow_.PreviousPage();
  EXPECT_FALSE(V().createDesktopShortCut);
  EXPECT_FALSE(V().desktopShortCutVisible);
}

// Byte 0 of the file at the default common path is locked through a second handle, as a running
// program would lock it; Finish then refuses with a message and prepares no answers.
TEST_F(WizardModelTest, FinishIsRefusedWhileTheCommonPartIsInUse) {
  dir_.Write("Tevra\\Tarnel\\Profiles\\Profiles.dia", "x");
  Make();
  std::unique_ptr<base::SharedFile> running =
      env_.OpenShared("C:\\Tevra\\Tarnel\\Profiles\\Profiles.dia", false);
  ASSERT_TRUE(running && running->TryLock(0, 1));
  EXPECT_FALSE(model_->Finish());
  EXPECT_EQ(messages_.Texts(),
            Lines{"Нельзя выполнить установку общего раздела в C:\\Tevra\\Tarnel, т.к. его "
                  "используют запущенные программы «Тарнел ВЭД». Завершите их работу и повторите "
                  "попытку."});
  EXPECT_FALSE(run_.SetupAnswers.Prepared);
  model_->SetMethod(SetupMethod::kUserOnly);
  EXPECT_TRUE(model_->Finish()) << "the user part alone does not touch the common part";
  model_->SetMethod(SetupMethod::kFull);
  // Releasing the handle drops the lock, so the full method finishes and the answers are marked
  // prepared.
  running.reset();
  EXPECT_TRUE(model_->Finish());
  EXPECT_TRUE(run_.SetupAnswers.Prepared);
}

}  // namespace
}  // namespace wizard
