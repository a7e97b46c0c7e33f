// setup.exe started from a folder that holds DLLs named after system DLLs
// (each leaves a marker file when loaded), with Wine told to take each of
// those names from the program's folder first, as Windows searches for a DLL
// that is not a known DLL: an unattended install through to the final
// window and a wizard run that opens both browse windows load none of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/strings.h"
#include "base/testing/testing.h"
#include "base/testing/ui_testing_win.h"
#include "base/wide_win.h"
#include "base/winapi_win.h"
#include "launcher/tests/setup_exe_fixture_win.h"

namespace {

using launcher_testing::SetupExe;

std::vector<std::string> PlantedNames() {
  std::vector<std::string> names;
  std::string all = PLANTED_DLLS;
  for (size_t start = 0; start <= all.size();) {
    size_t end = all.find(',', start);
    if (end == std::string::npos) end = all.size();
    names.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

struct EditSearch {
  int wanted;
  HWND found = nullptr;
};

BOOL CALLBACK EachChild(HWND h, LPARAM p) {
  auto* s = reinterpret_cast<EditSearch*>(p);
  wchar_t cls[16] = L"";
  ::GetClassNameW(h, cls, 16);
  if (std::wstring(cls) != L"Edit" || !::IsWindowVisible(h)) return TRUE;
  if (s->wanted-- > 0) return TRUE;
  s->found = h;
  return FALSE;
}

// The N-th visible edit field of a window.
HWND VisibleEdit(HWND top, int n) {
  EditSearch search{n};
  ::EnumChildWindows(top, EachChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class PlantedDlls : public SetupExe {
 protected:
  void SetUp() override {
    SetupExe::SetUp();
    // Under Wine, CTest gives this process (and so the installer) the
    // overrides that take each planted name from the program's folder.
    const bool wine = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    wchar_t overrides[1024] = L"";
    ::GetEnvironmentVariableW(L"WINEDLLOVERRIDES", overrides, 1024);
    for (const std::string& name : PlantedNames()) {
      if (wine) {
        ASSERT_NE(std::wstring(overrides).find(base::Wide(name)), std::wstring::npos)
            << "run through CTest: WINEDLLOVERRIDES names no " << name;
      }
      ASSERT_TRUE(base::Env::Default().CopyFileTo(
          testing_support::HostPath(PLANTED_DLL_DIR) + "\\" + name + ".dll", dir_ / ("dist\\" + name + ".dll")))
          << name;
    }
  }
  // Whatever the run came to: none of the planted DLLs was loaded.
  void TearDown() override {
    SetupExe::TearDown();
    EXPECT_EQ(Loaded(), std::vector<std::string>{});
  }
  // The planted DLLs that were loaded.
  std::vector<std::string> Loaded() {
    std::vector<std::string> loaded;
    for (const std::string& f : launcher_testing::FilesUnder(dir_ / "dist\\")) {
      if (f.size() > 7 && f.compare(f.size() - 7, 7, ".loaded") == 0) loaded.push_back(f);
    }
    return loaded;
  }
  // Presses a button of a window of the installer without waiting for what
  // it opens.
  void Press(HWND top, const std::string& text) {
    HWND button = testing_support::FindChild(top, text, L"Button");
    ASSERT_NE(button, nullptr) << text;
    ::PostMessageW(button, BM_CLICK, 0, 0);
  }
  HWND Next(HWND wizard, const std::string& page) {
    Press(wizard, "Дальше >>");
    EXPECT_TRUE(testing_support::PumpUntil(
        [&] { return testing_support::WindowText(wizard) == page; }, 20000))
        << "not reached: " << page << " (at " << testing_support::WindowText(wizard) << ")";
    return wizard;
  }
  void SetPath(HWND wizard, const std::string& path) {
    HWND edit = VisibleEdit(wizard, 0);
    ASSERT_NE(edit, nullptr);
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(base::Wide(path).c_str()));
  }
};

TEST_F(PlantedDlls, UnattendedInstallLoadsNone) {
  ASSERT_NO_FATAL_FAILURE(WriteSmallUpgrade());
  const std::string common = dir_ / "Common", user = dir_ / "User", log = dir_ / "setup.log";
  // Through the copy run, the post-install run (the user folder's network
  // name: mpr.dll) and the final window.
  Start(Auto(common, user) + " /log=\"" + log + "\"");
  EXPECT_EQ(WaitExit(60000), 0u) << launcher_testing::ReadAll(log);
  EXPECT_TRUE(base::Env::Default().FileExists(user + "\\profile.prx"));
}

TEST_F(PlantedDlls, WizardWithBothBrowseWindowsLoadsNone) {
  dir_.Write("dist\\_setup.dat", "PK");
  dir_.Write("Common\\profiles\\profiles.ini", "");
  Start("/nobitmap");
  HWND wizard = WaitWindow("Добро пожаловать", 30000);
  ASSERT_NE(wizard, nullptr);
  Next(wizard, "Вариант установки");
  Next(wizard, "Выбор пути для установки общего раздела");
  // The folder selection window, with its tree of the shell's folders.
  Press(wizard, "Обзор");
  HWND select = WaitWindow("Выбор папки для установки");
  ASSERT_NE(select, nullptr);
  testing_support::PumpMessages(500);
  Press(select, "Отмена");
  ASSERT_TRUE(testing_support::PumpUntil([&] { return !::IsWindow(select) || !::IsWindowVisible(select); }, 10000));

  // The user-only method: the shell's browse window for the common part.
  Press(wizard, "<< Назад");
  ASSERT_TRUE(testing_support::PumpUntil(
      [&] { return testing_support::WindowText(wizard) == "Вариант установки"; }, 20000));
  Press(wizard, "Добавление пользовательского места");
  testing_support::PumpMessages(200);
  Next(wizard, "Путь к общему разделу");
  SetPath(wizard, dir_ / "Common");
  Press(wizard, "Обзор");
  HWND browse = nullptr;
  ASSERT_TRUE(testing_support::PumpUntil([&] { return (browse = testing_support::FindVisibleWindowOf(pi_.dwProcessId, L"#32770")) != nullptr; }, 20000));
  testing_support::PumpMessages(500);
  ::PostMessageW(browse, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(testing_support::PumpUntil([&] { return !::IsWindow(browse); }, 10000));

  ::PostMessageW(wizard, WM_CLOSE, 0, 0);
  EXPECT_NE(AnswerBox("Выход из программы установки", "Прервать"), "<no box>");
  EXPECT_EQ(WaitExit(), 1u);
}

}  // namespace
