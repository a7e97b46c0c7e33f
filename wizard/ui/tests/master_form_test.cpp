// The wizard's window under Wine: its looks, the keys (Enter, Esc,
// Ctrl+Tab, Ins), the close rules, the page-10 gate, Finish, the program
// folder list and the unattended run, through real window messages.
#include "wizard/ui/master_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <random>

#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "base/testing/ui_testing_win.h"
#include "components/ui/draw.h"

namespace wizard {
namespace {

using testing_support::FaultEnv;
using testing_support::PumpMessages;
using testing_support::ScriptedMessages;
using testing_support::TempDir;

class MasterFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program folder page lists the folders under C:\Programs (made below), and
    // registeredOwner is the name that ends up in the answers' UserName.
    system_.programsFolder = "C:\\Programs";
    system_.registeredOwner = "Иванов Иван";
    env_.redirect["C:\\"] = dir_.Path();
    env_.driveKinds = {{"C:\\", base::DriveKind::kFixed}};
    // 1 << 40 bytes is 1 TiB, so free space never stops a page.
    env_.freeSpace["C:\\"] = uint64_t{1} << 40;
    base::TSetupDescription& d = run_.SetupDescription;
    d.Program = "Тарнел";
    d.Version = "7.1";
    // These give the default common path C:\Tevra\Tarnel and the user path
    // C:\Tevra\Tarnel\Users\NewUser seen below.
    d.DefaultFolder = "Tevra";
    d.ProgramFolder = "Tarnel";
    d.ProgramFamilyName = "Тарнел ВЭД";
    d.ProgramID = "Zev32";
    run_.ProgramPath = "C:\\Dist\\setup.exe";
    run_.PackagePath = "C:\\Dist\\_setup.dat";
    ASSERT_TRUE(env_.CreateDir("C:\\Dist"));
    ASSERT_TRUE(env_.CreateDir("C:\\Programs"));
  }
  // Drops the form before the Env, message service, log and run it was built on.
  void TearDown() override { form_.reset(); }

  // Any earlier form is destroyed by the assignment; both callbacks only count, and the pump after
  // ShowForm lets the first page paint and take the focus.
  TMasterForm& Make() {
    form_ = std::make_unique<TMasterForm>(run_, env_, messages_, log_, system_, nullptr);
    form_->OnCloseRequest = [this] { ++closeRequests_; };
    form_->OnFinished = [this] { ++finished_; };
    form_->ShowForm();
    PumpMessages(50);
    return *form_;
  }
  int Page() const { return form_->Pages().PageIndex(); }
  // The random walks' count: WIZARD_WALK_SEEDS in the environment, else 4
  // (one for each setting).
  static unsigned WalkSeeds() {
    // An empty variable counts as unset; text that is not a number parses to 0, and then no walk
    // runs.
    const char* n = std::getenv("WIZARD_WALK_SEEDS");
    return n && *n ? static_cast<unsigned>(std::strtoul(n, nullptr, 10)) : 4;
  }
  HWND Focus() const { return ::GetFocus(); }

  // A key press with modifiers held, delivered to the focused window (or
  // the wizard). The modifiers go into this thread's key state, so the
  // test does not depend on which window of the display is in front.
  void Key(WORD vk, unsigned shift = 0) {
    // One byte for each virtual-key code; a set high bit (0x80) marks the key as down.
    BYTE saved[256], held[256];
    ::GetKeyboardState(saved);
    std::copy(std::begin(saved), std::end(saved), std::begin(held));
    // Each modifier is set explicitly down or up, so a key left down in the saved state does not
    // add to the press.
    held[VK_CONTROL] = (shift & ui::kShiftCtrl) ? 0x80 : 0;
    held[VK_SHIFT] = (shift & ui::kShiftShift) ? 0x80 : 0;
    held[VK_MENU] = (shift & ui::kShiftAlt) ? 0x80 : 0;
    ::SetKeyboardState(held);
    // Posted to the focused window so the form's own key handling runs as for a real press; with
    // nothing focused it goes to the form.
    HWND target = ::GetFocus();
    testing_support::PostKey(target ? target : form_->Handle(), vk);
    // Pumped while the modifiers are still held, since the handlers read the key state when they
    // run; only then is the saved state put back.
    PumpMessages();
    ::SetKeyboardState(saved);
    // Pumps again, so whatever the handlers posted is handled before the caller checks.
    PumpMessages(20);
  }

