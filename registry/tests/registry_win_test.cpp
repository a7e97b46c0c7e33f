// Windows only: the table comparison against the system's, and second
// processes sharing a registry, overlapping its flushes or dying with its
// lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "base/text.h"
#include "base/handle_win.h"
#include "base/wide_win.h"
#include "base/winapi_win.h"
#include "registry/collate.h"
#include "registry/disk_file.h"
#include "registry/share_registry.h"
#include "registry/shared_region.h"
#include "registry/tests/registry_test_util.h"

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
                        "a_b", "a~b", "a+b", "a=b", "ab-c", "a-bc", "A-b", "a-B"}) {
    names.push_back(s);
  }
  int disagreements = 0;
  for (const std::string& a : names) {
    for (const std::string& b : names) {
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

// The folder of this program, with a trailing backslash.
std::wstring OwnFolder() {
  wchar_t self[MAX_PATH];
  DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring exe(self, n);
  return exe.substr(0, exe.find_last_of(L'\\') + 1);
}

// A second process with its standard output and error in a pipe.
class ChildProcess {
 public:
  ~ChildProcess() { Kill(); }

  bool Start(const std::wstring& exe, const std::vector<std::string>& args) {
    std::wstring cmd = Quote(exe);
    for (const std::string& a : args) cmd += L" " + Quote(base::Wide(a));
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &sa, 0)) return false;
    reader_.reset(readEnd);
    base::UniqueKernelHandle writer(writeEnd);
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &si, &pi)) {
      return false;
    }
    process_.reset(pi.hProcess);
    base::UniqueKernelHandle thread(pi.hThread);
    return true;
  }

  // Reads the output until `word` appears in it (true) or the process ends.
  bool ReadUntil(const std::string& word) {
    char buf[4096];
    DWORD got = 0;
    while (output_.find(word) == std::string::npos) {
      if (!::ReadFile(reader_.get(), buf, sizeof buf, &got, nullptr) || got == 0) return false;
      output_.append(buf, got);
    }
    return true;
  }
  // Reads the output to its end and waits for the exit code.
  int Finish() {
    ReadUntil(std::string(1, '\0'));
    ::WaitForSingleObject(process_.get(), 30000);
    DWORD code = 1;
    ::GetExitCodeProcess(process_.get(), &code);
    return static_cast<int>(code);
  }
  // Ends the process at once, as a crash would, and waits until it is gone.
  void Kill() {
    if (!process_) return;
    ::TerminateProcess(process_.get(), 9);
    ::WaitForSingleObject(process_.get(), 30000);
    process_.reset();
  }
  // The output so far, as Windows-1251.
  std::string Output() const { return base::Utf8ToAnsi(output_); }

 private:
  base::UniqueKernelHandle process_;
  base::UniqueKernelHandle reader_;
  std::string output_;
};

// Runs regtool.exe (beside this program) and returns its exit code; its
// standard output goes to *out as Windows-1251.
int RunRegtool(const std::vector<std::string>& args, std::string* out) {
  ChildProcess regtool;
  if (!regtool.Start(OwnFolder() + L"regtool.exe", args)) return -1;
  int code = regtool.Finish();
  *out = regtool.Output();
  return code;
}

TEST(TwoProcessTest, SecondProcessSharesTheTree) {
  testing_support::TempDir dir;
  std::string file = dir / "shared.prx";
  TShareRegistry reg(file, TShareRegistry::kDefaultSize, base::Env::Default());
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
  EXPECT_EQ(dir.Read("shared.prx"), testing_util::FileBuilder()
                                        .Node("Тевра-Софт", "", 0, 2)
                                        .Node("First", "", 0, 1)
                                        .Node("v", "from the first", kRegString, 0)
                                        .Node("Second", "", 0, 1)
                                        .Node("w", "from the second", kRegString, 0)
                                        .Bytes());

  // A process of its own that finds an error says so and fails.
  EXPECT_EQ(RunRegtool({"set", file, "Elsewhere", "w", "x"}, &out), 1);
  EXPECT_NE(out.find("Реестр: Недопустимый ключ реестра 'Elsewhere'."), std::string::npos) << out;
}

// ---- processes that die or overlap ------------------------------------------

constexpr wchar_t kHelperFileVariable[] = L"REGISTRY_TEST_FILE";

