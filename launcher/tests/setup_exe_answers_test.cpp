// setup.exe in runs that nobody watches, as a process under Wine: answer
// files for each method install what the wizard's own run installs, a
// recorded run replays to the same result, "/quiet" shows no window and
// never waits (a refused answer ends the run with its code and its message
// in the log, a post-install failure is logged and the run goes on), a
// second setup is refused, and bad answer files and switches end the run
// with their code.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/ini.h"
#include "base/strings.h"
#include "base/testing/testing.h"
#include "base/testing/ui_testing_win.h"
#include "base/text.h"
#include "base/wide_win.h"
#include "base/winapi_win.h"
#include "launcher/answers.h"
#include "launcher/exit_codes.h"
#include "launcher/tests/setup_exe_fixture_win.h"
#include "tools/mkdist/mkdist.h"
#include "wizard/system_info_win.h"

namespace {

using launcher_testing::FilesUnder;
using launcher_testing::ReadAll;

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The users of a profile list by their folder: name, login and number.
std::map<std::string, std::string> UsersOf(const std::string& list) {
  base::TIniFile ini(list, base::Env::Default());
  std::map<std::string, std::string> users;
  for (const std::string& s : ini.ReadSections()) {
    if (s.size() != 19) continue;
    users[base::AnsiUpperCase(ini.ReadString(s, "Path", ""))] +=
        ini.ReadString(s, "Name", "") + "|" + ini.ReadString(s, "Login", "") + "|" +
        ini.ReadString(s, "Number", "") + ";";
  }
  return users;
}

class SetupAnswers : public launcher_testing::SetupExe {
 protected:
  void SetUp() override {
    SetupExe::SetUp();
    mkdist::Options o;
    o.source = testing_support::SourceDir() + "samples\\tarnel\\product\\";
    o.description = testing_support::SourceDir() + "samples\\tarnel\\setup.ini";
    o.output = dir_ / "dist";
    o.quiet = true;
    mkdist::Console quiet{[](std::string_view) {}, [](std::string_view) {}};
    ASSERT_TRUE(mkdist::Build(o, base::Env::Default(), quiet));
    owner_ = wizard::RegistrySystemInfo(wizard::RegistryPlaces::System()).RegisteredOwner();
  }