  TempDir dir_;
  FaultEnv env_{base::Env::Default()};
  ScriptedMessages messages_;
  testing_support::RecordingLog log_;
  FixedSystemInfo system_;
  base::TSetupRun run_;
  std::unique_ptr<TMasterForm> form_;
  int closeRequests_ = 0;
  int finished_ = 0;
};

// Fixed 569 by 352 client area, the first page's caption, centred within a pixel, no minimize,
// maximize or sizing frame.
TEST_F(MasterFormTest, WindowLooks) {
  TMasterForm& f = Make();
  EXPECT_EQ(f.ClientWidth(), 569);
  EXPECT_EQ(f.ClientHeight(), 352);
  EXPECT_EQ(f.Text(), "Добро пожаловать");
  RECT wr;
  ::GetWindowRect(f.Handle(), &wr);
  EXPECT_NEAR((wr.left + wr.right) / 2, ::GetSystemMetrics(SM_CXSCREEN) / 2, 1);
  const LONG style = ::GetWindowLongW(f.Handle(), GWL_STYLE);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
  HMENU menu = ::GetSystemMenu(f.Handle(), FALSE);
  for (UINT cmd : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) {
    // GetMenuState returns -1 for an item the menu does not have, so size, minimize and maximize
    // are gone while Close stays.
    EXPECT_EQ(::GetMenuState(menu, cmd, MF_BYCOMMAND), static_cast<UINT>(-1)) << cmd;
  }
  EXPECT_NE(::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));

  struct Button {
    ui::Button* button;
    int x;
    const char* text;
    const char* hint;
  } buttons[] = {
      {f.PrevBtn.get(), 320, "<< Назад", "Вернуться к предыдущей странице [Ctrl+Shift+Tab]"},
      {f.NextBtn.get(), 400, "Дальше >>", "Перейти к следующей странице [Ctrl+Tab]"},
      {f.CancelBtn.get(), 480, "Отмена", "Прервать установку [Esc]"},
  };
  // Each button is 75 by 25 on the row at y 320, 80 px apart, and out of the tab order; the hints
  // name their keys.
  for (const Button& b : buttons) {
    EXPECT_EQ(b.button->Bounds(), (ui::Rect{b.x, 320, 75, 25})) << b.text;
    EXPECT_EQ(b.button->Text(), b.text);
    EXPECT_EQ(b.button->Hint(), b.hint);
    EXPECT_FALSE(b.button->TabStop()) << b.text;
  }
  EXPECT_FALSE(f.PrevBtn->Visible()) << "page 0 has no way back";
  EXPECT_EQ(f.WizardControl->Bounds(), (ui::Rect{168, 8, 393, 297}));
  EXPECT_EQ(f.PicturePanel->Bounds(), (ui::Rect{8, 8, 153, 300}));
  EXPECT_EQ(f.WelcomeProgramNameLabel->Text(), "'Тарнел'");

  // The page area in its tint, a grey-text line one pixel around it.
  testing_support::Picture p = testing_support::CaptureClient(f.Handle());
  // The point (558, 298) lies inside the page area at 168, 8 sized 393 by 297; x 167 and x 561 are
  // one pixel outside its left and right edges.
  EXPECT_EQ(p.At(168 + 390, 8 + 290), components::ColorToRGB(components::LightFaceColor()));
  EXPECT_EQ(p.At(167, 150), ::GetSysColor(COLOR_GRAYTEXT));
  EXPECT_EQ(p.At(168 + 393, 150), ::GetSysColor(COLOR_GRAYTEXT));

  // Once painted, the log says so, once.
  auto onScreen = [&] { return std::count(log_.lines.begin(), log_.lines.end(), "wizard on screen"); };
  // Waits up to 3000 ms for the line; a full repaint afterwards must not log it a second time.
  EXPECT_TRUE(testing_support::PumpUntil([&] { return onScreen() > 0; }, 3000));
  ::InvalidateRect(f.Handle(), nullptr, TRUE);
  testing_support::PumpMessages(100);
  EXPECT_EQ(onScreen(), 1);
}

