// The copy run, the post-install run and the final window as steps of the
// run, in-process under Wine: an unattended run of the sample product to
// the end, a fatal preparation, a close confirmed during the copy, and a
// database file that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/strings.h"
#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "base/testing/ui_testing_win.h"
#include "launcher/launch.h"
#include "launcher/ui/copy_step.h"
#include "launcher/ui/final_step.h"
#include "launcher/ui/main_form.h"
#include "launcher/ui/post_install_step.h"
#include "postinstall/tests/test_support.h"
#include "tools/mkdist/mkdist.h"
#include "wizard/system_info.h"

namespace launcher {
namespace {

using testing_support::FaultEnv;
using testing_support::OnWindow;
using testing_support::ScriptedMessages;
using testing_support::TempDir;

// The wizard's answers of an unattended run: the full method, the two
// folders, no shortcuts; Finish at once.
class AnswersWizard : public WizardStep {
 public:
  bool prepared = true;
  std::function<void(RunHost&)> afterFinish;
  void Show(base::TSetupRun&, RunHost& host) override { host_ = &host; }
  void Activate(base::TSetupRun&) override {}
  void RunUnattended(base::TSetupRun& run, const std::string& common,
                     const std::string& user) override {
    base::TSetupAnswers& a = run.SetupAnswers;
    a.Prepared = prepared;
    a.CommonPath = base::IncludeTrailingBackslash(common);
    a.InstallCommon = a.InstallUser = true;
    a.UserPath = user;
    a.UserName = "Кассир";
    host_->WizardFinished();
    if (afterFinish) afterFinish(*host_);
  }

 private:
  RunHost* host_ = nullptr;
};

// Every file under a folder, relative, sorted.
std::vector<std::string> FilesUnder(base::Env& env, const std::string& root, const std::string& rel = "") {
  std::vector<std::string> out;
  std::vector<base::DirEntry> entries;
  env.ListDir(root + rel, &entries);
  for (const base::DirEntry& e : entries) {
    if (e.attributes & base::kAttrDirectory) {
      for (std::string& f : FilesUnder(env, root, rel + e.name + "\\")) out.push_back(std::move(f));
    } else {
      out.push_back(rel + e.name);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

class CopyStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::ResetTerminated();
    env_.skipSleeps = true;
    env_.tempPath = dir_ / "temp\\";
    env_.localDataPath = dir_ / "data\\";  // the journals
    env_.CreateDir(dir_ / "temp");
    // The sample product's distribution, as mkdist makes it.
    mkdist::Options o;
    o.source = testing_support::SourceDir() + "samples\\tarnel\\product";
    o.description = testing_support::SourceDir() + "samples\\tarnel\\setup.ini";
    o.output = dir_ / "dist";
    o.quiet = true;
    mkdist::Console console{[](std::string_view) {}, [](std::string_view) {}};
    ASSERT_TRUE(mkdist::Build(o, base::Env::Default(), console));
  }
  void TearDown() override { ui::ResetTerminated(); }

  int RunSetupWith(AnswersWizard* wizard, RunOptions options = {}) {
    RunSteps steps;
    steps.wizard.reset(wizard);
    steps.copy = std::make_unique<CopyRunStep>(platform_);
    steps.postInstall = std::make_unique<PostInstallRun>(platform_);
    steps.final = std::make_unique<FinalWindowStep>(platform_);
    return RunSetup(platform_, dir_ / "dist\\setup.exe",
                    {"/auto", dir_ / "Общая", dir_ / "Пользователь"}, std::move(steps),
                    std::move(options));
  }
  std::string Source(const std::string& rel) {
    return testing_support::SourceDir() + "samples\\tarnel\\product\\" + rel;
  }

  TempDir dir_;
  FaultEnv env_{base::Env::Default()};
  ScriptedMessages messages_;
  postinstall::TreeShell shell_{dir_.Path(), env_};
  postinstall::TestMachine machine_;
  testing_support::RecordingStarter starter_;
  wizard::FixedSystemInfo systemInfo_;
  testing_support::RecordingLog log_;
  RunPlatform platform_{env_, messages_, shell_, machine_, systemInfo_, starter_, log_};
};

TEST_F(CopyStepTest, UnattendedRunInstallsTheSample) {
  EXPECT_EQ(RunSetupWith(new AnswersWizard), kExitFinished);
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{});

  // Every file of both trees arrived byte for byte, except what the
  // post-install run changes; the descriptors did not.
  const std::vector<std::string> changed = {"Profiles\\Profiles.ini", "Bin\\Zev32.conf"};
  for (const char* section : {"Common", "User"}) {
    SCOPED_TRACE(section);
    const std::string target = dir_ / (section[0] == 'C' ? "Общая\\" : "Пользователь\\");
    const std::string source = Source(std::string(section) + "\\");
    std::vector<std::string> expected = FilesUnder(env_, source);
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const std::string& f) {
                                    return base::ExtractFileName(f) == "_setup.dir";
                                  }),
                   expected.end());
    const std::vector<std::string> installed = FilesUnder(env_, target);
    for (const std::string& f : expected) {
      ASSERT_TRUE(std::binary_search(installed.begin(), installed.end(), f)) << f;
      if (std::find(changed.begin(), changed.end(), f) != changed.end()) continue;
      std::string a, b;
      base::ReadFileToString(env_, source + f, &a);
      base::ReadFileToString(env_, target + f, &b);
      EXPECT_EQ(a, b) << f;
    }
  }
  // The quarterly databases, the post-install run's files and the client
  // settings.
  for (const char* f : {"Общая\\Journals\\Zev32\\Bases\\2024_4кв.dbf",
                        "Общая\\Journals\\Zev32\\Bases\\2025_1кв.dbf", "Общая\\Profiles\\Profiles.map",
                        "Пользователь\\profile.prx", "Пользователь\\tevra.cmn",
                        "Пользователь\\Bin\\CurClnt.ini"}) {
    EXPECT_TRUE(env_.FileExists(dir_ / f)) << f;
  }
  EXPECT_TRUE(starter_.started.empty());  // the box is not ticked in an unattended run
  std::vector<base::DirEntry> temp;
  env_.ListDir(dir_ / "temp", &temp);
  EXPECT_TRUE(temp.empty());
}

