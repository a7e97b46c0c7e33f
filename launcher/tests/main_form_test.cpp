// The main window under Wine: start-up failures and their boxes, the
// working folder, "/nobitmap" and "/auto", the close confirmation and the
// run driven by the posted messages.
#include "launcher/ui/main_form.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "base/errors.h"
#include "base/setup_state.h"
#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "base/testing/ui_testing_win.h"
#include "base/wide_win.h"
#include "launcher/ui/close_confirm_form.h"
#include "postinstall/tests/test_support.h"
#include "shell/shell_link.h"
#include "wizard/system_info.h"

namespace launcher {
namespace {

using testing_support::ChildTexts;
using testing_support::OnWindow;
using testing_support::PumpMessages;
using testing_support::ScriptedMessages;
using testing_support::TempDir;

// Drives the main window TMainForm with recording steps in place of the wizard, copy, post-install
// and final steps, so each test sees which steps the window started and with what. MainFormTest
// writes a description and a package into dist and builds a RunPlatform over a fault environment,
// scripted boxes and test doubles; Create makes the window and gives back any start-up failure
// text. After StartRun the steps call back through RunHost, and PumpMessages delivers the messages
// that move the run on. Tests then read the boxes, ui::Terminated, CloseConfirmed and the exit
// code; kDescription is the description every test starts from.
const char kDescription[] =
    "[Common]\r\nProgram=Тест\r\nVersion=1.0\r\nDefaultFolder=Tevra\r\nProgramFolder=Test\r\n"
    "[Params]\r\nCommandLine=Bin\\test.exe\r\n";

// Steps that record what the main window asks of them.
struct Record {
  // Counts of each call the window made to a step. Tests read them after pumping to see which
  // steps ran.
  int wizardShown = 0, activated = 0, copies = 0, postInstalls = 0, finals = 0;
  // The two paths passed to the unattended wizard, left empty when it did not run.
  std::vector<std::string> unattended;
  std::string answeredCommonPath;
  bool finishAnswers = false;  // the answer file's run reaches Finish
  bool finalUnattended = false;
  bool failPostInstall = false;
  // Run inside the copy step (with the run), as the copy run's pumping
  // would run a close request.
  std::function<void(base::TSetupRun&)> duringCopy;
  // The host captured when the wizard is shown, so a test can finish or end the run as a step
  // would.
  RunHost* host = nullptr;
};

// The four steps all write into the one Record, which must outlive them.
RunSteps RecordingSteps(Record* r) {
  struct Wizard : WizardStep {
    Record* r;
    explicit Wizard(Record* rec) : r(rec) {}
    void Show(base::TSetupRun&, RunHost& h) override {
      r->host = &h;
      ++r->wizardShown;
    }
    void Activate(base::TSetupRun&) override { ++r->activated; }
    // It only records the paths and never finishes, so the run stays at the wizard until the test
    // calls WizardFinished.
    void RunUnattended(base::TSetupRun&, const std::string& c, const std::string& u) override {
      r->unattended = {c, u};
    }
    void RunAnswers(base::TSetupRun&, const SetupAnswerFile& a) override {
      r->answeredCommonPath = a.commonPath;
      if (r->finishAnswers) r->host->WizardFinished();
    }
  };
  struct Copy : CopyStep {
    Record* r;
    explicit Copy(Record* rec) : r(rec) {}
    void Run(base::TSetupRun& run, RunHost& h) override {
      ++r->copies;
      // The hook runs before the step finishes, so a close confirmed inside it stops the copy
      // without CopyFinished.
      if (r->duringCopy) r->duringCopy(run);
      if (run.CloseConfirmed) return;  // stopped after the current member
      h.CopyFinished();
    }
  };
  struct Post : PostInstallStep {
    Record* r;
    explicit Post(Record* rec) : r(rec) {}
    void Run(base::TSetupRun&, RunHost&) override {
      ++r->postInstalls;
      // The exception leaves Run; the window shows it as a stop box and ends the run.
      if (r->failPostInstall) throw base::EError("Сбой настройки");
    }
  };
  struct Final : FinalStep {
    Record* r;
    explicit Final(Record* rec) : r(rec) {}
    void Show(base::TSetupRun& run, RunHost&) override {
      ++r->finals;
      r->finalUnattended = run.Unattended;
    }
  };
  RunSteps s;
  s.wizard = std::make_unique<Wizard>(r);
  s.copy = std::make_unique<Copy>(r);
  s.postInstall = std::make_unique<Post>(r);
  s.final = std::make_unique<Final>(r);
  return s;
}

class MainFormTest : public ::testing::Test {
 protected:
  // Table-driven tests call this again between cases, so it also clears faults and rewrites the
  // description and package that a case may have removed.
  void SetUp() override {
    ui::ResetTerminated();
    env_.ClearFaults();
    env_.skipSleeps = true;
    env_.tempPath = dir_ / "temp\\";
    env_.CreateDir(dir_ / "temp");
    dir_.Write("dist\\setup.ini", kDescription);
    dir_.Write("dist\\_setup.dat", "PK");
  }
  void TearDown() override {
    // Destroying the window releases the package and removes the working folder before the
    // terminated flag is cleared.
    form_.reset();
    ui::ResetTerminated();
  }
  std::string Exe() const { return dir_ / "dist\\setup.exe"; }
  // Creates the main window; the failure text, or "" when created.
  std::string Create(std::vector<std::string> params = {}, RunOptions options = {}) {
    // Steps are built anew for each window and bound to rec_, so a test resets rec_ when earlier
    // counts would mislead.
    form_ = std::make_unique<TMainForm>(platform_, Exe(), std::move(params), RecordingSteps(&rec_),
                                        std::move(options));
    try {
      form_->CreateForm();
      return "";
    } catch (const base::EError& e) {
      return e.Message();
    }
  }
  std::vector<base::DirEntry> TempEntries() {
    std::vector<base::DirEntry> e;
    env_.ListDir(dir_ / "temp", &e);
    return e;
  }