TEST_F(MasterFormTest, EnterEscAndCtrlTab) {
  TMasterForm& f = Make();
  Key(VK_RETURN);  // page 0 has nothing to focus: Next
  ASSERT_EQ(Page(), kMethodPage) << "no before-install text: page 1 is passed over";
  EXPECT_EQ(f.Text(), "Вариант установки");
  EXPECT_EQ(Focus(), f.FullSetupRadioButton->Handle());
  // A method button shows its description below.
  testing_support::ClickButton(f.OnlyUserSetupRadioButton->Handle());
  EXPECT_EQ(f.InstallMethodInfoLabel->Text(), MethodHint(SetupMethod::kUserOnly));
  EXPECT_EQ(f.Model().values.method, SetupMethod::kUserOnly);
  testing_support::ClickButton(f.FullSetupRadioButton->Handle());
  EXPECT_EQ(f.InstallMethodInfoLabel->Text(), MethodHint(SetupMethod::kFull));
  f.FullSetupRadioButton->Focus();
  Key(VK_RETURN);  // the chosen method is the page's only stop
  ASSERT_EQ(Page(), kCommonPathPage);
  EXPECT_EQ(Focus(), f.CommonPathEdit->Handle());
  Key(VK_RETURN);
  EXPECT_EQ(Focus(), f.SelectCommonPath->Handle()) << "Enter moves on to the next control";
  EXPECT_EQ(Page(), kCommonPathPage);
  // Enter on the browse button, the page's last stop, turns the page.
  Key(VK_RETURN);
  ASSERT_EQ(Page(), kUserPathPage);
  EXPECT_EQ(f.UserPathEdit->Text(), "C:\\Tevra\\Tarnel\\Users\\NewUser");
  EXPECT_EQ(Focus(), f.UserPathEdit->Handle());

  // Ctrl+Tab moves like Next and Ctrl+Shift+Tab like Back, as the buttons' hints say.
  Key(VK_TAB, ui::kShiftCtrl);
  EXPECT_EQ(Page(), kIconsPage);
  EXPECT_EQ(Focus(), f.CreateProgramFolderCheckBox->Handle());
  Key(VK_TAB, ui::kShiftCtrl | ui::kShiftShift);
  EXPECT_EQ(Page(), kUserPathPage);

  // Esc acts as Cancel: it only calls OnCloseRequest, the window stays and no box is shown.
  Key(VK_ESCAPE);
  EXPECT_EQ(closeRequests_, 1);
  EXPECT_TRUE(::IsWindow(f.Handle()));
  EXPECT_TRUE(messages_.Texts().empty());
}

// WM_CLOSE, SC_CLOSE and the Cancel button each reach OnCloseRequest once, three calls in all.
TEST_F(MasterFormTest, EveryCloseRequestGoesToTheOwner) {
  TMasterForm& f = Make();
  ::PostMessageW(f.Handle(), WM_CLOSE, 0, 0);
  PumpMessages(20);
  ::PostMessageW(f.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);  // system menu, title-bar button, Alt+F4
  PumpMessages(20);
  testing_support::ClickButton(f.CancelBtn->Handle());
  PumpMessages(20);
  EXPECT_EQ(closeRequests_, 3);
  EXPECT_TRUE(::IsWindow(f.Handle())) << "only Finish closes the wizard";
  EXPECT_EQ(finished_, 0);
}

