// Windows only: the table comparison against the system's, and a second
// process sharing a registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/testing.h"
#include "base/text.h"
#include "base/win/handle.h"
#include "base/win/wide.h"
#include "base/win/winapi.h"
#include "registry/collate.h"
#include "registry/disk_file.h"
#include "registry/share_registry.h"

namespace registry {
namespace {

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TEST(CollateWinTest, TableAgreesWithTheSystem) {
  std::vector<std::string> names;
  const std::string allowed = " !\"%()*+,-./0123456789:;=?ABCDEFGHIJKLMNOPQRSTUVWXYZ\\_abcdefghijklmnopqrstuvwxyz~\xB9";
  for (char c : allowed) names.push_back(std::string(1, c));
  for (int c = 0xC0; c <= 0xFF; ++c) names.push_back(std::string(1, static_cast<char>(c)));
  for (const char* s : {"ab", "a-b", "aB", "Ab", "a b", "-a", "a-", "a--b", "a-b-", "-", "--",
                        "№", "No", "NO", "no", "№a", "Noa", "Nob", "Nn", "N№", "NNo", "a1",
                        "a10", "a9", "Тевра-Софт", "Тевра-софт", "ТЕВРА-СОФТ", "Тевра Софт",
                        "(По умолчанию)", "%Версия%", "Версия", "версия", "Zev32", "zev32",
                        "a_b", "a~b", "a+b", "a=b", "ab-c", "a-bc", "A-b", "a-B", "Ёж"}) {
    names.push_back(s);
  }
  int disagreements = 0;
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      if (a.find('\xA8') != std::string::npos || b.find('\xA8') != std::string::npos) continue;
      int sys = Sign(CompareKeyNames(a, b));
      int table = Sign(TableCompareKeyNames(a, b));
      if (sys != table && ++disagreements <= 20) {
        ADD_FAILURE() << base::AnsiToUtf8(a) << " vs " << base::AnsiToUtf8(b) << ": system "
                      << sys << ", table " << table;
      }
    }
  }
  EXPECT_EQ(disagreements, 0);
}

std::wstring Quote(const std::wstring& arg) { return L"\"" + arg + L"\""; }

// Runs regtool.exe (beside this program) and returns its exit code; its
// standard output goes to *out as Windows-1251.
int RunRegtool(const std::vector<std::string>& args, std::string* out) {
  wchar_t self[MAX_PATH];
  DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring exe(self, n);
  exe = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"regtool.exe";
  std::wstring cmd = Quote(exe);
  for (const std::string& a : args) cmd += L" " + Quote(base::Wide(a));

  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!::CreatePipe(&read_end, &write_end, &sa, 0)) return -1;
  base::UniqueKernelHandle reader(read_end), writer(write_end);
  ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = write_end;
  si.hStdError = write_end;
  si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &si, &pi)) {
    return -1;
  }
  base::UniqueKernelHandle process(pi.hProcess), thread(pi.hThread);
  writer.reset();
  std::string utf8;
  char buf[4096];
  DWORD got = 0;
  while (::ReadFile(reader.get(), buf, sizeof buf, &got, nullptr) && got > 0) utf8.append(buf, got);
  ::WaitForSingleObject(process.get(), 30000);
  DWORD code = 1;
  ::GetExitCodeProcess(process.get(), &code);
  *out = base::Utf8ToAnsi(utf8);
  return static_cast<int>(code);
}

TEST(TwoProcessTest, SecondProcessSharesTheTree) {
  testing_support::TempDir dir;
  std::string file = dir / "shared.prx";
  TShareRegistry reg(file, TShareRegistry::kDefaultSize);
  reg.OpenKey("Тевра-Софт\\First");
  reg.WriteString("v", "from the first");  // in shared memory only, not saved

  std::string out;
  ASSERT_EQ(RunRegtool({"info", file}, &out), 0) << out;
  EXPECT_NE(out.find("attach count: 2"), std::string::npos) << out;
  ASSERT_EQ(RunRegtool({"dump", file}, &out), 0) << out;
  EXPECT_NE(out.find("[Тевра-Софт\\First]\r\n\"v\"=S:\"from the first\""), std::string::npos)
      << out;

  // The second process writes into the shared tree and saves all of it.
  ASSERT_EQ(RunRegtool({"set", file, "Тевра-Софт\\Second", "w", "from the second"}, &out), 0)
      << out;
  EXPECT_EQ(reg.AttachCount(), 1);
  reg.OpenKey("Тевра-Софт\\Second");
  TRegistryTree& tree = reg.Tree();
  EXPECT_EQ(tree.Value(tree.FindChild(tree.CurrentKey(), "w")), "from the second");
  EXPECT_EQ(dir.Read("shared.prx"), SaveTree(tree));

  // A process of its own that finds an error says so and fails.
  EXPECT_EQ(RunRegtool({"set", file, "Elsewhere", "w", "x"}, &out), 1);
  EXPECT_NE(out.find("Реестр: Недопустимый ключ реестра 'Elsewhere'."), std::string::npos) << out;
}

}  // namespace
}  // namespace registry