  // Writes an answer file (Windows-1251) and gives its path.
  std::string Answers(const std::string& name, const std::string& text) {
    dir_.Write(name, text);
    return dir_ / name;
  }
  // Runs the installer to its end, watching for a visible window meanwhile.
  DWORD RunUnseen(const std::string& params, DWORD timeoutMs = 90000) {
    Start(params);
    seen_ = nullptr;
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    while (::WaitForSingleObject(pi_.hProcess, 20) == WAIT_TIMEOUT) {
      if (HWND h = testing_support::FindVisibleWindowOf(pi_.dwProcessId)) seen_ = h;
      if (::GetTickCount64() > deadline) break;
    }
    return WaitExit(0);
  }
  // Runs a second installer while the fixture's one runs: its exit code.
  DWORD RunBeside(const std::string& params, const std::function<void(DWORD pid)>& meanwhile) {
    std::wstring cmd = base::Wide("\"" + (dir_ / "dist\\setup.exe") + "\" " + params);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                          &pi)) {
      return 998;
    }
    ::CloseHandle(pi.hThread);
    if (meanwhile) meanwhile(pi.dwProcessId);
    DWORD code = 999;
    if (::WaitForSingleObject(pi.hProcess, 20000) == WAIT_OBJECT_0) {
      ::GetExitCodeProcess(pi.hProcess, &code);
    } else {
      ::TerminateProcess(pi.hProcess, 99);
    }
    ::CloseHandle(pi.hProcess);
    return code;
  }
  static std::string Full(const std::string& common, const std::string& user) {
    return "[Setup]\r\nMethod=Full\r\nCommonPath=" + common + "\r\nUserPath=" + user +
           "\r\nProgramsShortcuts=0\r\nDesktopShortcut=0\r\nBases=CD\r\n";
  }

  // Two installs of the same answers into other folders: the same files;
  // the files that name the folders they lie in differ, every other one is
  // the same byte for byte.
  static void ExpectSameInstall(const std::string& common, const std::string& user,
                                const std::string& theirCommon, const std::string& theirUser) {
    const std::vector<std::string> namesFolders = {"Profiles\\Profiles.ini", "Profiles\\Profiles.map",
                                                   "Profiles\\Profiles.err", "Bin\\Courier.ini",
                                                   "Bin\\Zev32.conf", "Bin\\CurClnt.ini",
                                                   "tevra.cmn", "profile.prx"};
    for (const auto& [mine, theirs] : {std::pair{common, theirCommon}, std::pair{user, theirUser}}) {
      const std::vector<std::string> files = FilesUnder(mine);
      ASSERT_EQ(files, FilesUnder(theirs)) << mine;
      for (const std::string& f : files) {
        if (std::find(namesFolders.begin(), namesFolders.end(), f) != namesFolders.end()) continue;
        EXPECT_EQ(ReadAll(mine + f), ReadAll(theirs + f)) << f;
      }
    }
  }

  // A person's run of the wizard, through its windows: the full method,
  // the two folders, the databases copied, no icons, the user's name; the
  // final window's "Готово".
  void PersonsRun(const std::string& params, const std::string& common, const std::string& user,
                  const std::string& name) {
    Start(params);
    HWND wizard = WaitWindow("Добро пожаловать");
    ASSERT_NE(wizard, nullptr);
    const DWORD thread = ::GetWindowThreadProcessId(wizard, nullptr);
    auto click = [&](const std::string& text) {
      HWND b = testing_support::FindChild(wizard, text, L"Button");
      ASSERT_NE(b, nullptr) << text;
      testing_support::ClickButton(b);
    };
    auto next = [&](const std::string& page) {
      click("Дальше >>");
      EXPECT_TRUE(testing_support::PumpUntil(
          [&] { return testing_support::WindowText(wizard) == page; }, 10000))
          << page << " / " << testing_support::WindowText(wizard);
    };
    // Typed into the field that has the focus (the page's first field).
    auto type = [&](const std::string& text) {
      GUITHREADINFO info{};
      info.cbSize = sizeof info;
      ASSERT_TRUE(::GetGUIThreadInfo(thread, &info));
      ASSERT_NE(info.hwndFocus, nullptr);
      const std::wstring w = base::Wide(text);
      ::SendMessageW(info.hwndFocus, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()));
    };
    next("Перед установкой...");
    next("Вариант установки");
    next("Выбор пути для установки общего раздела");
    type(base::ExcludeTrailingBackslash(common));
    next("Путь к пользовательскому разделу");
    type(base::ExcludeTrailingBackslash(user));
    next("Путь к квартальным базам");
    click("Установить базы данных на компьютер");
    next("Создание значков");
    click("Создать значки для запуска в папке '&Программы'");
    click("Создать ярлыки запуска на &рабочем столе");
    next("Сведения о пользователе");
    type(name);
    next("Перед копированием");
    click("Готово");
    HWND final = WaitWindow("Установка программы завершена", 90000);
    ASSERT_NE(final, nullptr);
    testing_support::ClickButton(testing_support::FindChild(final, "Готово", L"Button"));
    EXPECT_EQ(WaitExit(), 0u);
  }

  std::string owner_;
  HWND seen_ = nullptr;
};