TEST_F(MasterFormTest, InsPressesTheButtonBesideTheField) {
  TMasterForm& f = Make();
  std::vector<std::string> asked;
  // Stub for the browse dialog: records the text it was handed and answers with a new path.
  f.BrowseCommonPath = [&](std::string* path) {
    asked.push_back(*path);
    *path = "C:\\Chosen";
    return true;
  };
  f.Pages().SetPageIndex(kCommonPathPage);
  f.CommonPathEdit->Focus();
  // Shift+Ins is left to the edit, so the stub is not called.
  Key(VK_INSERT, ui::kShiftShift);
  EXPECT_TRUE(asked.empty()) << "Shift+Ins is the edit's own";
  Key(VK_INSERT);
  // The stub receives the field's default, C:\Tevra\Tarnel.
  EXPECT_EQ(asked, std::vector<std::string>{"C:\\Tevra\\Tarnel"});
  EXPECT_EQ(f.CommonPathEdit->Text(), "C:\\Chosen");
  EXPECT_EQ(f.Model().values.commonPath, "C:\\Chosen");
  // A cancelled browse returns false and leaves both field and model as they were.
  f.BrowseCommonPath = [](std::string*) { return false; };  // cancelled
  Key(VK_INSERT);
  EXPECT_EQ(f.CommonPathEdit->Text(), "C:\\Chosen");

  f.Pages().SetPageIndex(kProgramFolderPage);
  f.ProgramFolderNameEdit->SetText("Другое");
  EXPECT_TRUE(f.SetDefaultProgramFolderBtn->Enabled());
  f.ProgramFolderNameEdit->Focus();
  // Ins in the name field restores the family name; the default button then turns off, since the
  // name already equals the default.
  Key(VK_INSERT);
  EXPECT_EQ(f.ProgramFolderNameEdit->Text(), "Тарнел ВЭД");
  EXPECT_FALSE(f.SetDefaultProgramFolderBtn->Enabled());
}

TEST_F(MasterFormTest, ExistingInstallationNeedsTheBoxTicked) {
  // A journal under Journals\Zev32 in the common folder makes the wizard see a program already
  // installed there.
  dir_.Write("Tevra\\Tarnel\\Journals\\Zev32\\j.jrn", "");
  TMasterForm& f = Make();
  f.Pages().SetPageIndex(kUserInfoPage);
  // Because of it, Next from the user info page leads to the installed page and not to the
  // summary.
  f.Pages().NextPage();
  ASSERT_EQ(Page(), kInstalledPage);
  EXPECT_FALSE(f.NextBtn->Enabled());
  EXPECT_FALSE(f.OverwriteCheckBox->Checked());
  EXPECT_EQ(f.ProgExistsLabel->Text(),
            "В каталоге C:\\Tevra\\Tarnel\\, куда Вы собираетесь установить общий раздел, "
            "обнаружена уже установленная ранее программа «Тарнел».");
  Key(VK_RETURN);
  Key(VK_TAB, ui::kShiftCtrl);
  testing_support::ClickButton(f.NextBtn->Handle());
  PumpMessages(20);
  EXPECT_EQ(Page(), kInstalledPage) << "Enter, Ctrl+Tab and Next all stay";
  testing_support::ClickButton(f.OverwriteCheckBox->Handle());
  PumpMessages(20);
  EXPECT_TRUE(f.NextBtn->Enabled());
  f.OverwriteCheckBox->Focus();
  // With the box ticked, Enter on it goes on to the summary.
  Key(VK_RETURN);
  EXPECT_EQ(Page(), kSummaryPage);
  EXPECT_TRUE(messages_.Texts().empty());
}

