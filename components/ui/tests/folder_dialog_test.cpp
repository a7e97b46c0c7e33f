// The browse-for-folder dialog on the system's browse window under Wine:
// preselection, caption, status line, OK state, centring, the copied
// button, keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/strings.h"
#include "base/testing/testing.h"
#include "base/testing/ui_testing_win.h"
#include "base/ui/ui.h"
#include "base/wide_win.h"
#include "components/ui/folder_dialog.h"

namespace components {
namespace {

using testing_support::PumpMessages;
using testing_support::PumpUntil;
using testing_support::TempDir;
using testing_support::WindowText;

const char kPapka[] = "\xCF\xE0\xEF\xEA\xE0";  // "Папка"
const char kTitle[] = "\xCF\xEE\xE8\xF1\xEA \xEF\xE0\xEF\xEA\xE8";  // "Поиск папки"
// Control ids looked up with GetDlgItem on the open dialog window: the folder tree, which gets the
// focus and the posted keys, and the status line, whose text Status reads.
constexpr int kTreeId = 0x3741;
constexpr int kStatusId = 0x3743;

// A shown form at (100, 80) with a 500 x 400 client area; the dialog is owned by it, and the
// centring test measures the dialog against its window and client rectangles.
class OwnerForm : public ui::Form {
 public:
  OwnerForm() {
    Create({.caption = "FolderDialogOwner", .x = 100, .y = 80, .clientWidth = 500, .clientHeight = 400});
  }
};

// Each test gets a fresh temporary folder holding Beta, Marked and the Cyrillic folder, a shown
// owner form and a dialog bound to that owner.
class FolderDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Beta", "Marked", kPapka}) ASSERT_TRUE(env.CreateDir(temp / name));
    // Only Marked holds marker.txt, so in the first test's OnChange rule OK is off for the
    // Cyrillic folder and on for Marked.
    temp.Write("Marked\\marker.txt", "x");
    testing_support::SettleFolders(temp.Path());
    owner.ShowForm();
    PumpMessages();
  }
  std::string Path(const std::string& relative) const { return temp / relative; }
  // Compared with FALSE so that any nonzero BOOL counts as enabled.
  bool OkEnabled(HWND window) const { return ::IsWindowEnabled(::GetDlgItem(window, IDOK)) != FALSE; }
  std::string Status(HWND window) const { return WindowText(::GetDlgItem(window, kStatusId)); }

  // Runs Execute; `inside` acts on the open window (from the dialog's own
  // message loop) and must close it. A window it leaves open is cancelled
  // after a while, so that the test fails rather than hangs.
  bool Run(const std::function<void(HWND)>& inside) {
    // Set only if the hook saw a window with the dialog's title; stays false if Execute returned
    // without one appearing.
    bool ran = false;
    // The title is read when Run starts, so a SetTitle made before Run is what the hook matches; a
    // SetTitle inside `inside` comes after the match.
    testing_support::OnWindow act(dialog.Title(), [&](HWND w) {
      // Lets the messages queued while the window opens be handled before `inside` checks
      // selection, status and OK state.
      PumpMessages(100);
      ran = true;
      inside(w);
      // Recorded after `inside` returns; if `inside` already closed the window, IsWindow fails in
      // CancelLeftOpen and nothing is posted.
      leftOpen = w;
      // A timer with no window posts WM_TIMER to this thread, so the callback runs from the
      // dialog's own message loop 3000 ms later.
      cancelTimer = ::SetTimer(nullptr, 0, 3000, &CancelLeftOpen);
    });
    // The flag is static and outlives each Run, so it is reset before every Execute.
    stayedOpen = false;
    bool chosen = dialog.Execute();
    // Kills a timer that has not fired yet, so a later Run cannot be cancelled by it; clearing
    // leftOpen leaves nothing for a late callback.
    if (cancelTimer) ::KillTimer(nullptr, cancelTimer);
    cancelTimer = 0;
    leftOpen = nullptr;
    EXPECT_TRUE(ran) << "the window was never seen";
    EXPECT_FALSE(stayedOpen) << "the window stayed open";
    return chosen;
  }
  // Static because a timer callback gets no object; it works only through the static members,
  // kills its own timer so it fires once, and posts IDCANCEL, which makes Execute return false.
  static void CALLBACK CancelLeftOpen(HWND, UINT, UINT_PTR timer, DWORD) {
    ::KillTimer(nullptr, timer);
    cancelTimer = 0;
    if (!leftOpen || !::IsWindow(leftOpen)) return;
    stayedOpen = true;
    ::PostMessageW(leftOpen, WM_COMMAND, IDCANCEL, 0);
  }
  static inline HWND leftOpen = nullptr;
  static inline UINT_PTR cancelTimer = 0;
  static inline bool stayedOpen = false;