  base::TSetupRun& Run() { return form_->Run(); }

  TempDir dir_;
  testing_support::FaultEnv env_{base::Env::Default()};
  ScriptedMessages messages_;
  // Declared before platform_, which holds a reference to the shell, so it is built first.
  std::unique_ptr<shell::ShellPlatform> shell_ = shell::MakeSystemShell(env_);
  postinstall::TestMachine machine_;
  testing_support::RecordingStarter starter_;
  wizard::FixedSystemInfo systemInfo_;
  testing_support::RecordingLog log_;
  RunPlatform platform_{env_, messages_, *shell_, machine_, systemInfo_, starter_, log_};
  Record rec_;
  std::unique_ptr<TMainForm> form_;
};

// Each case undoes one need of start-up. RunSetup must show one error box beginning with the
// message, end with the fatal code, never show the wizard, and leave temp empty.
TEST_F(MainFormTest, StartUpFailuresShowTheirBoxAndEndFatally) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string message;
  } cases[] = {
      {"no description", [&] { env_.RemoveFile(dir_ / "dist\\setup.ini"); },
       "Не указано наименование программы"},
      {"no package", [&] { env_.RemoveFile(dir_ / "dist\\_setup.dat"); },
       "Не найден файл с данными для установки (" + (dir_ / "dist\\_setup.dat") + ")."},
      {"no temporary folder", [&] { env_.tempPath = ""; },
       "Нельзя получить сведения о временном каталоге TEMP."},
      {"working folder not creatable", [&] { env_.Fail(testing_support::Op::kCreateDir); },
       "Ошибка создания временного каталога ("},
  };
  for (const Case& c : cases) {
    SetUp();
    c.arrange();
    ScriptedMessages boxes;
    // A fresh message service per case keeps the boxes of earlier cases out of the count.
    RunPlatform platform{env_, boxes, *shell_, machine_, systemInfo_, starter_, log_};
    EXPECT_EQ(RunSetup(platform, Exe(), {}, RecordingSteps(&rec_)), kExitFatal) << c.what;
    ASSERT_EQ(boxes.Boxes().size(), 1u) << c.what;
    // Only the start is compared, since the creation failure goes on with the path and advice.
    EXPECT_EQ(boxes.Boxes()[0].text.substr(0, c.message.size()), c.message) << c.what;
    EXPECT_EQ(boxes.Boxes()[0].caption, "Ошибка");
    EXPECT_EQ(boxes.Boxes()[0].icon, base::MsgIcon::kError);
    EXPECT_EQ(rec_.wizardShown, 0) << c.what;
    EXPECT_TRUE(TempEntries().empty()) << c.what;  // nothing left behind
  }
}

