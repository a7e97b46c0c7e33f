// The Win32 side of extraction: WM_COMMAND progress to a real window, its
// 0xFFFF answer, the thread's messages dispatched during extraction (with
// the busy rule for a call from a handler), the held abort key: its rule
// over a scripted key state, and a real key press through SendInput. The
// key press is system-wide: package_tests holds the desktop lock.
#include "engine/package/package_window_win.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/testing/testing.h"
#include "engine/package/tests/package_test_support.h"

namespace package {
namespace {

using testing_package::BuildPackage;
using testing_package::Note;
using testing_package::Recorder;
using testing_support::TempDir;

constexpr UINT kCommand = 0x1400;

constexpr UINT kNestedMessage = WM_APP + 1;

// An extraction with the window side as the progress window uses it.
int32_t ExtractThroughWindow(PackageReader& reader, const std::string& path, const std::string& destination,
                      const std::string& spec, const NotifyCallback& notify, HWND window, UINT commandId) {
  WindowExtractHost host(window, commandId, SystemKeyDown);
  return reader.ExtractMember(path, destination, spec, notify, nullptr, &host);
}

struct WindowState {
  PackageReader* reader = nullptr;
  std::vector<int> percents;
  int refuseCall = -1;
  std::string package, nestedDest;
  std::vector<int32_t> nested;
};
WindowState* gState = nullptr;

LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_COMMAND && wparam == kCommand) {
    gState->percents.push_back(static_cast<int>(lparam));
    return static_cast<int>(gState->percents.size()) - 1 == gState->refuseCall ? 0xFFFF : 0;
  }
  if (msg == kNestedMessage) {
    // A handler run by the reader's own message pumping calls it again.
    gState->nested.push_back(
        ExtractThroughWindow(*gState->reader, gState->package, gState->nestedDest, "b.txt", nullptr, nullptr, 0));
    return 0;
  }
  return ::DefWindowProcW(window, msg, wparam, lparam);
}

class PackageWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    gState = &state_;
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PackageWindowTest";
    ::RegisterClassW(&wc);
    window_ = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
    std::string big;
    for (int i = 0; big.size() < 300000; ++i) big += std::to_string(i * 7919) + ",";
    dir_.Write("_setup.dat", BuildPackage({{"a.txt", big}, {"b.txt", "b"}}));
    state_.package = dir_ / "_setup.dat";
    state_.reader = &reader_;
    state_.nestedDest = dir_ / "nested";
  }
  void TearDown() override {
    ::DestroyWindow(window_);
    gState = nullptr;
  }

  TempDir dir_;
  PackageReader reader_{base::Env::Default()};
  WindowState state_;
  HWND window_ = nullptr;
};

TEST_F(PackageWindow, ProgressGoesToTheWindowAndMessagesAreDispatched) {
  ASSERT_TRUE(::PostMessageW(window_, kNestedMessage, 0, 0));
  std::vector<Note> notes;
  EXPECT_EQ(ExtractThroughWindow(reader_, state_.package, dir_ / "out", "*.*", Recorder(&notes), window_, kCommand), 2);
  ASSERT_GE(state_.percents.size(), 4u);
  EXPECT_TRUE(std::is_sorted(state_.percents.begin(), state_.percents.end() - 2));
  EXPECT_EQ(state_.percents.back(), 100);
  // The posted message ran during the extraction, and its nested call was
  // refused while the first was running.
  EXPECT_EQ(state_.nested, std::vector<int32_t>{kBusy});
  EXPECT_FALSE(base::Env::Default().FileExists(dir_ / "nested\\b.txt"));
}

TEST_F(PackageWindow, AnAnswerOfFFFFStopsTheExtraction) {
  state_.refuseCall = 1;
  std::vector<Note> notes;
  EXPECT_EQ(ExtractThroughWindow(reader_, state_.package, dir_ / "out", "*.*", Recorder(&notes), window_, kCommand), kFatal);
  EXPECT_EQ(notes.back().entryCode, kAborted);
  EXPECT_EQ(state_.percents.size(), 2u);
  EXPECT_FALSE(base::Env::Default().FileExists(dir_ / "out\\a.txt"));
}

// The key rule over a scripted key state: asked only without a window and
// for a command id that is a virtual-key code.
int gAskedKey = -1;
bool gKeyHeld = false;
bool ScriptedKeyDown(int vk) {
  gAskedKey = vk;
  return gKeyHeld;
}

TEST_F(PackageWindow, TheAbortKeyRule) {
  struct Case {
    bool window;
    UINT command;
    bool held;
    bool abort;
    int asked;  // the key asked about, -1 none
  };
  const Case cases[] = {
      {false, VK_F12, true, true, VK_F12},  {false, VK_F12, false, false, VK_F12},
      {false, 0x41, true, true, 0x41},      {true, VK_F12, true, false, -1},
      {false, 0, true, false, -1},          {false, 0x100, true, false, -1},
      {false, kCommand, true, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "window " << c.window << ", command " << c.command << ", held " << c.held);
    WindowExtractHost host(c.window ? window_ : nullptr, c.command, ScriptedKeyDown);
    gAskedKey = -1;
    gKeyHeld = c.held;
    EXPECT_EQ(host.AbortRequested(), c.abort);
    EXPECT_EQ(gAskedKey, c.asked);
  }
  // Through the reader: a held key stops the extraction at the first refill.
  WindowExtractHost host(nullptr, VK_F12, ScriptedKeyDown);
  gKeyHeld = true;
  std::vector<Note> notes;
  EXPECT_EQ(reader_.ExtractMember(state_.package, dir_ / "out", "*.*", Recorder(&notes), nullptr, &host), kFatal);
  EXPECT_EQ(notes.back().entryCode, kAborted);
  EXPECT_FALSE(base::Env::Default().FileExists(dir_ / "out\\a.txt"));
}

// The real key state: F12 pressed through SendInput. The display must
// report synthetic key presses (Xvfb with Wine does); if it does not, the
// test fails.
TEST_F(PackageWindow, WithoutAWindowTheHeldKeyStops) {
  const WORD key = VK_F12;
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = key;
  ASSERT_EQ(::SendInput(1, &in, sizeof(INPUT)), 1u);
  struct Release {
    INPUT in;
    ~Release() {
      in.ki.dwFlags = KEYEVENTF_KEYUP;
      ::SendInput(1, &in, sizeof(INPUT));
    }
  } release{in};
  ASSERT_TRUE(SystemKeyDown(key)) << "the display does not report a key pressed by SendInput";
  std::vector<Note> notes;
  EXPECT_EQ(ExtractThroughWindow(reader_, state_.package, dir_ / "out", "*.*", Recorder(&notes), nullptr, key),
            kFatal);
  EXPECT_EQ(notes.back().entryCode, kAborted);
  EXPECT_FALSE(base::Env::Default().FileExists(dir_ / "out\\a.txt"));
  // Released: the extraction runs through.
  in.ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(::SendInput(1, &in, sizeof(INPUT)), 1u);
  ASSERT_FALSE(SystemKeyDown(key));
  EXPECT_EQ(ExtractThroughWindow(reader_, state_.package, dir_ / "out2", "*.*", nullptr, nullptr, key), 2);
}

}  // namespace
}  // namespace package