  base::Env& env = base::Env::Default();
  TempDir temp;
  OwnerForm owner;
  // Declared after owner, and members are built in declaration order, so owner.Handle() is valid
  // here.
  TFolderDialog dialog{owner.Handle()};
};

TEST_F(FolderDialogTest, OpensOnThePathWithCaptionStatusAndOkState) {
  dialog.SetTitle(kTitle);
  dialog.SetText("\xD3\xEA\xE0\xE6\xE8\xF2\xE5 \xEF\xE0\xEF\xEA\xF3.");  // "Укажите папку."
  dialog.SetDirectory(Path(kPapka));
  std::vector<std::string> changes;
  // Records each reported path and enables OK only when the selected folder holds marker.txt.
  dialog.OnChange = [&] {
    changes.push_back(dialog.SelectionPath());
    dialog.EnableOK(env.FileExists(base::IncludeTrailingBackslash(dialog.SelectionPath()) + "marker.txt"));
  };
  int shown = 0, closed = 0;
  dialog.OnShow = [&] { ++shown; };
  dialog.OnClose = [&] { ++closed; };
  bool chosen = Run([&](HWND w) {
    EXPECT_EQ(WindowText(w), kTitle);
    EXPECT_EQ(dialog.SelectionPath(), Path(kPapka)) << "preselected, Cyrillic name exact";
    EXPECT_EQ(dialog.Directory(), Path(kPapka));
    EXPECT_EQ(Status(w), Path(kPapka)) << "the status line shows the path";
    EXPECT_FALSE(OkEnabled(w)) << "the caller's rule: no marker file";
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(w, kTreeId)) << "the focus starts in the folders";
    EXPECT_NE(testing_support::FindChild(w, "\xD3\xEA\xE0\xE6\xE8\xF2\xE5 \xEF\xE0\xEF\xEA\xF3."), nullptr);

    // Moves the selection in the live window; the checks below wait for OnChange to react to it.
    dialog.SetDirectory(Path("Marked"));
    // The dialog answers through its callback; on a busy machine that
    // takes a while.
    testing_support::PumpUntil([&] { return OkEnabled(w) && Status(w) == Path("Marked"); }, 3000);
    EXPECT_EQ(dialog.SelectionPath(), Path("Marked"));
    EXPECT_TRUE(OkEnabled(w));
    EXPECT_EQ(Status(w), Path("Marked"));
    dialog.SetTitle("Other");
    EXPECT_EQ(WindowText(w), "Other");
    // Enter on the tree accepts the dialog, so Execute returns true with Marked as the directory.
    testing_support::PostKey(::GetDlgItem(w, kTreeId), VK_RETURN);
  });
  EXPECT_TRUE(chosen) << "Enter is OK";
  EXPECT_EQ(dialog.Directory(), Path("Marked"));
  // After Execute returns, no window handle is kept.
  EXPECT_EQ(dialog.WindowHandle(), nullptr);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(closed, 1);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back(), Path("Marked"));
}