TEST_F(MainFormTest, WindowAfterCreation) {
  ASSERT_EQ(Create(), "");
  // Created but not yet shown; StartRun shows it.
  EXPECT_FALSE(form_->Visible());
  EXPECT_EQ(form_->Text(), "Установка 'Тест' [версия 1.0]");
  EXPECT_EQ(form_->ProgramNameLabel->Text(), "Установка программы «Тест»");
  EXPECT_EQ(form_->ProgramNameLabel->Left(), 16);
  EXPECT_EQ(form_->ProgramNameLabel->Top(), 8);
  EXPECT_GT(form_->ProgramNameLabel->Width(), 100);  // auto-sized
  std::string notice = form_->NoticeLabel->Text();
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  EXPECT_EQ(notice.substr(notice.size() - 4), std::to_string(st.wYear));
  EXPECT_EQ(form_->NoticeLabel->Bounds().Bottom(), form_->ClientHeight() - 10);
  EXPECT_EQ(form_->NoticeLabel->Width(), 481);
  // The window fills the full-screen area less two frame widths each way, at the top-left corner.
  EXPECT_EQ(form_->Bounds(),
            (ui::Rect{0, 0, ::GetSystemMetrics(SM_CXFULLSCREEN) - 2 * ::GetSystemMetrics(SM_CXFRAME),
                      ::GetSystemMetrics(SM_CYFULLSCREEN) - 2 * ::GetSystemMetrics(SM_CYFRAME)}));
  HMENU menu = ::GetSystemMenu(form_->Handle(), FALSE);
  // GetMenuState returns -1 for an absent item, so the system menu has no Size command.
  EXPECT_EQ(::GetMenuState(menu, SC_SIZE, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(Run().PackagePath, dir_ / "dist\\_setup.dat");

  // The package is held against writers while the run goes on.
  std::wstring package = base::Wide(Run().PackagePath);
  // Even when asking to share reading and writing, an open for writing fails while the window
  // holds the package. It succeeds once the window is destroyed.
  HANDLE w = ::CreateFileW(package.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(w, INVALID_HANDLE_VALUE);
  form_.reset();
  w = ::CreateFileW(package.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(w, INVALID_HANDLE_VALUE);
  ::CloseHandle(w);
}

TEST_F(MainFormTest, WorkFolderRule) {
  dir_.Write("temp\\_TMI5.tmp\\taken.txt", "x");  // an existing candidate
  // The first two readings give the taken _TMI5.tmp, and the third gives _TMI75.tmp.
  env_.localTimes = {45000.5, 45000.5, 45000.75};
  ASSERT_EQ(Create(), "");
  EXPECT_EQ(Run().WorkFolder, dir_ / "temp\\_TMI75.tmp\\");
  dir_.Write("temp\\_TMI75.tmp\\sub\\unpacked.dir", "x");
  form_.reset();
  // Removed with everything in it; the other folder stays.
  EXPECT_FALSE(env_.DirectoryExists(dir_ / "temp\\_TMI75.tmp"));
  EXPECT_TRUE(env_.FileExists(dir_ / "temp\\_TMI5.tmp\\taken.txt"));
}

// Seen through the window: only a lone /nobitmap drops the background image. Only a first,
// lower-case /auto makes the run unattended and hands the wizard its two paths, empty when not
// given.
TEST_F(MainFormTest, NoBitmapAndAutoRecognition) {
  using P = std::vector<std::string>;
  struct Case {
    P params;
    bool picture;
    bool unattended;
    P paths;
  } cases[] = {
      {{}, true, false, {}},
      {{"/NOBITMAP"}, false, false, {}},
      {{"/nobitmap", "x"}, true, false, {}},
      {{"/auto", "C:\\Общий", "D:\\User"}, true, true, {"C:\\Общий", "D:\\User"}},
      {{"/auto"}, true, true, {"", ""}},
      {{"/AUTO", "C:\\a", "D:\\b"}, true, false, {}},
  };
  for (const Case& c : cases) {
    // Reset because the steps of every window write into the same rec_.
    rec_ = Record();
    ASSERT_EQ(Create(c.params), "");
    form_->StartRun();
    EXPECT_EQ(form_->BackgroundImage != nullptr, c.picture) << c.params.size();
    EXPECT_EQ(Run().Unattended, c.unattended);
    EXPECT_EQ(rec_.unattended, c.paths);
    EXPECT_EQ(rec_.wizardShown, 1);
    EXPECT_TRUE(form_->Visible());
    // The wizard is activated from a posted message, so the count moves only after pumping.
    PumpMessages();
    EXPECT_EQ(rec_.activated, 1);  // ActivateWizardMessage
    form_.reset();
  }
}

// Each case closes the running window and answers the confirmation a different way. Resume, Enter
// and Escape keep the run; Abort or the box's own close set CloseConfirmed, end the loop and give
// the abandoned code.
TEST_F(MainFormTest, CloseConfirmationAnswers) {
  enum How { kResume, kAbort, kEnter, kEsc, kCloseBox };
  struct Case {
    How how;
    bool closes;
  } cases[] = {{kResume, false}, {kEnter, false}, {kEsc, false}, {kAbort, true}, {kCloseBox, true}};
  for (const Case& c : cases) {
    // Each case needs its own window, so SetUp and TearDown are called by hand.
    SetUp();
    ASSERT_EQ(Create(), "");
    form_->StartRun();
    std::vector<std::string> buttons;
    // Close returns only once the confirmation is answered, so the answer is scripted beforehand.
    OnWindow answer("Выход из программы установки", [&](HWND box) {
      buttons = ChildTexts(box, L"Button");
      switch (c.how) {
        case kResume: testing_support::ClickButton("Выход из программы установки", "Возобновить"); break;
        case kAbort: testing_support::ClickButton("Выход из программы установки", "Прервать"); break;
        case kEnter: testing_support::PostKey(box, VK_RETURN); break;
        case kEsc: testing_support::PostKey(box, VK_ESCAPE); break;
        case kCloseBox: ::PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); break;
      }
    });
    form_->Close();
    EXPECT_TRUE(answer.Done()) << c.how;
    EXPECT_EQ(buttons, (std::vector<std::string>{"Возобновить", "Прервать"}));
    EXPECT_EQ(Run().CloseConfirmed, c.closes) << c.how;
    EXPECT_EQ(ui::Terminated(), c.closes) << c.how;
    EXPECT_TRUE(form_->Exists());  // the window goes when the loop ends
    if (c.closes) {
      EXPECT_EQ(form_->ExitCodeNow(), kExitAbandoned);
    }
    TearDown();
  }
}

TEST_F(MainFormTest, ConfirmationTexts) {
  TCloseConfirmForm confirm(nullptr, messages_);
  std::vector<std::string> texts = ChildTexts(confirm.Handle(), L"Static");
  EXPECT_EQ(confirm.Text(), "Выход из программы установки");
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Программа установки не была завершена. Если вы прекратите установку "
                       "сейчас, то программа не будет установлена.",
                       "Чтобы закончить установку программы, Вы можете запустить программу "
                       "установки позже.",
                       "Чтобы продолжить установку программы сейчас, нажмите кнопку "
                       "'Возобновить'. Чтобы выйти из программы установки, нажмите кнопку "
                       "'Прервать'."}));
  EXPECT_EQ(confirm.ResumeBtn->Hint(), "Возобновить работу программы установки [Enter]");
  EXPECT_EQ(confirm.AbortBtn->Hint(), "Завершение программы установки [Esc]");
  // Resume is both the default and the cancel button, which is why Enter and Escape resume.
  EXPECT_TRUE(confirm.ResumeBtn->IsDefault());
  EXPECT_TRUE(confirm.ResumeBtn->IsCancel());
  // The texts fit: every label ends above the buttons.
  EXPECT_LT(confirm.ChoiceLabel->Bounds().Bottom(), confirm.ResumeBtn->Top());
}