TEST_F(MasterFormTest, EveryMoveShowsItsPageAfterTheMethodChanged) {
  // The bases beside the installer; the existing installation in the
  // common folder found on the full method's pass too, or only after it.
  ASSERT_TRUE(env_.CreateDir("C:\\Dist\\Bases"));
  for (bool installedFirst : {true, false}) {
    SCOPED_TRACE(installedFirst ? "installed from the start" : "installed later");
    // Clears what the previous pass left; the journal is written again only on the first pass.
    env_.RemoveFile("C:\\Tevra\\Tarnel\\Journals\\Zev32\\j.jrn");
    env_.RemoveDir("C:\\Tevra\\Tarnel\\Journals\\Zev32");
    if (installedFirst) dir_.Write("Tevra\\Tarnel\\Journals\\Zev32\\j.jrn", "");
    TMasterForm& f = Make();
    // The page of the index is the one shown, over the whole container,
    // with its caption in the title; no other page is shown.
    auto expectShown = [&](int page, const char* step) {
      ASSERT_EQ(Page(), page) << step;
      EXPECT_EQ(f.Text(), kPageCaptions[page]) << step;
      for (int i = 0; i < kWizardPageCount; ++i) {
        EXPECT_EQ(f.Pages().Page(i)->Visible(), i == page) << step << ": page " << i;
      }
      const HWND shown = f.Pages().Page(page)->Handle();
      EXPECT_TRUE(::IsWindowVisible(shown)) << step;
      RECT r{};
      ::GetClientRect(shown, &r);
      EXPECT_EQ(r.right, 393) << step;
      EXPECT_EQ(r.bottom, 297) << step;
    };
    auto press = [&](ui::Window* button) {
      testing_support::ClickButton(button->Handle());
      PumpMessages(20);
    };
    for (int page : {2, 3, 5, 6, 7, 8, 9}) {
      press(f.NextBtn.get());
      expectShown(page, "full, forward");
    }
    if (installedFirst) {
      press(f.NextBtn.get());
      expectShown(kInstalledPage, "full, forward");
      // Ticking the box turns Next on again.
      press(f.OverwriteCheckBox.get());
    }
    press(f.NextBtn.get());
    expectShown(kSummaryPage, "full, summary");
    for (int page : {9, 8, 7, 6, 5, 3, 2}) {
      press(f.PrevBtn.get());
      expectShown(page, "full, back");
    }
    // Written after the full pass, so the common-only pass meets the installed page in both loops.
    dir_.Write("Tevra\\Tarnel\\Journals\\Zev32\\j.jrn", "");
    press(f.OnlyCommonSetupRadioButton.get());
    // The common-only method shows pages 3, 6 and 10 before the summary.
    for (int page : {3, 6, 10}) {
      press(f.NextBtn.get());
      expectShown(page, "common only, forward");
    }
    press(f.OverwriteCheckBox.get());
    press(f.NextBtn.get());
    expectShown(kSummaryPage, "common only, summary");
    EXPECT_TRUE(::IsWindowVisible(f.ResultMemo->Handle()));
    EXPECT_EQ(f.ResultMemo->Lines().at(1), "   Установка только общего раздела");
    EXPECT_EQ(f.CancelBtn->Text(), "Готово");
    EXPECT_TRUE(messages_.Texts().empty());
  }
}