// The registry file a helper process is told to use.
std::string HelperFile() {
  wchar_t buf[MAX_PATH];
  DWORD n = ::GetEnvironmentVariableW(kHelperFileVariable, buf, MAX_PATH);
  return n == 0 || n >= MAX_PATH ? std::string() : base::Narrow(std::wstring_view(buf, n));
}

// Starts this program as a helper process that runs one of the helper
// modes below on `file`.
bool StartHelper(ChildProcess& child, const std::string& mode, const std::string& file) {
  ::SetEnvironmentVariableW(kHelperFileVariable, base::Wide(file).c_str());
  wchar_t self[MAX_PATH];
  DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  bool started = child.Start(std::wstring(self, n),
                             {"--gtest_also_run_disabled_tests",
                              "--gtest_filter=RegistryHelperProcess.DISABLED_" + mode});
  ::SetEnvironmentVariableW(kHelperFileVariable, nullptr);
  return started;
}

// The registry of the kill test: room for two long values.
constexpr int32_t kKillTestSize = 4 << 20;
// Processes killed by the kill test (each costs a process start); make
// robust asks for more through REGISTRY_KILL_ROUNDS.
int KillRounds() {
  const char* rounds = std::getenv("REGISTRY_KILL_ROUNDS");
  return rounds && std::atoi(rounds) > 0 ? std::atoi(rounds) : 12;
}
// The tree of the kill test: 1500 long values under "Тевра-Софт\\Big"
// (a file of some 300 KB), and "Тевра-Софт\\A" "t", one of two values of
// different lengths, ahead of them in the file.
const std::string kToggles[] = {std::string(1000, 'x'), std::string(10, 'y')};
const std::string kBigValue(200, 'a');
template <typename Registry>
void FillKillTestTree(Registry& reg) {
  reg.OpenKey("Тевра-Софт\\Big");
  for (int k = 0; k < 1500; ++k) reg.WriteString("v" + std::to_string(k), kBigValue);
}
template <typename Registry>
void Toggle(Registry& reg, int which) {
  reg.OpenKey("Тевра-Софт\\A");
  reg.WriteString("t", kToggles[which]);
}

// Helper modes, run only as a second process by the tests below: each says
// a word when it has reached its point and then waits to be killed.
TEST(RegistryHelperProcess, DISABLED_HoldTheRegionLock) {
  const std::string file = HelperFile();
  if (file.empty()) GTEST_SKIP() << "a helper of the two-process tests";
  TShareRegistry reg(file, TShareRegistry::kDefaultSize, base::Env::Default());
  reg.Heap().Lock();
  std::printf("holding the lock\n");
  std::fflush(stdout);
  ::Sleep(INFINITE);
}

TEST(RegistryHelperProcess, DISABLED_DieWhileLoading) {
  const std::string file = HelperFile();
  if (file.empty()) GTEST_SKIP() << "a helper of the two-process tests";
  testing_support::FaultEnv env(base::Env::Default());
  env.onCall = [](testing_support::Op op, const std::string&) {
    if (op != testing_support::Op::kRead) return;
    std::printf("loading\n");
    std::fflush(stdout);
    ::Sleep(INFINITE);
  };
  TShareRegistry reg(file, TShareRegistry::kDefaultSize, env);
}

// Flushes the file over and over, "Тевра-Софт\\A" "t" going from one value
// to the other each time.
TEST(RegistryHelperProcess, DISABLED_FlushInALoop) {
  const std::string file = HelperFile();
  if (file.empty()) GTEST_SKIP() << "a helper of the two-process tests";
  TShareRegistry reg(file, kKillTestSize, base::Env::Default());
  FillKillTestTree(reg);
  for (int i = 0;; ++i) {
    Toggle(reg, i % 2);
    reg.FlushNow();
    if (i == 0) {
      std::printf("flushing\n");
      std::fflush(stdout);
    }
  }
}

// A file with a few keys, saved by a registry that is closed again.
std::string MakeRegistryFile(const std::string& file) {
  TShareRegistry reg(file, TShareRegistry::kDefaultSize, base::Env::Default());
  reg.ImportTextData("[Тевра-Софт\\A]\n\"v\"=S:1\n[Тевра-Софт\\B\\C]\n\"w\"=I:2\n");
  EXPECT_TRUE(reg.FlushNow());
  return SaveTree(reg.Tree());
}