TEST_F(FolderDialogTest, CancelEmptiesDirectory) {
  dialog.SetDirectory(Path("Beta"));
  int closed = 0;
  dialog.OnClose = [&] { ++closed; };
  bool chosen = Run([&](HWND w) {
    EXPECT_EQ(dialog.SelectionPath(), Path("Beta"));
    // No OnChange is set here, so OK keeps the dialog's own default for a real folder.
    EXPECT_TRUE(OkEnabled(w)) << "a file-system folder with the default options";
    testing_support::PostKey(::GetDlgItem(w, kTreeId), VK_ESCAPE);
  });
  EXPECT_FALSE(chosen);
  EXPECT_EQ(dialog.Directory(), "");
  EXPECT_EQ(closed, 1);
}

TEST_F(FolderDialogTest, AVirtualFolderDisablesOkAndClearsTheStatus) {
  dialog.SetDirectory(Path("Beta"));
  int changes = 0;
  dialog.OnChange = [&] { ++changes; };
  Run([&](HWND w) {
    ASSERT_TRUE(OkEnabled(w));
    const int before = changes;
    // My Computer has a PIDL but no file-system path; FALSE in wParam makes the message read
    // lParam as a PIDL, not a path string.
    UniquePidl drives = SpecialFolderLocation(w, CSIDL_DRIVES);
    ::SendMessageW(w, BFFM_SETSELECTIONW, FALSE, reinterpret_cast<LPARAM>(drives.get()));
    PumpMessages(50);
    EXPECT_EQ(dialog.SelectionPath(), "");
    EXPECT_FALSE(OkEnabled(w));
    EXPECT_EQ(Status(w), "");
    // `before` is taken after the window opened, so only events caused by the new selection are
    // counted.
    EXPECT_EQ(changes, before) << "no OnChange for an item without a path";
    testing_support::PostKey(::GetDlgItem(w, kTreeId), VK_ESCAPE);
  });
}

// Six levels of 28-character names plus "Last" make a path longer than the status line can show.
TEST_F(FolderDialogTest, ALongPathIsShortenedInTheStatusLine) {
  std::string deep = temp.Path();
  for (int i = 0; i < 6; ++i) {
    deep += "A rather long folder name " + std::to_string(i) + "\\";
    ASSERT_TRUE(env.CreateDir(deep));
  }
  deep += "Last";
  ASSERT_TRUE(env.CreateDir(deep));
  testing_support::SettleFolders(temp.Path());
  dialog.SetDirectory(deep);
  Run([&](HWND w) {
    const std::string shown = Status(w);
    EXPECT_EQ(dialog.StatusText(), deep) << "the whole path is kept";
    EXPECT_NE(shown.find("..."), std::string::npos) << shown;
    EXPECT_LT(shown.size(), deep.size());
    // The last five characters, a backslash followed by "Last", must survive the shortening.
    EXPECT_EQ(shown.substr(shown.size() - 5), "\\Last") << "the path's end stays: " << shown;
    testing_support::PostKey(::GetDlgItem(w, kTreeId), VK_ESCAPE);
  });
}

