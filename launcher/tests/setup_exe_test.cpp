// setup.exe itself, run as a process under Wine: the exit codes of a fatal
// stop, an abandoned setup and a finished unattended run, with the
// program's own boxes answered from here and nothing left in TEMP.
#include <gtest/gtest.h>

#include "base/strings.h"
#include "base/testing/testing.h"
#include "base/testing/ui_testing_win.h"
#include "base/win/wide.h"
#include "base/win/winapi.h"

namespace {

using testing_support::TempDir;

const char kDescription[] =
    "[Common]\r\nProgram=Проба\r\nVersion=2.0\r\nDefaultFolder=Tevra\r\nProgramFolder=Proba\r\n"
    "[Params]\r\nCommandLine=Bin\\proba.exe\r\n";

class SetupExe : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("temp\\.keep", "");
    dir_.Write("dist\\setup.ini", kDescription);
    ASSERT_TRUE(base::Env::Default().CopyFileTo(testing_support::HostPath(SETUP_EXE),
                                                dir_ / "dist\\setup.exe"));
  }

  // Starts the installer with its TEMP in the test's folder (this
  // process keeps its own).
  void Start(const std::string& params) {
    std::wstring temp = base::Wide(dir_ / "temp");
    wchar_t oldTemp[MAX_PATH] = L"", oldTmp[MAX_PATH] = L"";
    DWORD hadTemp = ::GetEnvironmentVariableW(L"TEMP", oldTemp, MAX_PATH);
    DWORD hadTmp = ::GetEnvironmentVariableW(L"TMP", oldTmp, MAX_PATH);
    ::SetEnvironmentVariableW(L"TEMP", temp.c_str());
    ::SetEnvironmentVariableW(L"TMP", temp.c_str());
    std::wstring cmd = base::Wide("\"" + (dir_ / "dist\\setup.exe") + "\" " + params);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    BOOL started = ::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    nullptr, &si, &pi_);
    ::SetEnvironmentVariableW(L"TEMP", hadTemp ? oldTemp : nullptr);
    ::SetEnvironmentVariableW(L"TMP", hadTmp ? oldTmp : nullptr);
    ASSERT_TRUE(started);
    ::CloseHandle(pi_.hThread);
  }
  HWND WaitWindow(const std::string& caption) {
    HWND h = nullptr;
    testing_support::PumpUntil(
        [&] { return (h = testing_support::FindTopWindowOf(pi_.dwProcessId, caption)) != nullptr; },
        20000);
    return h;
  }
  DWORD WaitExit() {
    DWORD code = 999;
    if (::WaitForSingleObject(pi_.hProcess, 20000) == WAIT_OBJECT_0) {
      ::GetExitCodeProcess(pi_.hProcess, &code);
    } else {
      ::TerminateProcess(pi_.hProcess, 99);
    }
    ::CloseHandle(pi_.hProcess);
    return code;
  }
  bool TempIsEmpty() {
    std::vector<base::DirEntry> e;
    base::Env::Default().ListDir(dir_ / "temp", &e);
    return e.size() == 1;  // .keep
  }

  TempDir dir_;
  PROCESS_INFORMATION pi_{};
};

TEST_F(SetupExe, MissingPackageIsAFatalStop) {
  Start("");
  HWND box = WaitWindow("Ошибка");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(testing_support::ChildTexts(box, L"Static"),
            std::vector<std::string>{"Не найден файл с данными для установки (" +
                                     (dir_ / "dist\\_setup.dat") + ")."});
  testing_support::ClickButton(testing_support::FindChild(box, "OK", L"Button"));
  EXPECT_EQ(WaitExit(), 2u);
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(SetupExe, AbandonedSetupExitsWithOne) {
  dir_.Write("dist\\_setup.dat", "PK");
  Start("/nobitmap");
  HWND main = WaitWindow("Установка 'Проба' [версия 2.0]");
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(TempIsEmpty());  // the working folder

  // The run's task-bar entry is the application title's window, the owner
  // of the main window, which has no entry of its own.
  HWND app = ::GetWindow(main, GW_OWNER);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(testing_support::WindowText(app), "Установка программных продуктов Тевра-Софт");
  EXPECT_TRUE(::IsWindowVisible(app));
  EXPECT_TRUE(::GetWindowLongW(app, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  EXPECT_EQ(::GetWindow(app, GW_OWNER), nullptr);
  EXPECT_FALSE(::GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_APPWINDOW);

  ::PostMessageW(main, WM_CLOSE, 0, 0);
  HWND confirm = WaitWindow("Выход из программы установки");
  ASSERT_NE(confirm, nullptr);
  testing_support::ClickButton(testing_support::FindChild(confirm, "Прервать", L"Button"));
  EXPECT_EQ(WaitExit(), 1u);
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(SetupExe, UnattendedRunReachesTheEnd) {
  dir_.Write("dist\\_setup.dat", "PK");
  Start("/auto C:\\Tevra D:\\User");
  EXPECT_EQ(WaitExit(), 0u);
  EXPECT_TRUE(TempIsEmpty());
}

}  // namespace