// A process killed while it holds a registry's lock does not stop the
// others: the next opener and change go ahead at once (the system hands the
// abandoned mutex over), on the tree as it was.
TEST(TwoProcessTest, AProcessKilledHoldingTheLockStopsNobody) {
  testing_support::TempDir dir;
  const std::string file = dir / "held.prx";
  const std::string saved = MakeRegistryFile(file);
  TShareRegistry reg(file, TShareRegistry::kDefaultSize, base::Env::Default());
  ChildProcess holder;
  ASSERT_TRUE(StartHelper(holder, "HoldTheRegionLock", file));
  ASSERT_TRUE(holder.ReadUntil("holding the lock")) << holder.Output();
  holder.Kill();

  testing_util::Gate done;
  std::string before;
  bool flushed = false;
  std::thread next([&] {
    TShareRegistry second(file, TShareRegistry::kDefaultSize, base::Env::Default());
    before = SaveTree(second.Tree());
    second.OpenKey("Тевра-Софт\\After");
    flushed = second.FlushNow();
    done.Open();
  });
  if (!done.Wait()) {
    next.detach();
    FAIL() << "the next opener waits for a killed holder";
  }
  next.join();
  EXPECT_EQ(before, saved);
  EXPECT_TRUE(flushed);
  reg.OpenKey("Тевра-Софт\\Again");
  EXPECT_EQ(reg.Tree().ChildCount(reg.Tree().Root()), 4);
}

// The first opener is killed while it loads the file, holding the lock: the
// opener that was waiting for the lock must load the file itself, not attach
// to the part of a tree the dead one left. (On Windows the waiter can run
// before the system has closed the dead process's handles, so the region
// may still be there; the test keeps it there to make that certain.)
TEST(TwoProcessTest, AFirstOpenerKilledWhileLoadingLeavesNoHalfTree) {
  testing_support::TempDir dir;
  const std::string file = dir / "loading.prx";
  const std::string saved = MakeRegistryFile(file);
  ChildProcess loader;
  ASSERT_TRUE(StartHelper(loader, "DieWhileLoading", file));
  ASSERT_TRUE(loader.ReadUntil("loading")) << loader.Output();
  std::unique_ptr<SharedRegion> kept =
      OpenSharedRegion(SharedNameFor(file), TShareRegistry::kDefaultSize);
  ASSERT_FALSE(kept->Created());

  const int waits = NamedLockWaits();
  testing_util::Gate done;
  std::string got, error;
  std::thread waiter([&] {
    try {
      TShareRegistry reg(file, TShareRegistry::kDefaultSize, base::Env::Default());
      got = SaveTree(reg.Tree());
    } catch (const base::EError& e) {
      error = e.Message();
    }
    done.Open();
  });
  EXPECT_TRUE(testing_util::WaitUntil([&] { return NamedLockWaits() > waits; }))
      << "the second opener did not wait for the loader";
  loader.Kill();
  if (!done.Wait()) {
    waiter.detach();
    FAIL() << "the waiting opener is stuck";
  }
  waiter.join();
  EXPECT_EQ(error, "");
  EXPECT_EQ(got, saved);
}

// Two processes flush one file: a flush of this process held up behind its
// own first writer must not put its older snapshot over the newer one that
// another process wrote meanwhile; the file ends with the newest tree of
// both processes' changes.
TEST(TwoProcessTest, AnEarlierFlushNeverWritesOverALaterOneOfAnotherProcess) {
  testing_support::TempDir dir;
  const std::string file = dir / "order.prx";
  const std::thread::id mainThread = std::this_thread::get_id();
  testing_support::FaultEnv env(base::Env::Default());
  env.skipSleeps = false;
  testing_util::Gate firstAtFile, firstGo, secondQueued, secondGo;
  std::atomic<bool> heldFirst{false};
  std::atomic<int> backgroundOpens{0};
  env.onCall = [&](testing_support::Op op, const std::string& path) {
    if (path != file || std::this_thread::get_id() == mainThread) return;
    if (op == testing_support::Op::kOpenShared) ++backgroundOpens;
    if (op == testing_support::Op::kLock && !heldFirst.exchange(true)) {
      firstAtFile.Open();
      firstGo.Wait();
    }
  };
  env.onSleep = [&](int) {
    if (std::this_thread::get_id() == mainThread || secondGo.IsOpen()) return;
    secondQueued.Open();
    secondGo.Wait();
  };

  TShareRegistry reg(file, TShareRegistry::kDefaultSize, env);
  testing_util::OpenOnExit release{{&firstGo, &secondGo}};
  reg.OpenKey("Тевра-Софт\\First");
  reg.WriteString("v", "first");
  reg.Flush();
  ASSERT_TRUE(firstAtFile.Wait());
  reg.WriteString("v", "second");
  reg.Flush();
  ASSERT_TRUE(secondQueued.Wait());
  firstGo.Open();
  std::string out;
  ASSERT_EQ(RunRegtool({"set", file, "Тевра-Софт\\Second", "w", "from the second"}, &out), 0)
      << out;
  secondGo.Open();
  ASSERT_TRUE(reg.WaitForFlushes(5000));

  reg.OpenKey("Тевра-Софт\\Second");
  ASSERT_NE(reg.Tree().FindChild(reg.Tree().CurrentKey(), "w"), -1);
  EXPECT_EQ(dir.Read("order.prx"), SaveTree(reg.Tree()));
  EXPECT_EQ(backgroundOpens.load(), 1) << "the overtaken flush must not touch the file";
}