TEST_F(CopyStepTest, FatalPreparationEndsTheRun) {
  auto* wizard = new AnswersWizard;
  wizard->prepared = false;
  EXPECT_EQ(RunSetupWith(wizard), kExitFatal);
  ASSERT_EQ(messages_.Boxes().size(), 1u);
  EXPECT_EQ(messages_.Boxes()[0].text,
            "Не подготовлены инсталляционные данные. Продолжение работы невозможно.");
  EXPECT_EQ(messages_.Boxes()[0].caption, "Ошибка");
  EXPECT_EQ(messages_.Boxes()[0].icon, base::MsgIcon::kError);
  EXPECT_FALSE(env_.DirectoryExists(dir_ / "Общая"));
}

TEST_F(CopyStepTest, CloseConfirmedDuringTheCopy) {
  auto* wizard = new AnswersWizard;
  // The close request waits behind the copy's start and arrives while the
  // copy dispatches messages.
  wizard->afterFinish = [](RunHost& host) { ::PostMessageW(host.Handle(), WM_CLOSE, 0, 0); };
  OnWindow abort("Выход из программы установки", [](HWND confirm) {
    testing_support::ClickButton(testing_support::FindChild(confirm, "Прервать", L"Button"));
  });
  EXPECT_EQ(RunSetupWith(wizard), kExitAbandoned);
  EXPECT_TRUE(abort.Done());
  // An abandoned install leaves nothing: no file, no folder, no journal.
  EXPECT_FALSE(env_.DirectoryExists(dir_ / "Общая"));
  EXPECT_FALSE(env_.DirectoryExists(dir_ / "Пользователь"));
  EXPECT_TRUE(FilesUnder(env_, dir_ / "data\\").empty());
  EXPECT_TRUE(messages_.Boxes().empty());
}

// A database file that cannot be read is a copy failure: the stop box,
// then the run ends as a failed one, attended or not (no window is left
// waiting for a close that an unattended run never makes).
TEST_F(CopyStepTest, UnreadableDatabaseEndsTheRunAsFailed) {
  env_.Fail(testing_support::Op::kRead, "Bases\\2025");
  // Were the run left waiting, a close of the main window after the box
  // would end it as abandoned (and the test does not hang).
  OnWindow abort("Выход из программы установки", [](HWND confirm) {
    testing_support::ClickButton(testing_support::FindChild(confirm, "Прервать", L"Button"));
  });
  messages_.onShow = [&](const ScriptedMessages::Box&) {
    HWND progress = testing_support::FindTopWindow("Копирование файлов...");
    if (progress) ::PostMessageW(::GetWindow(progress, GW_OWNER), WM_CLOSE, 0, 0);
  };
  EXPECT_EQ(RunSetupWith(new AnswersWizard), kExitFatal);
  EXPECT_FALSE(abort.Done());
  ASSERT_EQ(messages_.Boxes().size(), 1u);
  EXPECT_EQ(messages_.Boxes()[0].text,
            "Ошибка чтения файла " + (dir_ / "dist\\Bases\\2025_1кв.dbf") +
                ". Вероятно файл поврежден.");
  EXPECT_EQ(messages_.Boxes()[0].icon, base::MsgIcon::kStop);
  EXPECT_EQ(testing_support::FindTopWindow("Копирование файлов..."), nullptr);
  // A failed install leaves nothing either.
  EXPECT_FALSE(env_.DirectoryExists(dir_ / "Общая"));
  EXPECT_FALSE(env_.DirectoryExists(dir_ / "Пользователь"));
}

// The same under /quiet: nobody would close the window left, so the stop
// (its box answered by default) ends the run as a fatal one.
TEST_F(CopyStepTest, UnreadableDatabaseEndsAQuietRun) {
  env_.Fail(testing_support::Op::kRead, "Bases\\2025");
  EXPECT_EQ(RunSetupWith(new AnswersWizard, RunOptions{.quiet = true}), kExitFatal);
  ASSERT_EQ(messages_.Boxes().size(), 1u);
  EXPECT_EQ(messages_.Boxes()[0].icon, base::MsgIcon::kStop);
  EXPECT_FALSE(env_.FileExists(dir_ / "Пользователь\\tevra.cmn"));
}

}  // namespace
}  // namespace launcher