TEST_F(MasterFormTest, RandomWalksShowThePageAndTheSummary) {
  // Walks by mouse and by key (Next, Enter, Ctrl+Tab, Back, Ctrl+Shift+Tab,
  // the method and bases buttons, the overwrite box by click and by Space)
  // with the quarterly bases beside the installer or not, in a plain and
  // an extended setup. After every act the page of the index is the one
  // shown, with its caption, its buttons and, on the summary, the rebuilt
  // summary drawn in the memo. Fixed seeds: a failure names its walk.
  dir_.Write("Old\\profiles\\profiles.ini", "[Users]");
  // With the journal present, the installed page and its box can be reached on the walks.
  dir_.Write("Tevra\\Tarnel\\Journals\\Zev32\\j.jrn", "");
  const unsigned seeds = WalkSeeds();
  // Stops at the first failure, so the last trace printed names the failing walk.
  for (unsigned seed = 1; seed <= seeds && !HasFailure(); ++seed) {
    // Seeds 1 to 4 cover every setting: 1 bases, 2 extended, 3 both, 4 neither.
    const bool bases = seed % 2 != 0, extended = seed % 4 >= 2;
    if (bases) {
      env_.CreateDir("C:\\Dist\\Bases");
    } else {
      env_.RemoveDir("C:\\Dist\\Bases");
    }
    run_.SetupDescription.ExtendedSetup = extended;
    TMasterForm& f = Make();
    f.SelectCommonPathEdit->SetText("C:\\Old");
    // Seeded per walk, so a seed replays the same acts.
    std::mt19937 random(seed);
    std::string trace = "seed " + std::to_string(seed) + (bases ? ", bases" : ", no bases") +
                        (extended ? ", extended" : "") + ": ";
    for (int step = 0; step < 40 && !HasFailure(); ++step) {
      const int page = Page();
      const unsigned r = random() % 9;
      // One letter per act, indexed by r, makes the trace.
      trace += "NECBbMTSR"[r];
      switch (r) {
        case 0: testing_support::ClickButton(f.NextBtn->Handle()); break;
        case 1:
          // Enter on the summary would finish and destroy the window, ending the walk, so it is
          // skipped there.
          if (page != kSummaryPage) Key(VK_RETURN);
          break;
        case 2: Key(VK_TAB, ui::kShiftCtrl); break;
        case 3: testing_support::ClickButton(f.PrevBtn->Handle()); break;
        case 4: Key(VK_TAB, ui::kShiftCtrl | ui::kShiftShift); break;
        case 5:
          if (page == kMethodPage) {
            ui::Window* buttons[] = {f.FullSetupRadioButton.get(), f.OnlyCommonSetupRadioButton.get(),
                                     f.OnlyUserSetupRadioButton.get()};
            // The extra draws here and in case 8 shape the rest of the sequence too, which stays
            // fixed for the seed.
            testing_support::ClickButton(buttons[random() % 3]->Handle());
          }
          break;
        case 6:
          if (page == kInstalledPage) testing_support::ClickButton(f.OverwriteCheckBox->Handle());
          break;
        case 7:
          if (page == kInstalledPage) {
            f.OverwriteCheckBox->Focus();
            Key(VK_SPACE);
          }
          break;
        case 8:
          if (page == kBasesPage) {
            testing_support::ClickButton(
                (random() % 2 ? f.ZevInstallBasesRadioButton : f.ZevStoreOnCDRadioButton)->Handle());
          }
          break;
      }
      PumpMessages(20);
      const int now = Page();
      ASSERT_GE(now, 0) << trace;
      ASSERT_LT(now, kWizardPageCount) << trace;
      EXPECT_EQ(f.Text(), kPageCaptions[now]) << trace;
      for (int i = 0; i < kWizardPageCount; ++i) {
        EXPECT_EQ(f.Pages().Page(i)->Visible(), i == now) << trace << ": page " << i;
      }
      EXPECT_TRUE(::IsWindowVisible(f.Pages().Page(now)->Handle())) << trace;
      RECT rc{};
      ::GetClientRect(f.Pages().Page(now)->Handle(), &rc);
      EXPECT_EQ(rc.right, 393) << trace;
      EXPECT_EQ(rc.bottom, 297) << trace;
      // Back is hidden only on page 0, Next only on the summary, where Cancel reads "Готово".
      EXPECT_EQ(f.PrevBtn->Visible(), now > 0) << trace;
      EXPECT_EQ(f.NextBtn->Visible(), now < kSummaryPage) << trace;
      EXPECT_EQ(f.CancelBtn->Text(), now == kSummaryPage ? "Готово" : "Отмена") << trace;
      // The bases page may appear only when the bases are present and the common part is
      // installed.
      if (now == kBasesPage) {
        EXPECT_TRUE(bases && f.Model().InstallCommon()) << trace;
      }
      // On arriving at the summary a fresh rebuild must change nothing, so the memo showed the
      // current summary; its text is the lines joined by CRLF, with no trailing one.
      if (now == kSummaryPage && now != page) {
        WizardModel& m = f.Model();
        const std::vector<std::string> shown = m.values.summary;
        m.BuildSummary();
        EXPECT_EQ(shown, m.values.summary) << trace << ": the summary was not rebuilt";
        std::string text;
        for (size_t i = 0; i < shown.size(); ++i) text += (i ? "\r\n" : "") + shown[i];
        EXPECT_EQ(f.ResultMemo->Text(), text) << trace;
        EXPECT_EQ(shown.at(1), std::string("   ") + MethodCaption(m.values.method)) << trace;
        // The memo is drawn: its empty lower right is the window colour,
        // not the page area's tint.
        testing_support::Picture p = testing_support::CaptureClient(f.Handle());
        // The point is the page area's origin 168, 8 plus 12, 102 and then 300, 150 into the memo,
        // inside its empty area.
        EXPECT_EQ(p.At(168 + 12 + 300, 8 + 102 + 150), ::GetSysColor(COLOR_WINDOW)) << trace;
      }
    }
    EXPECT_TRUE(messages_.Texts().empty()) << trace;
    // Destroys this walk's window before the next seed's Make.
    form_.reset();
  }
}

