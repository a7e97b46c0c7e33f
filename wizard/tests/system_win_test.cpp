// Windows only: the system values read from the registry, and the common
// part found in use while a second process holds its lock.
#include <gtest/gtest.h>

#include "base/testing/testing.h"
#include "base/handle_win.h"
#include "base/wide_win.h"
#include "base/winapi_win.h"
#include "wizard/path_rules.h"
#include "wizard/system_info_win.h"

namespace wizard {
namespace {

// Opens the key read-only under HKEY_CURRENT_USER; unlike RegCreateKeyExW this never creates the
// key, so it can show that reading left no key behind.
bool KeyExists(const std::string& key) {
  HKEY h = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, base::Wide(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) {
    return false;
  }
  ::RegCloseKey(h);
  return true;
}

// Creates or opens the key and writes a REG_SZ value whose size counts the terminating null: (size
// + 1) wide characters.
void SetString(const std::string& key, const std::string& name, const std::string& value) {
  HKEY h = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, base::Wide(key).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  const std::wstring v = base::Wide(value);
  ::RegSetValueExW(h, base::Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                   static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(h);
}

TEST(SystemInfoWin, ReadsTheValuesAndCreatesNoKey) {
  // The process id in the key name keeps concurrent test runs apart; the whole tree is deleted at
  // the end.
  const std::string root = "Software\\TevraSetupTests\\Wizard" + std::to_string(::GetCurrentProcessId());
  SetString(root + "\\Shell", "Programs", "C:\\Главное меню\\Программы");
  SetString(root + "\\Owner", "RegisteredOwner", "Иванов Иван");
  SetString(root + "\\Owner", "RegisteredOrganization", "ООО «Ромашка»");
  HKEY h = nullptr;
  ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, base::Wide(root + "\\Owner").c_str(), 0,
                            KEY_ALL_ACCESS, &h),
            ERROR_SUCCESS);
  // A REG_DWORD value, so that ReadRegistryString can be shown to return an empty string for a
  // value of another type.
  const DWORD number = 7;
  ::RegSetValueExW(h, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  ::RegCloseKey(h);

  // The Shell and Owner keys all point into the test tree, so the system values come from the
  // strings just written.
  RegistrySystemInfo info({HKEY_CURRENT_USER, root + "\\Shell", HKEY_CURRENT_USER, root + "\\Owner",
                           root + "\\Owner"});
  EXPECT_EQ(info.ProgramsFolder(), "C:\\Главное меню\\Программы");
  EXPECT_EQ(info.RegisteredOwner(), "Иванов Иван");
  EXPECT_EQ(info.RegisteredOrganization(), "ООО «Ромашка»");
  EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, root + "\\Owner", "Number"), "")
      << "a value that is no string";

  // Every key points at a subkey that does not exist; each read gives an empty string.
  RegistrySystemInfo missing({HKEY_CURRENT_USER, root + "\\Gone", HKEY_CURRENT_USER,
                              root + "\\Gone", root + "\\Gone"});
  EXPECT_EQ(missing.ProgramsFolder(), "");
  EXPECT_EQ(missing.RegisteredOwner(), "");
  EXPECT_FALSE(KeyExists(root + "\\Gone")) << "reading never creates the key";

  ::RegDeleteTreeW(HKEY_CURRENT_USER, base::Wide(root).c_str());
}

// The second process: run as this program with the disabled test below
// chosen; it locks a byte of the file named by WIZARD_LOCK_FILE, says so
// by creating WIZARD_LOCK_READY and holds the lock until that file is
// gone (or a minute has passed).
std::string EnvVar(const wchar_t* name) {
  wchar_t buf[1024];
  const DWORD n = ::GetEnvironmentVariableW(name, buf, 1024);
  // GetEnvironmentVariableW returns 0 for a missing variable. When the value and its null need
  // more than the 1024-character buffer, it returns the size it would need, 1024 or more. Both
  // cases give an empty string.
  return n > 0 && n < 1024 ? base::Narrow(std::wstring_view(buf, n)) : std::string();
}

TEST(CommonPartLockHolder, DISABLED_HoldLock) {
  base::Env& env = base::Env::Default();
  const std::string file = EnvVar(L"WIZARD_LOCK_FILE"), ready = EnvVar(L"WIZARD_LOCK_READY");
  ASSERT_FALSE(file.empty() || ready.empty());
  std::unique_ptr<base::SharedFile> f = env.OpenShared(file, false);
  // Byte 10 is locked before the ready file is written, so the parent never sees the file without
  // the lock.
  ASSERT_TRUE(f && f->TryLock(10, 1));
  ASSERT_TRUE(base::WriteStringToFile(env, ready, "locked"));
  for (int i = 0; i < 600 && env.FileExists(ready); ++i) ::Sleep(100);
}

TEST(CommonPartInUseWin, ASecondProcessHoldsTheLock) {
  base::Env& env = base::Env::Default();
  testing_support::TempDir dir;
  // 64 bytes, so byte 10, which the holder locks, lies inside the file.
  dir.Write("Profiles\\Profiles.dia", std::string(64, 'x'));
  const std::string ready = dir / "ready";
  ASSERT_FALSE(CommonPartInUse(env, dir.Path()));

  wchar_t self[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  // Runs this same test program with only the disabled holder test enabled.
  std::wstring cmd = L"\"" + std::wstring(self, n) +
                     L"\" --gtest_also_run_disabled_tests --gtest_filter=CommonPartLockHolder.*";
  ::SetEnvironmentVariableW(L"WIZARD_LOCK_FILE", base::Wide(dir / "Profiles\\Profiles.dia").c_str());
  ::SetEnvironmentVariableW(L"WIZARD_LOCK_READY", base::Wide(ready).c_str());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // The variables exist only around CreateProcessW: the child gets a copy of this environment, and
  // then they are removed from this process. cmd.data() gives the writable buffer that
  // CreateProcessW needs for its command line.
  const BOOL started =
      ::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  ::SetEnvironmentVariableW(L"WIZARD_LOCK_FILE", nullptr);
  ::SetEnvironmentVariableW(L"WIZARD_LOCK_READY", nullptr);
  ASSERT_TRUE(started);
  // Owns both handles, so they are closed on every way out of the test.
  base::UniqueKernelHandle process(pi.hProcess), thread(pi.hThread);
  // Waits up to 300 times 100 ms for the child to signal that its lock is taken.
  for (int i = 0; i < 300 && !env.FileExists(ready); ++i) ::Sleep(100);
  ASSERT_TRUE(env.FileExists(ready)) << "the second process did not take its lock";

  EXPECT_TRUE(CommonPartInUse(env, dir.Path()));
  // While the lock is held, the check that reports the condition returns a non-empty message.
  EXPECT_NE(CheckCommonPartNotInUse(env, dir.Path()), "");

  // Removing the ready file ends the child's wait loop; exit code 0 means the child's gtest run
  // passed.
  env.RemoveFile(ready);
  ASSERT_EQ(::WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0);
  DWORD code = 1;
  ::GetExitCodeProcess(process.get(), &code);
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(CommonPartInUse(env, dir.Path())) << "the lock went with the process";
}

}  // namespace
}  // namespace wizard