// A failure in a handler of the close confirmation is shown through the
// run's message service, so the install log records its box.
TEST_F(MainFormTest, TheConfirmationsFailureBoxReachesTheLog) {
  testing_support::RecordingLog log;
  base::LoggedMessages logged(messages_, log);
  TCloseConfirmForm confirm(nullptr, logged);
  confirm.ShowForm();
  // The handler is replaced after the form is shown. Its exception must end in a box rather than
  // leave the click.
  confirm.ResumeBtn->OnClick = [] { throw base::EError("Сбой окна"); };
  testing_support::ClickButton(confirm.ResumeBtn->Handle());
  ASSERT_EQ(messages_.Boxes().size(), 1u);
  EXPECT_EQ(messages_.Boxes()[0].text, "Сбой окна");
  // One box gives two log lines, the first with the caption and the text.
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0], "box " + messages_.Boxes()[0].caption + ": Сбой окна");
}

TEST_F(MainFormTest, NoQuestionOnceAbandonedOrFinished) {
  for (bool finalWindow : {false, true}) {
    SetUp();
    ASSERT_EQ(Create(), "");
    form_->StartRun();
    // The first pass marks the run abandoned. The second leaves it unconfirmed and reaches the
    // final window instead.
    Run().CloseConfirmed = !finalWindow;
    if (finalWindow) {
      form_->CopyFinished();
      PumpMessages();
      ASSERT_EQ(rec_.finals, 1);
    }
    form_->Close();  // a box would block here: the scripted service has none to answer
    EXPECT_TRUE(ui::Terminated());
    TearDown();
  }
}