TEST_F(MasterFormTest, FinishFillsTheAnswersAndDestroysTheWindow) {
  TMasterForm& f = Make();
  f.Pages().SetPageIndex(kUserInfoPage);
  // Focus on Next first, as a mouse click would leave it, so the move of focus to the memo is
  // checked from a button.
  f.NextBtn->Focus();  // clicked with the mouse
  testing_support::ClickButton(f.NextBtn->Handle());
  PumpMessages(20);
  ASSERT_EQ(Page(), kSummaryPage);
  EXPECT_EQ(f.Text(), "Перед копированием");
  EXPECT_EQ(Focus(), f.ResultMemo->Handle());
  // EM_GETSEL packs start and end into one value; 0 means both are at the first character.
  EXPECT_EQ(f.ResultMemo->Send(EM_GETSEL), 0) << "the caret at the start, nothing selected";
  EXPECT_EQ(f.ResultMemo->Send(EM_GETFIRSTVISIBLELINE), 0);
  EXPECT_FALSE(f.NextBtn->Visible());
  EXPECT_EQ(f.CancelBtn->Text(), "Готово");
  EXPECT_EQ(f.CancelBtn->Hint(), "Начать копирование файлов [Enter]");
  std::string summary;
  for (const std::string& line : f.Model().values.summary) summary += line + "\r\n";
  EXPECT_EQ(f.ResultMemo->Text() + "\r\n", summary);
  EXPECT_EQ(f.ResultMemo->Lines()[0], "Вариант установки:");

  // Esc on the last page calls neither callback.
  Key(VK_ESCAPE);
  EXPECT_EQ(closeRequests_, 0) << "Esc does nothing on the last page";
  EXPECT_EQ(finished_, 0);
  const HWND window = f.Handle();
  // Enter is Finish: it fills SetupAnswers, calls OnFinished once and destroys the window, whose
  // handle was saved beforehand.
  Key(VK_RETURN);
  EXPECT_EQ(finished_, 1);
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_TRUE(run_.SetupAnswers.Prepared);
  // The common path gains a trailing backslash.
  EXPECT_EQ(run_.SetupAnswers.CommonPath, "C:\\Tevra\\Tarnel\\");
  EXPECT_EQ(run_.SetupAnswers.UserName, "Иванов Иван");
}