// The same answers through the wizard's own unattended run and through an
// answer file: the same trees and the same user; then the common part
// alone, and a workstation added to it.
TEST_F(SetupAnswers, EachMethodInstallsWhatTheWizardInstalls) {
  const std::string wizardCommon = dir_ / "W\\Common\\", wizardUser = dir_ / "W\\User\\";
  Start(Auto(wizardCommon, wizardUser));
  ASSERT_EQ(WaitExit(90000), 0u);

  const std::string common = dir_ / "A\\Common\\", user = dir_ / "A\\User\\";
  const std::string log = dir_ / "full.log";
  const std::string full = Answers("full.ini", Full(common, user));
  ASSERT_EQ(RunUnseen("/quiet /answers=\"" + full + "\" /log=\"" + log + "\""), 0u);
  EXPECT_EQ(seen_, nullptr) << testing_support::WindowText(seen_);
  EXPECT_TRUE(TempIsEmpty());
  EXPECT_EQ(LogLines(log).back(), "exit 0");

  ExpectSameInstall(common, user, wizardCommon, wizardUser);
  const auto users = UsersOf(common + "Profiles\\Profiles.ini");
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users.begin()->first, base::AnsiUpperCase(user));
  EXPECT_EQ(users.begin()->second,
            UsersOf(wizardCommon + "Profiles\\Profiles.ini")[base::AnsiUpperCase(wizardUser)]);

  // The common part alone: its tree, no user; then a workstation.
  const std::string server = dir_ / "Server\\Tevra\\", station = dir_ / "Station\\User\\";
  const std::string commonOnly =
      Answers("common.ini", "[Setup]\r\nMethod=Common\r\nCommonPath=" + server + "\r\nBases=Disk\r\n");
  ASSERT_EQ(RunUnseen("/quiet /answers=\"" + commonOnly + "\""), 0u);
  EXPECT_TRUE(base::Env::Default().DirectoryExists(server + "Journals\\Zev32\\Bases"));
  EXPECT_TRUE(base::Env::Default().FileExists(server + "Profiles\\Profiles.map"));
  EXPECT_TRUE(UsersOf(server + "Profiles\\Profiles.ini").empty());
  EXPECT_FALSE(base::Env::Default().DirectoryExists(station));

  const std::string userOnly = Answers(
      "user.ini", "[Setup]\r\nMethod=User\r\nCommonPath=" + server + "\r\nUserPath=" + station +
                      "\r\nUserName=Петров Петр\r\nProgramsShortcuts=0\r\nDesktopShortcut=0\r\n");
  ASSERT_EQ(RunUnseen("/quiet /answers=\"" + userOnly + "\""), 0u);
  EXPECT_EQ(FilesUnder(station), FilesUnder(wizardUser));
  const auto stationUsers = UsersOf(server + "Profiles\\Profiles.ini");
  ASSERT_EQ(stationUsers.size(), 1u);
  EXPECT_EQ(stationUsers.begin()->second, "Петров Петр|PP|01;");
}

// "/saveanswers=" records the answers at Finish; replayed over the same
// folders they install the same again (a reinstall: the existing
// installation's consent is in the file) and find the same user.
TEST_F(SetupAnswers, SavedAnswersReplayToTheSameResult) {
  const std::string common = dir_ / "C\\", user = dir_ / "U\\", saved = dir_ / "saved.ini";
  Start(Auto(common, user) + " /saveanswers=\"" + saved + "\"");
  ASSERT_EQ(WaitExit(90000), 0u);
  const launcher::SetupAnswerFile a = launcher::ReadAnswerFile(base::Env::Default(), saved);
  EXPECT_EQ(a.method, launcher::AnswerMethod::kFull);
  EXPECT_EQ(a.commonPath, common);
  EXPECT_EQ(a.userPath, base::ExcludeTrailingBackslash(user));
  EXPECT_EQ(a.userName, owner_);
  EXPECT_EQ(a.programsShortcuts, false);
  EXPECT_FALSE(a.overwrite);  // nothing was installed there before

  const std::vector<std::string> commonFiles = FilesUnder(common), userFiles = FilesUnder(user);
  const std::string list = ReadAll(common + "Profiles\\Profiles.ini");
  // The reinstall meets the existing installation: without consent the
  // answer is refused, with it the run goes through.
  ASSERT_EQ(RunUnseen("/quiet /answers=\"" + saved + "\""), static_cast<DWORD>(launcher::kExitRefused));
  base::TIniFile(saved, base::Env::Default()).WriteString("Setup", "Overwrite", "1");
  ASSERT_EQ(RunUnseen("/quiet /answers=\"" + saved + "\""), 0u);
  EXPECT_EQ(FilesUnder(common), commonFiles);
  EXPECT_EQ(FilesUnder(user), userFiles);
  EXPECT_EQ(ReadAll(common + "Profiles\\Profiles.ini"), list);
}

