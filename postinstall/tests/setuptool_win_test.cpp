// setuptool.exe run as another program of the family would run it.
#include <gtest/gtest.h>

#include "base/ini.h"
#include "base/strings.h"
#include "base/testing/testing.h"
#include "base/handle_win.h"
#include "base/wide_win.h"
#include "base/winapi_win.h"
#include "shell/shell_link.h"

namespace postinstall {
namespace {

using testing_support::TempDir;

// Runs setuptool.exe (beside this program) with the arguments; its exit code.
DWORD RunTool(const std::string& args) {
  wchar_t self[MAX_PATH];
  DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::string exe = base::ExtractFilePath(base::Narrow(std::wstring_view(self, n))) + "setuptool.exe";
  std::wstring line = base::Wide("\"" + exe + "\" " + args);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
    return 0xFFFF;
  }
  base::UniqueKernelHandle process(pi.hProcess), thread(pi.hThread);
  ::WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 0xFFFF;
  ::GetExitCodeProcess(pi.hProcess, &code);
  return code;
}

TEST(SetupTool, RoutinesFromTheCommandLine) {
  TempDir dir;
  dir.Write("Общая\\Profiles\\Profiles.ini", "");
  dir.Write("Пользователь\\Bin\\Renew32.exe", "exe");
  dir.Write("req.ini", "[NewUser]\r\nCommonPath=" + dir / "Общая" + "\r\nUserPath=" +
                           dir / "Пользователь" + "\r\nName=Иван Петров\r\n");
  EXPECT_EQ(RunTool("addnewuser \"" + dir / "req.ini" + "\""), 0u);
  base::TIniFile req(dir / "req.ini", base::Env::Default());
  std::string id = req.ReadString("Results", "UserID", "");
  EXPECT_EQ(base::TIniFile(dir / "Общая\\Profiles\\Profiles.ini", base::Env::Default())
                .ReadString(id, "Login", ""),
            "IP");

  dir.Write("bad.ini", "[NewUser]\r\nCommonPath=" + dir / "Общая" + "\r\n");
  EXPECT_EQ(RunTool("addnewuser \"" + dir / "bad.ini" + "\""), 1u);
  EXPECT_EQ(base::TIniFile(dir / "bad.ini", base::Env::Default())
                .ReadString("Results", "ErrorStr", ""),
            "Не указан путь к создаваемому пользовательскому каталогу");

  dir.Write("Общая\\Profiles\\Profiles.~mp", "[Тевра-Софт\\Каталоги]\r\n\"a\"=S:1\r\n");
  dir.Write("Общая\\Profiles\\Profiles.err",
            "[Dirs]\r\nRoot=" + dir / "Общая" + "\r\n[Zev32]\r\nVer=2.5\r\n");
  EXPECT_EQ(RunTool("dbmap \"" + dir / "Общая\\Profiles\\Profiles.err" + "\""), 0u);
  EXPECT_TRUE(base::Env::Default().FileExists(dir / "Общая\\Profiles\\Profiles.map"));
  base::Env::Default().RemoveFile(dir / "Общая\\Profiles\\Profiles.~mp");
  EXPECT_EQ(RunTool("dbmap \"" + dir / "Общая\\Profiles\\Profiles.err" + "\""), 1u);
  EXPECT_EQ(base::TIniFile(dir / "Общая\\Profiles\\Profiles.err", base::Env::Default())
                .ReadString("Map", "Error", ""),
            "-1");

  std::string folder = "Тарнел setuptool " + base::IntToStr(::GetCurrentProcessId());
  std::string target = dir / "Пользователь\\Bin\\Renew32.exe";
  EXPECT_EQ(RunTool("link Programs \"" + folder + "\\Обновление\" \"" + target +
                    "\" \" PRG:Zev32\" \"" + dir / "Пользователь\\Bin" + "\""),
            0u);
  std::unique_ptr<shell::ShellPlatform> system = shell::MakeSystemShell(base::Env::Default());
  std::string programs = shell::ShellFolderPath(shell::TShellFolder::sfPrograms, *system);
  shell::TShellLinkData d;
  EXPECT_TRUE(system->LoadLink(programs + folder + "\\Обновление.lnk", &d));
  EXPECT_EQ(d.Target, target);
  EXPECT_EQ(d.Arguments, " PRG:Zev32");
  base::DeleteFolderTree(base::Env::Default(), programs + folder);

  EXPECT_EQ(RunTool("link Programs x \"" + dir / "none.exe" + "\""), 1u);
  EXPECT_EQ(RunTool("link Elsewhere x y"), 2u);
  EXPECT_EQ(RunTool(""), 2u);
}

}  // namespace
}  // namespace postinstall
