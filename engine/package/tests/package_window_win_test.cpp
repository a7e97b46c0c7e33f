// The Win32 side of extraction: WM_COMMAND progress to a real window, its
// 0xFFFF answer, the thread's messages dispatched during extraction (with
// the busy rule for a call from a handler), the held abort key.
#include "engine/package/win/package_window_win.h"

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

struct WindowState {
  std::vector<int> percents;
  int refuse_call = -1;
  std::string package, nested_dest;
  std::vector<int32_t> nested;
};
WindowState* g_state = nullptr;

LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_COMMAND && wparam == kCommand) {
    g_state->percents.push_back(static_cast<int>(lparam));
    return static_cast<int>(g_state->percents.size()) - 1 == g_state->refuse_call ? 0xFFFF : 0;
  }
  if (msg == kNestedMessage) {
    // A handler run by the reader's own message pumping calls it again.
    g_state->nested.push_back(
        ExtractMember(g_state->package, g_state->nested_dest, "b.txt", nullptr, nullptr, nullptr, 0));
    return 0;
  }
  return ::DefWindowProcW(window, msg, wparam, lparam);
}

class PackageWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    g_state = &state_;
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
    state_.nested_dest = dir_ / "nested";
  }
  void TearDown() override {
    ::DestroyWindow(window_);
    g_state = nullptr;
  }

  TempDir dir_;
  WindowState state_;
  HWND window_ = nullptr;
};

TEST_F(PackageWindow, ProgressGoesToTheWindowAndMessagesAreDispatched) {
  ASSERT_TRUE(::PostMessageW(window_, kNestedMessage, 0, 0));
  std::vector<Note> notes;
  EXPECT_EQ(ExtractMember(state_.package, dir_ / "out", "*.*", Recorder(&notes), nullptr, window_, kCommand), 2);
  ASSERT_GE(state_.percents.size(), 4u);
  EXPECT_TRUE(std::is_sorted(state_.percents.begin(), state_.percents.end() - 2));
  EXPECT_EQ(state_.percents.back(), 100);
  // The posted message ran during the extraction, and its nested call was
  // refused while the first was running.
  EXPECT_EQ(state_.nested, std::vector<int32_t>{kBusy});
  EXPECT_FALSE(base::Env::Default().FileExists(dir_ / "nested\\b.txt"));
}

TEST_F(PackageWindow, AnAnswerOfFFFFStopsTheExtraction) {
  state_.refuse_call = 1;
  std::vector<Note> notes;
  EXPECT_EQ(ExtractMember(state_.package, dir_ / "out", "*.*", Recorder(&notes), nullptr, window_, kCommand), kFatal);
  EXPECT_EQ(notes.back().entry_code, kAborted);
  EXPECT_EQ(state_.percents.size(), 2u);
  EXPECT_FALSE(base::Env::Default().FileExists(dir_ / "out\\a.txt"));
}

TEST_F(PackageWindow, WithoutAWindowTheHeldKeyStops) {
  const WORD key = VK_F12;
  INPUT in[1] = {};
  in[0].type = INPUT_KEYBOARD;
  in[0].ki.wVk = key;
  ::SendInput(1, in, sizeof(INPUT));
  const bool held = (::GetAsyncKeyState(key) & 0x8000) != 0;
  std::vector<Note> notes;
  const int32_t n = ExtractMember(state_.package, dir_ / "out", "*.*", Recorder(&notes), nullptr, nullptr, key);
  in[0].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(1, in, sizeof(INPUT));
  if (!held) GTEST_SKIP() << "this display does not report synthetic key presses";
  EXPECT_EQ(n, kFatal);
  EXPECT_EQ(notes.back().entry_code, kAborted);
  // Released: the extraction runs through.
  EXPECT_EQ(ExtractMember(state_.package, dir_ / "out2", "*.*", nullptr, nullptr, nullptr, key), 2);
}

}  // namespace
}  // namespace package
