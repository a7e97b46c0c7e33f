// setup.exe as a process under Wine, for the process tests: a distribution
// folder with the installer and its description, the installer started
// with its TEMP in the test's folder, its windows found by caption, its
// exit code and the largest memory it used read, its installed trees
// listed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/strings.h"
#include "base/testing/testing.h"
#include "base/text.h"
#include "base/testing/ui_testing_win.h"
#include "base/wide_win.h"
#include "base/winapi_win.h"
#include "engine/package/zip_writer.h"
// (after windows.h)
#include <psapi.h>

namespace launcher_testing {

inline constexpr char kDescription[] =
    "[Common]\r\nProgram=Проба\r\nVersion=2.0\r\nDefaultFolder=Tevra\r\nProgramFolder=Proba\r\n"
    "[Params]\r\nCommandLine=Bin\\proba.exe\r\n";

// Every file under a folder, relative, sorted; with `folders`, every
// folder too (with a trailing "\").
inline std::vector<std::string> FilesUnder(const std::string& root, const std::string& rel = "",
                                           bool folders = false) {
  std::vector<std::string> out;
  std::vector<base::DirEntry> entries;
  base::Env::Default().ListDir(root + rel, &entries);
  for (const base::DirEntry& e : entries) {
    if (e.attributes & base::kAttrDirectory) {
      if (folders) out.push_back(rel + e.name + "\\");
      for (std::string& f : FilesUnder(root, rel + e.name + "\\", folders)) out.push_back(std::move(f));
    } else {
      out.push_back(rel + e.name);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

inline std::string ReadAll(const std::string& path) {
  std::string data;
  return base::ReadFileToString(base::Env::Default(), path, &data) ? data : "<missing>";
}

class SetupExe : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("temp\\.keep", "");
    dir_.Write("dist\\setup.ini", kDescription);
    ASSERT_TRUE(base::Env::Default().CopyFileTo(testing_support::HostPath(SETUP_EXE),
                                                dir_ / "dist\\setup.exe"));
  }
  void TearDown() override {
    if (pi_.hProcess) WaitExit(0);
  }

  // Starts the installer with its TEMP and its local data folder (the
  // journals of its copy runs) in the test's folder (this process keeps
  // its own).
  void Start(const std::string& params) {
    std::wstring temp = base::Wide(dir_ / "temp"), data = base::Wide(dir_ / "data");
    wchar_t oldTemp[MAX_PATH] = L"", oldTmp[MAX_PATH] = L"", oldData[MAX_PATH] = L"";
    DWORD hadTemp = ::GetEnvironmentVariableW(L"TEMP", oldTemp, MAX_PATH);
    DWORD hadTmp = ::GetEnvironmentVariableW(L"TMP", oldTmp, MAX_PATH);
    DWORD hadData = ::GetEnvironmentVariableW(L"LOCALAPPDATA", oldData, MAX_PATH);
    ::SetEnvironmentVariableW(L"TEMP", temp.c_str());
    ::SetEnvironmentVariableW(L"TMP", temp.c_str());
    ::SetEnvironmentVariableW(L"LOCALAPPDATA", data.c_str());
    std::wstring cmd = base::Wide("\"" + (dir_ / "dist\\setup.exe") + "\" " + params);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    BOOL started = ::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    nullptr, &si, &pi_);
    ::SetEnvironmentVariableW(L"TEMP", hadTemp ? oldTemp : nullptr);
    ::SetEnvironmentVariableW(L"TMP", hadTmp ? oldTmp : nullptr);
    ::SetEnvironmentVariableW(L"LOCALAPPDATA", hadData ? oldData : nullptr);
    ASSERT_TRUE(started);
    ::CloseHandle(pi_.hThread);
    peakWorkingSet_ = peakPrivate_ = 0;
  }
  HWND WaitWindow(const std::string& caption, int timeoutMs = 20000) {
    HWND h = nullptr;
    testing_support::PumpUntil(
        [&] { return (h = testing_support::FindTopWindowOf(pi_.dwProcessId, caption)) != nullptr; },
        timeoutMs);
    return h;
  }
  // Waits for the end (killing the process after the timeout: 999), and
  // meanwhile takes the largest memory figures the system reports for it.
  DWORD WaitExit(DWORD timeoutMs = 20000) {
    DWORD code = 999;
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
      SampleMemory();
      const ULONGLONG now = ::GetTickCount64();
      const DWORD wait = now >= deadline ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 100));
      if (::WaitForSingleObject(pi_.hProcess, wait) == WAIT_OBJECT_0) {
        ::GetExitCodeProcess(pi_.hProcess, &code);
        break;
      }
      if (wait == 0) {
        ::TerminateProcess(pi_.hProcess, 99);
        ::WaitForSingleObject(pi_.hProcess, 10000);
        break;
      }
    }
    ::CloseHandle(pi_.hProcess);
    pi_ = {};
    return code;
  }
  // A package of one common and one user file, and an earlier
  // installation's profile list and database map image in the common part.
  void WriteSmallUpgrade() {
    {
      auto out = base::Env::Default().OpenWrite(dir_ / "dist\\_setup.dat");
      ASSERT_TRUE(out);
      package::ZipWriter zip(*out, 6);
      ASSERT_TRUE(zip.AddBytes({"Common\\readme.txt", 0x58210000}, "common part"));
      ASSERT_TRUE(zip.AddBytes({"User\\readme.txt", 0x58210000}, "user part"));
      ASSERT_TRUE(zip.Finish());
      ASSERT_TRUE(out->Close());
    }
    const std::string sample = testing_support::SourceDir() + "samples\\tarnel\\product\\Common\\Profiles\\";
    for (const char* name : {"Profiles.ini", "Profiles.~mp"}) {
      std::string bytes;
      ASSERT_TRUE(base::ReadFileToString(base::Env::Default(), sample + name, &bytes)) << name;
      dir_.Write(std::string("Common\\Profiles\\") + name, bytes);
    }
  }
  // Ends the installer at once, as a crash or a killed task would.
  void Kill() {
    ::TerminateProcess(pi_.hProcess, 9);
    ::WaitForSingleObject(pi_.hProcess, 10000);
    ::CloseHandle(pi_.hProcess);
    pi_ = {};
  }
  void SampleMemory() {
    PROCESS_MEMORY_COUNTERS_EX m{};
    m.cb = sizeof m;
    if (::K32GetProcessMemoryInfo(pi_.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m),
                                  sizeof m)) {
      peakWorkingSet_ = std::max<uint64_t>(peakWorkingSet_, m.PeakWorkingSetSize);
      peakPrivate_ = std::max<uint64_t>(peakPrivate_, m.PeakPagefileUsage);
    }
  }
  // The box with this caption: its text; its OK button pressed.
  std::string AnswerBox(const std::string& caption, const std::string& button = "OK",
                        int timeoutMs = 20000) {
    HWND box = WaitWindow(caption, timeoutMs);
    if (!box) return "<no box>";
    const std::vector<std::string> texts = testing_support::ChildTexts(box, L"Static");
    testing_support::ClickButton(testing_support::FindChild(box, button, L"Button"));
    std::string all;
    for (const std::string& t : texts) all += t;
    return all;
  }
  bool TempIsEmpty() {
    std::vector<base::DirEntry> e;
    base::Env::Default().ListDir(dir_ / "temp", &e);
    return e.size() == 1;  // .keep
  }
  // The command line of an unattended run into these folders.
  static std::string Auto(const std::string& common, const std::string& user) {
    return "/auto \"" + base::ExcludeTrailingBackslash(common) + "\" \"" +
           base::ExcludeTrailingBackslash(user) + "\"";
  }

  // The lines of an install log, Windows-1251, without their times
  // ("YYYY-MM-DD HH:MM:SS.mmm ").
  std::vector<std::string> LogLines(const std::string& path) {
    std::string data;
    if (!base::ReadFileToString(base::Env::Default(), path, &data)) return {};
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = data.find("\r\n", start)) != std::string::npos; start = end + 2) {
      const std::string line = data.substr(start, end - start);
      EXPECT_GT(line.size(), 24u) << line;
      EXPECT_EQ(line[4], '-') << line;
      EXPECT_EQ(line[19], '.') << line;
      lines.push_back(base::Utf8ToAnsi(line.substr(std::min<size_t>(24, line.size()))));
    }
    EXPECT_EQ(start, data.size()) << "a line without its end";
    return lines;
  }

  testing_support::TempDir dir_;
  PROCESS_INFORMATION pi_{};
  uint64_t peakWorkingSet_ = 0;  // bytes
  uint64_t peakPrivate_ = 0;     // committed bytes (PeakPagefileUsage)
};

}  // namespace launcher_testing
