// Links written by the real shell and read back through its link object.
#include <gtest/gtest.h>

#include "base/strings.h"
#include "base/testing/testing.h"
#include "base/wide_win.h"
#include "base/winapi_win.h"

#include <objbase.h>

#include "shell/shell_link.h"

namespace shell {
namespace {

// The system's shell, for the whole test program.
ShellPlatform& Shell() {
  // Made once on first use and kept for the whole program, so every test shares one platform
  // object.
  static std::unique_ptr<ShellPlatform> shell = MakeSystemShell(base::Env::Default());
  return *shell;
}

using testing_support::TempDir;

// Reads the value straight from the registry, apart from WinShell, to save and check it; an absent
// or non-REG_SZ value gives "".
std::string RegistryFolder(const wchar_t* name) {
  wchar_t buf[1024];
  DWORD size = sizeof buf;
  if (::RegGetValueW(HKEY_CURRENT_USER,
                     L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", name,
                     RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS) {
    return std::string();
  }
  return base::Narrow(buf);
}

// A uniquely named program folder under the user's Programs menu, removed
// afterwards.
class ProgramsFolder {
 public:
  // Process id and tick count make the name differ between runs and between test programs running
  // side by side.
  ProgramsFolder()
      : name_("Тарнел тест " + base::IntToStr(::GetCurrentProcessId()) + "-" +
              base::IntToStr(::GetTickCount())) {}
  ~ProgramsFolder() {
    // Removed under the Programs folder the shell reports when the object is destroyed.
    base::DeleteFolderTree(base::Env::Default(), ShellFolderPath(TShellFolder::sfPrograms, Shell()) + name_);
  }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

// Puts a value under "Shell Folders" for the test and the old one back
// afterwards.
class ShellFolderValue {
 public:
  // old_ is read before Set overwrites the value.
  ShellFolderValue(const wchar_t* name, const std::string& value)
      : name_(name), old_(RegistryFolder(name)) {
    Set(value);
  }
  // Writes old_ back as REG_SZ, even when it was read as "".
  ~ShellFolderValue() { Set(old_); }

 private:
  void Set(const std::string& value) {
    std::wstring w = base::Wide(value);
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kShellFolders, name_, REG_SZ, w.c_str(),
                      static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
  }
  static constexpr const wchar_t* kShellFolders =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  const wchar_t* name_;
  std::string old_;
};

// The Programs value must exist, so the test runs against a real key; the two guards restore both
// values in reverse order when it ends.
TEST(ShellLinkWin, SpecialFoldersFromTheRegistry) {
  ASSERT_FALSE(RegistryFolder(L"Programs").empty());
  ShellFolderValue programs(L"Programs", "C:\\Пуск\\Программы");
  ShellFolderValue desktop(L"Desktop", "D:\\Стол\\");
  // The stored path has no trailing backslash, so ShellFolderPath adds one; the Desktop path
  // already has one and keeps it.
  EXPECT_EQ(ShellFolderPath(TShellFolder::sfPrograms, Shell()), "C:\\Пуск\\Программы\\");
  EXPECT_EQ(ShellFolderPath(TShellFolder::sfDesktop, Shell()), "D:\\Стол\\");
  EXPECT_EQ(ShellFolderPath(TShellFolder::sfNone, Shell()), "");
}

// Writes into the real Programs folder; ProgramsFolder removes the test's folder afterwards.
TEST(ShellLinkWin, LinksUnderProgramsReadBack) {
  TempDir dir;
  dir.Write("Пользователь\\Bin\\Renew32.exe", "exe");
  ProgramsFolder folder;
  std::string target = dir / "Пользователь\\Bin\\Renew32.exe";

  TLinkInfo info;
  info.ShellFolder = TShellFolder::sfPrograms;
  info.LinkName = folder.Name() + "\\Обновление\\Тарнел ВЭД 2.5";
  info.Target = target;
  info.Arguments = " PRG:Zev32";
  info.WorkingDir = dir / "Пользователь\\Bin";
  // LinkName has no extension; CreateShellLink adds ".lnk" and the folder path.
  ASSERT_TRUE(CreateShellLink(info, base::Env::Default(), Shell()));

  std::string file = ShellFolderPath(TShellFolder::sfPrograms, Shell()) + folder.Name() +
                     "\\Обновление\\Тарнел ВЭД 2.5.lnk";
  ASSERT_TRUE(base::Env::Default().FileExists(file));
  TShellLinkData back;
  ASSERT_TRUE(Shell().LoadLink(file, &back));
  EXPECT_EQ(back.Target, target);
  EXPECT_EQ(back.Arguments, " PRG:Zev32");
  EXPECT_EQ(back.WorkingDir, dir / "Пользователь\\Bin");

  // Written again with other fields: the existing link is replaced.
  info.Arguments = "";
  info.WorkingDir = dir / "Пользователь";
  // Second write: the file exists, so Save skips making folders and the shell replaces the link.
  ASSERT_TRUE(CreateShellLink(info, base::Env::Default(), Shell()));
  ASSERT_TRUE(Shell().LoadLink(file, &back));
  EXPECT_EQ(back.Arguments, "");
  EXPECT_EQ(back.WorkingDir, dir / "Пользователь");
  EXPECT_EQ(back.Target, target);
}

TEST(ShellLinkWin, EveryFieldRoundTrips) {
  TempDir dir;
  dir.Write("prog.exe", "exe");
  TPBShellLink link(base::Env::Default(), Shell());
  link.SetFileName(dir / "Ярлыки\\Полный");
  link.SetTarget(dir / "prog.exe");
  link.SetDescription("Описание ярлыка");
  link.SetArguments("/a \"б в\"");
  link.SetWorkingDir(dir.Path());
  link.SetWindowState(TWindowState::wsMaximized);
  link.SetHotKey('T' | kScCtrl | kScAlt);
  link.SetFileIcon({dir / "prog.exe", 2});
  link.Save();

  TShellLinkData back;
  ASSERT_TRUE(Shell().LoadLink(dir / "Ярлыки\\Полный.lnk", &back));
  EXPECT_EQ(back.Description, "Описание ярлыка");
  EXPECT_EQ(back.Target, dir / "prog.exe");
  EXPECT_EQ(back.Arguments, "/a \"б в\"");
  EXPECT_EQ(back.WorkingDir, dir.Path());
  // Wine's link object does not read the show command back; the file's
  // header holds it at offset 0x3C.
  std::string raw = dir.Read("Ярлыки\\Полный.lnk");
  ASSERT_GE(raw.size(), 0x4Cu);
  // Show command 3 (maximized) as four little-endian bytes.
  EXPECT_EQ(raw.substr(0x3C, 4), std::string("\x03\0\0\0", 4));
  // 'T' is 0x54, and Ctrl and Alt are high-byte flags 2 | 4, so 0x0654.
  EXPECT_EQ(back.HotKey, 0x0654);
  EXPECT_EQ(back.IconFile, dir / "prog.exe");
  EXPECT_EQ(back.IconIndex, 2);
}

TEST(ShellLinkWin, WorksWhenTheThreadAlreadyHasCom) {
  TempDir dir;
  dir.Write("prog.exe", "exe");
  // COM is started on this thread before CreateShellLink, whose own ComScope must then work with
  // it; it is stopped only afterwards.
  ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
  TLinkInfo info;
  info.LinkName = dir / "com";
  info.Target = dir / "prog.exe";
  EXPECT_TRUE(CreateShellLink(info, base::Env::Default(), Shell()));
  ::CoUninitialize();
  EXPECT_TRUE(base::Env::Default().FileExists(dir / "com.lnk"));
}

TEST(ShellLinkWin, UnwritableLinkIsTheLinkError) {
  TempDir dir;
  dir.Write("prog.exe", "exe");
  dir.Write("taken\\x", "");  // a folder where the link file should go
  // With a folder of the link's own name in place, the shell's write fails and Check throws the
  // link error.
  base::Env::Default().CreateDir(dir / "taken\\busy.lnk");
  TPBShellLink link(base::Env::Default(), Shell());
  link.SetFileName(dir / "taken\\busy");
  link.SetTarget(dir / "prog.exe");
  try {
    link.Save();
    ADD_FAILURE() << "saved over a folder";
  } catch (const EPBShellLink& e) {
    EXPECT_EQ(e.Message(), "Ошибка записи ярлыка");
  }
}

}  // namespace
}  // namespace shell