// After Finish, a single pump runs the copy, the post-install run and the final window in turn.
TEST_F(MainFormTest, RunDrivenByPostedMessages) {
  ASSERT_EQ(Create({"/auto", "C:\\a", "D:\\b"}), "");
  form_->StartRun();
  rec_.host->WizardFinished();  // the wizard's Finish
  PumpMessages();
  EXPECT_EQ(rec_.copies, 1);
  EXPECT_EQ(rec_.postInstalls, 1);
  EXPECT_EQ(rec_.finals, 1);
  EXPECT_TRUE(rec_.finalUnattended);
  // The final window's close ends the installer, with no question.
  rec_.host->EndRun();
  EXPECT_TRUE(ui::Terminated());
  EXPECT_TRUE(Run().CloseConfirmed);
  EXPECT_TRUE(messages_.Boxes().empty());
  EXPECT_EQ(form_->ExitCodeNow(), kExitFinished);
}

TEST_F(MainFormTest, PostInstallFailureStopsBeforeTheFinalWindow) {
  ASSERT_EQ(Create(), "");
  form_->StartRun();
  rec_.failPostInstall = true;
  form_->CopyFinished();
  PumpMessages();
  EXPECT_EQ(rec_.postInstalls, 1);
  EXPECT_EQ(rec_.finals, 0);
  ASSERT_EQ(messages_.Boxes().size(), 1u);
  EXPECT_EQ(messages_.Boxes()[0].text, "Сбой настройки");
  EXPECT_EQ(messages_.Boxes()[0].icon, base::MsgIcon::kStop);
  // In an attended run a post-install failure skips the final window and gives the abandoned code,
  // not the fatal one.
  EXPECT_EQ(form_->ExitCodeNow(), kExitAbandoned);
}

// A close confirmed while the copy run pumps messages: nothing is destroyed
// under the running step, it stops, and nothing after it runs.
TEST_F(MainFormTest, CloseDuringTheCopyRunStopsTheRun) {
  ASSERT_EQ(Create(), "");
  form_->StartRun();
  rec_.duringCopy = [&](base::TSetupRun& run) {
    OnWindow abort("Выход из программы установки", [](HWND) {
      testing_support::ClickButton("Выход из программы установки", "Прервать");
    });
    form_->Close();  // as the copy run's pumping would deliver it
    EXPECT_TRUE(abort.Done());
    EXPECT_TRUE(run.CloseConfirmed);
    EXPECT_TRUE(form_->Exists()) << "the main window outlives the step";
  };
  // The pump starts the copy, and with it the close inside the copy.
  rec_.host->WizardFinished();
  PumpMessages();
  EXPECT_EQ(rec_.copies, 1);
  EXPECT_EQ(rec_.postInstalls, 0);
  EXPECT_EQ(rec_.finals, 0);
  EXPECT_TRUE(ui::Terminated());
  EXPECT_EQ(form_->ExitCodeNow(), kExitAbandoned);
  // A step asked for after the abandoning does not start.
  ui::ResetTerminated();
  rec_.duringCopy = nullptr;
  rec_.host->WizardFinished();
  form_->CopyFinished();
  PumpMessages();
  EXPECT_EQ(rec_.copies, 1);
  EXPECT_EQ(rec_.postInstalls, 0);
}

TEST_F(MainFormTest, FatalEndOfTheCopyRun) {
  ASSERT_EQ(Create(), "");
  form_->StartRun();
  // EndFatal ends the loop at once with the fatal code and shows no confirmation.
  rec_.host->EndFatal();  // after the copy run's fatal box
  EXPECT_TRUE(ui::Terminated());
  EXPECT_TRUE(messages_.Boxes().empty()) << "no confirmation";
  EXPECT_EQ(form_->ExitCodeNow(), kExitFatal);
}