// Two processes flush one file, one of them a helper that changes the
// shared tree and writes it over and over and is killed at a random
// moment, in the middle of a flush or between two: each time the next
// opener loads a whole tree, the old or the new one, with every value as it
// was set, and the file then loads in place as well (a program of the family
// reads it there). The toggled value makes every other flush shrink the
// file.
TEST(TwoProcessTest, AWriterKilledInTheMiddleOfAFlushLeavesAWholeTree) {
  testing_support::TempDir dir;
  const std::string file = dir / "killed.prx";
  std::mt19937 random(12345);
  const int wanted = KillRounds();
  // The rounds stop in time for the watchdog, however slow a loaded
  // machine makes them; the figure says how many were run.
  const auto stopBy = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  int rounds = 0, fromCopy = 0;
  for (; rounds < wanted && !::testing::Test::HasFailure() &&
         std::chrono::steady_clock::now() < stopBy;
       ++rounds) {
    SCOPED_TRACE("round " + std::to_string(rounds));
    {
      TShareRegistry reg(file, kKillTestSize, base::Env::Default());
      ChildProcess writer;
      ASSERT_TRUE(StartHelper(writer, "FlushInALoop", file));
      ASSERT_TRUE(writer.ReadUntil("flushing")) << writer.Output();
      // This process writes the same file meanwhile, now and then.
      const auto until =
          std::chrono::steady_clock::now() +
          std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 150)(random));
      while (std::chrono::steady_clock::now() < until) {
        reg.FlushNow();
        ::Sleep(10);
      }
      writer.Kill();
    }
    if (base::Env::Default().FileExists(PendingCopyName(file))) ++fromCopy;

    // Nobody has the registry open now: the next opener loads the file.
    std::string error;
    try {
      TShareRegistry loaded(file, kKillTestSize, base::Env::Default());
    } catch (const base::EError& e) {
      error = e.Message();
    }
    ASSERT_EQ(error, "");
    std::string bytes;
    ASSERT_TRUE(base::ReadFileToString(base::Env::Default(), file, &bytes));
    testing_util::BlockTree t(kKillTestSize, "KILL LOADED");
    try {
      base::MemoryFile source(bytes);
      LoadTree(t.tree, source, file);
    } catch (const base::EError& e) {
      error = e.Message();
    }
    ASSERT_EQ(error, "");
    const int32_t big = t.tree.FindChild(t.tree.Root(), "Big");
    ASSERT_NE(big, -1);
    int count = 0, whole = 0;
    for (int32_t c = t.tree.FirstChild(big); c != -1; c = t.tree.Next(c), ++count) {
      if (t.tree.Value(c) == kBigValue) ++whole;
    }
    EXPECT_EQ(count, 1500);
    EXPECT_EQ(whole, 1500);
    const int32_t a = t.tree.FindChild(t.tree.Root(), "A");
    ASSERT_NE(a, -1);
    const std::string toggle = t.tree.Value(t.tree.FindChild(a, "t"));
    EXPECT_TRUE(toggle == kToggles[0] || toggle == kToggles[1]);
    EXPECT_FALSE(base::Env::Default().FileExists(PendingCopyName(file)));
  }
  std::printf("[ figure ] writers killed: %d, pending copies left by them: %d\n", rounds,
              fromCopy);
}

}  // namespace
}  // namespace registry