TEST_F(FolderDialogTest, Centring) {
  RECT o{};
  ::GetWindowRect(owner.Handle(), &o);
  // Example: owner window from 100 to 616 and a dialog 300 wide gives left = 100 + (516 - 300) / 2
  // = 208.
  Run([&](HWND w) {  // default: over the owner, a quarter down
    RECT r{};
    ::GetWindowRect(w, &r);
    // A tolerance of 1 allows for the halving rounding either way.
    EXPECT_NEAR(r.left, o.left + ((o.right - o.left) - (r.right - r.left)) / 2, 1);
    EXPECT_EQ(r.top, o.top + (o.bottom - o.top) / 4);
    testing_support::PostKey(::GetDlgItem(w, kTreeId), VK_ESCAPE);
  });
  dialog.SetOptions(dialog.Options() | bfScreenCenter);
  // Setting screen centring is expected to leave parent centring cleared.
  EXPECT_FALSE(dialog.Options() & bfParentCenter);
  Run([&](HWND w) {
    RECT r{}, c{};
    ::GetWindowRect(w, &r);
    ::GetClientRect(w, &c);
    // Screen centring uses the client size: with a 1024-pixel screen and a 300-pixel client width,
    // left = (1024 - 300) / 2 = 362; the top uses a third of the height.
    EXPECT_EQ(r.left, (::GetSystemMetrics(SM_CXSCREEN) - c.right) / 2);
    EXPECT_EQ(r.top, (::GetSystemMetrics(SM_CYSCREEN) - c.bottom) / 3);
    testing_support::PostKey(::GetDlgItem(w, kTreeId), VK_ESCAPE);
  });
  dialog.SetOptions(dialog.Options() & ~bfScreenCenter);
  // With centring off, Left and Top are taken in the owner's client coordinates, which is why the
  // expected point is converted with ClientToScreen.
  dialog.SetLeft(10);
  dialog.SetTop(20);
  Run([&](HWND w) {
    POINT p{10, 20};
    ::ClientToScreen(owner.Handle(), &p);
    RECT r{};
    ::GetWindowRect(w, &r);
    EXPECT_EQ(r.left, p.x);
    EXPECT_EQ(r.top, p.y);
    dialog.SetLeft(30);  // moves the open window
    ::GetWindowRect(w, &r);
    // SetLeft(30) after SetLeft(10) moves the open window 20 pixels right.
    EXPECT_EQ(r.left, p.x + 20);
    testing_support::PostKey(::GetDlgItem(w, kTreeId), VK_ESCAPE);
  });
}

TEST_F(FolderDialogTest, TheCustomButtonIsCopiedIntoTheWindow) {
  ui::Button button(&owner, {.bounds = {10, 10, 90, 25}, .text = "&\xD1\xEE\xE7\xE4\xE0\xF2\xFC",  // "&Создать"
                             .modalResult = ui::kResultOk});
  int clicks = 0;
  button.OnClick = [&] { ++clicks; };
  dialog.SetCustomButton(&button);
  dialog.SetOptions(dialog.Options() | bfResizeCustomButton);
  // OK is on only for Marked, and the copy's enabled state follows OK, so it starts disabled on
  // Beta.
  dialog.OnChange = [&] { dialog.EnableOK(dialog.SelectionPath() == Path("Marked")); };
  dialog.SetDirectory(Path("Beta"));
  Run([&](HWND w) {
    HWND copy = dialog.CustomButtonCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(::GetParent(copy), w);
    EXPECT_EQ(WindowText(copy), button.Text());
    EXPECT_TRUE(::IsWindowVisible(copy));
    // Left of the window's buttons, on their line.
    RECT c{}, cancel{};
    ::GetWindowRect(copy, &c);
    ::GetWindowRect(::GetDlgItem(w, IDCANCEL), &cancel);
    EXPECT_LT(c.right, cancel.left);
    // The copy's top is expected within 8 pixels of Cancel's, that is, on the same line of
    // buttons.
    EXPECT_LE(std::abs(c.top - cancel.top), 8) << c.top << " " << cancel.top;
    EXPECT_FALSE(::IsWindowEnabled(copy)) << "follows OK";
    dialog.SetDirectory(Path("Marked"));
    // The dialog answers through its callback; on a busy machine that
    // takes a while.
    testing_support::PumpUntil([&] { return OkEnabled(w) && Status(w) == Path("Marked"); }, 3000);
    EXPECT_TRUE(OkEnabled(w));
    EXPECT_TRUE(::IsWindowEnabled(copy));
    testing_support::ClickButton(copy);
    EXPECT_EQ(clicks, 1) << "the button's own click";
    EXPECT_EQ(owner.GetModalResult(), ui::kResultNone) << "without the owner's modal result";
    EXPECT_NE(dialog.WindowHandle(), nullptr) << "the window stays open";
    testing_support::PostKey(::GetDlgItem(w, kTreeId), VK_ESCAPE);
  });
  // Once the dialog is closed, no handle to the copy is kept.
  EXPECT_EQ(dialog.CustomButtonCopy(), nullptr);
}

}  // namespace
}  // namespace components