// A refused answer under /quiet: the run ends at once with its code, the
// page's message and its answer in the log, and no window was ever shown.
// Without /quiet the box is shown and the wizard waits on its page.
TEST_F(SetupAnswers, QuietRefusedAnswerEndsAtOnce) {
  const std::string log = dir_ / "refused.log";
  const std::string bad = Answers("bad.ini", Full("C:\\Папка", dir_ / "U"));
  const ULONGLONG started = ::GetTickCount64();
  EXPECT_EQ(RunUnseen("/answers=\"" + bad + "\" /QUIET /log=\"" + log + "\"", 30000),
            static_cast<DWORD>(launcher::kExitRefused));
  EXPECT_LT(::GetTickCount64() - started, 15000u);  // a start under load included
  EXPECT_EQ(seen_, nullptr) << testing_support::WindowText(seen_);
  const std::vector<std::string> lines = LogLines(log);
  EXPECT_TRUE(Has(lines, "box Ошибка: Путь к общему разделу (C:\\Папка\\) содержит недопустимые символы."));
  EXPECT_TRUE(Has(lines, "answer OK"));
  EXPECT_TRUE(Has(lines, "answers stopped at Выбор пути для установки общего раздела"));
  EXPECT_EQ(lines.back(), "exit 3");
  EXPECT_TRUE(TempIsEmpty());

  Start("/answers=\"" + bad + "\"");
  EXPECT_EQ(AnswerBox("Ошибка"), "Путь к общему разделу (C:\\Папка\\) содержит недопустимые символы.");
  EXPECT_NE(WaitWindow("Выбор пути для установки общего раздела"), nullptr);
  Kill();
}

// A post-install failure under /quiet (the profile list cannot be written):
// logged with its message, and the run goes on to its end.
TEST_F(SetupAnswers, QuietPostInstallFailureIsLoggedAndTheRunGoesOn) {
  const std::string common = dir_ / "Srv\\", user = dir_ / "Ws\\", log = dir_ / "ws.log";
  ASSERT_EQ(RunUnseen("/quiet /answers=\"" +
                      Answers("c.ini", "[Setup]\r\nMethod=Common\r\nCommonPath=" + common + "\r\n") +
                      "\""),
            0u);
  const std::string list = common + "Profiles\\Profiles.ini";
  // Another program holds the list open with writers denied.
  std::unique_ptr<base::ReadableFile> held = base::Env::Default().OpenReadDenyWrite(list);
  ASSERT_TRUE(held);
  const std::string u = Answers("u.ini", "[Setup]\r\nMethod=User\r\nCommonPath=" + common +
                                             "\r\nUserPath=" + user + "\r\nProgramsShortcuts=0\r\n"
                                             "DesktopShortcut=0\r\n");
  EXPECT_EQ(RunUnseen("/quiet /answers=\"" + u + "\" /log=\"" + log + "\""), 0u);
  EXPECT_EQ(seen_, nullptr);
  const std::vector<std::string> lines = LogLines(log);
  EXPECT_TRUE(Has(lines, "box Ошибка: Нельзя произвести запись в  " + list));
  EXPECT_TRUE(Has(lines, "postinstall user registration: failed"));
  EXPECT_EQ(lines.back(), "exit 0");
  EXPECT_TRUE(base::Env::Default().FileExists(user + "tevra.cmn"));  // the final window's work
}

// One setup at a time: a second one says so and ends with its code; in an
// unattended run without a box, only in the log.
TEST_F(SetupAnswers, SecondSetupIsRefused) {
  Start("");
  ASSERT_NE(WaitWindow("Добро пожаловать"), nullptr);
  const std::string log = dir_ / "second.log";
  EXPECT_EQ(RunBeside(Auto(dir_ / "C", dir_ / "U") + " /log=\"" + log + "\"",
                      [](DWORD pid) {
                        testing_support::PumpMessages(1500);
                        EXPECT_EQ(testing_support::FindTopWindowOf(pid, "Ошибка"), nullptr);
                      }),
            static_cast<DWORD>(launcher::kExitAlreadyRunning));
  const std::string message =
      "Программа установки уже запущена на этом компьютере. Дождитесь окончания ее работы и "
      "повторите попытку.";
  EXPECT_TRUE(Has(LogLines(log), "box Ошибка: " + message));
  EXPECT_FALSE(base::Env::Default().DirectoryExists(dir_ / "C"));

  std::string shown;
  EXPECT_EQ(RunBeside("", [&](DWORD pid) {
              HWND box = nullptr;
              testing_support::PumpUntil(
                  [&] { return (box = testing_support::FindTopWindowOf(pid, "Ошибка")) != nullptr; },
                  20000);
              if (!box) return;
              for (const std::string& t : testing_support::ChildTexts(box, L"Static")) shown += t;
              testing_support::ClickButton(testing_support::FindChild(box, "OK", L"Button"));
            }),
            static_cast<DWORD>(launcher::kExitAlreadyRunning));
  EXPECT_EQ(shown, message);
  Kill();
  // The first one gone, the next setup runs.
  const std::string c = Answers("c.ini", "[Setup]\r\nMethod=Common\r\nCommonPath=" + (dir_ / "C") + "\r\n");
  EXPECT_EQ(RunUnseen("/quiet /answers=\"" + c + "\""), 0u);
}