// A quiet run never waits: an answer refused (the wizard did not finish)
// ends it with its code; a post-install failure is shown to the log and
// ends it; an answer file that reaches Finish goes on to the copy run.
TEST_F(MainFormTest, QuietRunEndsInsteadOfWaiting) {
  // The unattended wizard never finishes here, so under /quiet StartRun ends the run itself with
  // the refused code.
  ASSERT_EQ(Create({"/auto", "C:\\a", "D:\\b"}, RunOptions{.quiet = true}), "");
  form_->StartRun();
  EXPECT_TRUE(Run().Quiet);
  EXPECT_TRUE(ui::Terminated());
  EXPECT_EQ(form_->ExitCodeNow(), kExitRefused);
  EXPECT_TRUE(messages_.Boxes().empty());
  TearDown();

  // Without /quiet the refused run waits for a person, as ever.
  ASSERT_EQ(Create({"/auto", "C:\\a", "D:\\b"}), "");
  form_->StartRun();
  EXPECT_FALSE(ui::Terminated());
  TearDown();

  // An answer file that finishes at once: the run is unattended and still going after StartRun.
  // After the pump, the copy and the failing post-install have run, and the failure ends this
  // quiet run as fatal with its box recorded.
  SetupAnswerFile answers;
  answers.commonPath = "C:\\Srv\\";
  rec_ = Record();
  rec_.finishAnswers = true;
  rec_.failPostInstall = true;
  ASSERT_EQ(Create({}, RunOptions{.answers = answers, .quiet = true}), "");
  form_->StartRun();
  EXPECT_TRUE(Run().Unattended);
  EXPECT_EQ(rec_.answeredCommonPath, "C:\\Srv\\");
  EXPECT_FALSE(ui::Terminated());
  PumpMessages();
  EXPECT_EQ(rec_.copies, 1);
  EXPECT_EQ(rec_.postInstalls, 1);
  EXPECT_EQ(rec_.finals, 0);
  ASSERT_EQ(messages_.Texts(), std::vector<std::string>{"Сбой настройки"});
  EXPECT_TRUE(ui::Terminated());
  EXPECT_EQ(form_->ExitCodeNow(), kExitFatal);
}

// "/saveanswers=": the answers at Finish go to the file; a file that cannot
// be written is reported and the setup goes on.
TEST_F(MainFormTest, SavesTheAnswersAtFinish) {
  // The file is written during WizardFinished itself, before any pump. InstallUser is left false,
  // so the method read back is common-only.
  const std::string saved = dir_ / "saved.ini";
  ASSERT_EQ(Create({}, RunOptions{.saveAnswersFile = saved}), "");
  form_->StartRun();
  base::TSetupAnswers& a = Run().SetupAnswers;
  a.InstallCommon = true;
  a.CommonPath = dir_ / "C\\";
  a.UserName = "Петров";
  rec_.host->WizardFinished();
  const SetupAnswerFile read = ReadAnswerFile(env_, saved);
  EXPECT_EQ(read.method, AnswerMethod::kCommonOnly);
  EXPECT_EQ(read.commonPath, dir_ / "C\\");
  EXPECT_FALSE(read.overwrite);
  TearDown();

  // Over an existing installation the consent is recorded; an unwritable
  // file costs only the record.
  dir_.Write("C\\Journals\\Zev32\\x", "");
  ASSERT_EQ(Create({}, RunOptions{.saveAnswersFile = saved}), "");
  form_->StartRun();
  Run().SetupDescription.ProgramID = "Zev32";
  Run().SetupAnswers.InstallCommon = true;
  Run().SetupAnswers.CommonPath = dir_ / "C\\";
  rec_.host->WizardFinished();
  EXPECT_TRUE(ReadAnswerFile(env_, saved).overwrite);
  PumpMessages();
  env_.Fail(testing_support::Op::kOpenWrite, "saved.ini");
  // rec_ is reset and its host cleared, so the Finish below is called on the form, and copies
  // counts only the copy after it.
  rec_ = Record();
  rec_.host = nullptr;
  form_->WizardFinished();
  // The unwritable file gives only this one box, and the copy still starts on the next pump.
  EXPECT_EQ(messages_.Texts(),
            std::vector<std::string>{"Не удалось записать файл ответов " + saved + "."});
  PumpMessages();
  EXPECT_EQ(rec_.copies, 1);
}

}  // namespace
}  // namespace launcher