TEST_F(MasterFormTest, ProgramFolderListIsOwnerDrawn) {
  ASSERT_TRUE(env_.CreateDir("C:\\Programs\\Reports"));
  ASSERT_TRUE(env_.CreateDir(
      "C:\\Programs\\A very long folder name that does not fit into the list at all, not at all"));
  TMasterForm& f = Make();
  f.Pages().SetPageIndex(kProgramFolderPage);
  PumpMessages(50);
  ui::ListBox& list = *f.ProgramFolderListBox;
  ASSERT_EQ(list.Count(), 2);
  // Items are 18 px high, the height of the 24 by 18 picture cell checked below.
  EXPECT_EQ(list.Send(LB_GETITEMHEIGHT, 0), 18);
  EXPECT_FALSE(list.TabStop());
  EXPECT_EQ(f.ProgramFolderNameEdit->Text(), "Тарнел ВЭД") << "the selection leaves the name";

  // A click on the second item takes its name.
  RECT item;
  list.Send(LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  // MAKELPARAM packs client x and y: 30 px into the second item, at its vertical middle.
  const LPARAM at = MAKELPARAM(item.left + 30, (item.top + item.bottom) / 2);
  ::PostMessageW(list.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageW(list.Handle(), WM_LBUTTONUP, 0, at);
  PumpMessages(50);
  EXPECT_EQ(f.ProgramFolderNameEdit->Text(), list.Item(1));

  // The folder picture without its key colour; the name after it.
  testing_support::Picture p = testing_support::CaptureClient(list.Handle());
  const RECT first{0, 0, 24, 18};
  // No magenta, the picture's key colour, may show in the first item's picture cell.
  EXPECT_EQ(p.Count(first, RGB(255, 0, 255)), 0) << "the picture's background is transparent";
  EXPECT_GT(p.Count(first, RGB(255, 220, 110)), 10) << "the folder is drawn";
  int ink = 0;
  for (int x = 24; x < 120; ++x) {
    // Counts pixels in columns 24 to 119 that differ from the background sampled at (2, 1).
    for (int y = 0; y < 18; ++y) ink += p.At(x, y) != p.At(2, 1);
  }
  EXPECT_GT(ink, 20) << "the name is drawn from x 24";
}

TEST_F(MasterFormTest, UnattendedRun) {
  TMasterForm& f = Make();
  // Runs without a person: it finishes with no box, prepares answers for both parts with no
  // program folder or desktop shortcut, and creates both folders; the common path gains a
  // backslash, the user path does not.
  f.RunUnattended("C:\\A", "C:\\B");
  EXPECT_EQ(finished_, 1);
  EXPECT_TRUE(messages_.Texts().empty());
  const base::TSetupAnswers& a = run_.SetupAnswers;
  EXPECT_TRUE(a.Prepared);
  EXPECT_EQ(a.CommonPath, "C:\\A\\");
  EXPECT_EQ(a.UserPath, "C:\\B");
  EXPECT_TRUE(a.InstallCommon && a.InstallUser);
  EXPECT_FALSE(a.CreateProgramFolder || a.CreateDesktopShortCut);
  EXPECT_EQ(a.UserName, "Иванов Иван");
  EXPECT_TRUE(env_.DirectoryExists("C:\\A") && env_.DirectoryExists("C:\\B"));

  // A path that is refused: its message, and the wizard stays on the page
  // for a person to go on from.
  run_.SetupAnswers = {};
  TMasterForm& g = Make();
  // A path with characters outside the rule gives its one message; finished_ stays 1 from the
  // first run, and the wizard waits on the common path page with the focus in its field.
  g.RunUnattended("C:\\Папка", "C:\\B");
  EXPECT_EQ(messages_.Texts(),
            std::vector<std::string>{"Путь к общему разделу (C:\\Папка\\) содержит недопустимые символы."});
  EXPECT_EQ(Page(), kCommonPathPage);
  EXPECT_EQ(finished_, 1);
  EXPECT_FALSE(run_.SetupAnswers.Prepared);
  EXPECT_TRUE(::IsWindow(g.Handle()));
  EXPECT_EQ(Focus(), g.CommonPathEdit->Handle());
}

}  // namespace
}  // namespace wizard