// Bad answer files and switches: the code for bad arguments, the message
// naming what is wrong in the log, nothing installed.
TEST_F(SetupAnswers, BadAnswerFilesAndSwitches) {
  const std::string ok = "[Setup]\r\nMethod=Common\r\nCommonPath=" + (dir_ / "C") + "\r\n";
  struct {
    std::string file;  // empty: no file written
    std::string params, message;
  } cases[] = {
      {ok + "Colour=red\r\n", "/quiet", "Неизвестный параметр Colour в файле ответов {F}."},
      {ok + "Overwrite=да\r\n", "/quiet", "Недопустимое значение параметра Overwrite в файле ответов {F}: 'да'."},
      {"[Setup]\r\nMethod=Full\r\nCommonPath=C:\\T\r\n", "/quiet",
       "В файле ответов {F} не указан параметр UserPath."},
      {std::string("\xFF\xFE[\0S\0", 6), "/quiet",
       "Файл ответов {F} записан в неподдерживаемой кодировке: нужна Windows-1251 или UTF-8 с "
       "меткой порядка байтов."},
      {"", "/quiet", "Не удалось прочитать файл ответов {F}."},
      {ok, "/auto A B", "Ключи /auto и /answers= нельзя задавать вместе."},
      {"-", "/quiet", "Ключ /quiet задается только вместе с /auto или /answers=."},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "bad" + std::to_string(n) + ".ini", log = dir_ / ("bad" + std::to_string(n++) + ".log");
    const std::string file = dir_ / name;
    if (!c.file.empty() && c.file != "-") dir_.Write(name, c.file);
    const std::string answers = c.file == "-" ? "" : " /answers=\"" + file + "\"";
    // A bad file of a watched run shows its box: answered from here.
    Start(c.params + answers + " /log=\"" + log + "\"");
    if (c.params.find("/quiet") == std::string::npos) AnswerBox("Ошибка");
    EXPECT_EQ(WaitExit(), static_cast<DWORD>(launcher::kExitBadArguments)) << c.message;
    std::string message = c.message;
    const size_t at = message.find("{F}");
    if (at != std::string::npos) message.replace(at, 3, file);
    const std::vector<std::string> lines = LogLines(log);
    EXPECT_TRUE(Has(lines, "box Ошибка: " + message)) << message;
    EXPECT_EQ(lines.empty() ? "" : lines.back(), "exit 5");
  }
  EXPECT_FALSE(base::Env::Default().DirectoryExists(dir_ / "C"));
  EXPECT_TRUE(TempIsEmpty());
}

// A person's run with "/saveanswers=": its file, with the folders changed,
// installs the same elsewhere without anybody.
TEST_F(SetupAnswers, PersonsSavedAnswersInstallTheSameElsewhere) {
  const std::string common = dir_ / "P\\Common\\", user = dir_ / "P\\User\\";
  const std::string saved = dir_ / "person.ini";
  PersonsRun("/saveanswers=\"" + saved + "\"", common, user, "Сидоров Сидор");
  ASSERT_TRUE(base::Env::Default().DirectoryExists(common + "Journals\\Zev32\\Bases"));

  const launcher::SetupAnswerFile a = launcher::ReadAnswerFile(base::Env::Default(), saved);
  EXPECT_EQ(a.userName, "Сидоров Сидор");
  EXPECT_EQ(a.basesOnDisk, true);
  EXPECT_EQ(a.programsShortcuts, false);
  EXPECT_EQ(a.desktopShortcut, false);
  base::TIniFile file(saved, base::Env::Default());
  const std::string common2 = dir_ / "R\\Common\\", user2 = dir_ / "R\\User\\";
  file.WriteString("Setup", "CommonPath", common2);
  file.WriteString("Setup", "UserPath", user2);
  ASSERT_EQ(RunUnseen("/quiet /answers=\"" + saved + "\""), 0u);
  ExpectSameInstall(common2, user2, common, user);
  EXPECT_EQ(UsersOf(common2 + "Profiles\\Profiles.ini")[base::AnsiUpperCase(user2)],
            UsersOf(common + "Profiles\\Profiles.ini")[base::AnsiUpperCase(user)]);
}

}  // namespace
