// The components as windows under Wine: the wait window's counts, the
// group box's children and transparent hits, the progress bar's Smooth
// switch, FocusNextOrPress, the label's and panels' window behaviour.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/testing/testing.h"
#include "base/testing/ui_testing_win.h"
#include "base/ui/ui.h"
#include "components/markup.h"
#include "components/ui/draw_label.h"
#include "components/ui/group_box.h"
#include "components/ui/page_control.h"
#include "components/ui/progress_bar.h"
#include "components/ui/tip_panels.h"
#include "components/ui/wait_form.h"

namespace components {
namespace {

using testing_support::CaptureClient;
using testing_support::PumpMessages;

// Gives each test a top-level form with a client area of width by height pixels (400 by 300 unless
// given), to parent the controls under test.
class TestForm : public ui::Form {
 public:
  explicit TestForm(int width = 400, int height = 300) {
    Create({.caption = "\xCF\xF0\xEE\xE2\xE5\xF0\xEA\xE0", .clientWidth = width, .clientHeight = height});
  }
};

// A null handle, as the wait window's handle is when none exists, counts as hidden.
bool Visible(HWND h) { return h && IsWindowVisible(h); }

// ------------------------------------------------------------- wait window

TEST(WaitWindow, CountsShowAndHide) {
  // No earlier Show may still be outstanding, since the counts checked below start from zero.
  ASSERT_EQ(TTevraWaitSmallForm::WindowHandle(), nullptr);
  HWND first = TTevraWaitSmallForm::Show("\xCF\xEE\xE4\xE3\xEE\xF2\xEE\xE2\xEA\xE0...");  // "Подготовка..."
  PumpMessages();
  ASSERT_TRUE(Visible(first));
  // A second Show while the window is up reuses the same window and raises the count to 2 rather
  // than opening another.
  HWND second = TTevraWaitSmallForm::Show("<b>Second</b> text");
  EXPECT_EQ(second, first) << "one window shared by both callers";
  EXPECT_EQ(TTevraWaitSmallForm::ShowCount(), 2);
  // The first Hide only lowers the count to 1, so the window stays and keeps the text of the
  // latest Show.
  TTevraWaitSmallForm::Hide();
  PumpMessages();
  EXPECT_TRUE(Visible(first)) << "one user left";
  EXPECT_EQ(TTevraWaitSmallForm::CurrentText(), "<b>Second</b> text");
  // The first Static child is taken as the label; its window text is compared with the mark-up
  // stripped.
  HWND label = FindWindowExW(first, nullptr, L"Static", nullptr);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(testing_support::WindowText(label), "Second text") << "screen readers get the text without tags";
  // The count reaching zero destroys the window and clears the shared handle.
  TTevraWaitSmallForm::Hide();
  EXPECT_FALSE(IsWindow(first)) << "the last Hide destroys it";
  EXPECT_EQ(TTevraWaitSmallForm::WindowHandle(), nullptr);
  // Without a window, Hide, Suspend and Resume do nothing.
  TTevraWaitSmallForm::Hide();
  TTevraWaitSmallForm::Suspend();
  TTevraWaitSmallForm::Resume();
  // Extra Hide, Suspend and Resume calls leave both counters at zero rather than pushing them
  // below it.
  EXPECT_EQ(TTevraWaitSmallForm::ShowCount(), 0);
  EXPECT_EQ(TTevraWaitSmallForm::SuspendCount(), 0);
  EXPECT_EQ(TTevraWaitSmallForm::WindowHandle(), nullptr);
}

TEST(WaitWindow, SuspendNestsAndAShowWhileSuspendedStaysHidden) {
  HWND w = TTevraWaitSmallForm::Show("one");
  // Suspensions nest: the window hides at the first Suspend and needs as many Resume calls to show
  // again.
  TTevraWaitSmallForm::Suspend();
  TTevraWaitSmallForm::Suspend();
  EXPECT_FALSE(Visible(w));
  TTevraWaitSmallForm::Show("two");  // while suspended: text only
  EXPECT_FALSE(Visible(w));
  EXPECT_EQ(TTevraWaitSmallForm::CurrentText(), "two");
  TTevraWaitSmallForm::Resume();
  EXPECT_FALSE(Visible(w)) << "one suspension left";
  EXPECT_EQ(TTevraWaitSmallForm::SuspendCount(), 1);
  TTevraWaitSmallForm::Resume();
  EXPECT_TRUE(Visible(w));
  EXPECT_NE(GetForegroundWindow(), w) << "shown again without taking the activation";
  // Destroyed while suspended, the next window starts unsuspended.
  TTevraWaitSmallForm::Suspend();
  // One Suspend and then two Hides, matching the Show calls "one" and "two", destroy the window
  // while a suspension is still counted; that count goes with it.
  TTevraWaitSmallForm::Hide();
  TTevraWaitSmallForm::Hide();
  EXPECT_EQ(TTevraWaitSmallForm::WindowHandle(), nullptr);
  EXPECT_EQ(TTevraWaitSmallForm::SuspendCount(), 0);
  HWND again = TTevraWaitSmallForm::Show("three");
  EXPECT_TRUE(Visible(again));
  {
    // WaitWindowSuspension suspends for its scope: the window is hidden while the object lives and
    // shown again when it goes out of scope.
    WaitWindowSuspension aroundABox;
    EXPECT_FALSE(Visible(again));
  }
  EXPECT_TRUE(Visible(again));
  TTevraWaitSmallForm::Hide();
}

// The window made through a WaitWindow shows its failures through the
// run's message service, which logs every box.
TEST(WaitWindow, ItsBoxesGoThroughTheServiceGiven) {
  testing_support::ScriptedMessages messages;
  // The service given to WaitWindow must be the one ui::MessagesFor returns for the window it
  // shows; the two are compared by address.
  WaitWindow wait(messages);
  wait.Show("x");
  HWND w = TTevraWaitSmallForm::WindowHandle();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(&ui::MessagesFor(w), &messages);
  // WaitWindow::Hide brings the shared count back to zero, so no window is left over for later
  // tests.
  wait.Hide();
  EXPECT_EQ(TTevraWaitSmallForm::WindowHandle(), nullptr);
}

TEST(WaitWindow, GeometryTopMostAndNoActivation) {
  // An owner form is shown and activated first, so the check below can tell whether the wait
  // window takes the activation.
  TestForm owner;
  owner.ShowForm();
  PumpMessages();
  HWND active = GetActiveWindow();
  HWND w = TTevraWaitSmallForm::Show("x");
  PumpMessages();
  EXPECT_EQ(GetActiveWindow(), active) << "shown without activating";
  RECT wr, cr;
  GetWindowRect(w, &wr);
  GetClientRect(w, &cr);
  // The client area is fixed at 250 by 91 pixels, and the window rect has the same width.
  EXPECT_EQ(cr.right, 250);
  EXPECT_EQ(cr.bottom, 91);
  EXPECT_EQ(wr.right - wr.left, 250) << "no border";
  // Centred on the primary screen and clamped at 0: on a 1024-pixel-wide screen, left is (1024 -
  // 250) / 2 = 387.
  EXPECT_EQ(wr.left, std::max(0, (GetSystemMetrics(SM_CXSCREEN) - 250) / 2));
  EXPECT_EQ(wr.top, std::max(0, (GetSystemMetrics(SM_CYSCREEN) - 91) / 2));
  EXPECT_TRUE(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_FALSE(GetWindowLongW(w, GWL_STYLE) & (WS_CAPTION | WS_SYSMENU));
  // The icon at (19, 28) is drawn (not the plain face colour).
  testing_support::Picture pic = CaptureClient(w);
  // Counts face-coloured pixels in the 32 by 32 square from (19, 28) to (51, 60); fewer than 1024
  // - 50 = 974 means more than 50 pixels differ from the face, so something was drawn there.
  EXPECT_LT(pic.Count({19, 28, 51, 60}, GetSysColor(COLOR_BTNFACE)), 32 * 32 - 50);
  TTevraWaitSmallForm::Hide();
}

// ---------------------------------------------------------------- group box

TEST(GroupBox, ChildrenGetTheDisplayRect) {
  TestForm form;
  // Each case gives the caption, the border width at creation, the value then passed to
  // SetBorderWidth (-100 for no call), whether a caption band pushes the top down, and the
  // expected extra inset on each side.
  struct Case {
    std::string caption;
    int borderWidth;
    int setBorderWidth;  // then, -100: none
    bool captionBand;
    int inset;
  } cases[] = {
      {"\xC3\xF0\xF3\xEF\xEF\xE0", 0, -100, true, 0},  // "Группа"
      {"", 0, -100, false, 0},                           // no caption: no band
      {"Caption", 0, -1, true, 0},                       // -1 is ignored
      {"Caption", 0, 5, true, 5},                        // 5 on every side
  };
  for (const Case& c : cases) {
    // Each case gets a new box with a client-aligned child; the child's bounds show the area the
    // box leaves for its children.
    TTevraGroupBox box(&form, {.bounds = {10, 10, 200, 150}, .caption = c.caption, .borderWidth = c.borderWidth,
                               .roundedFrame = true});
    ui::Panel child(&box, {.bounds = {0, 0, 10, 10}, .align = ui::Align::kClient});
    if (c.setBorderWidth != -100) box.SetBorderWidth(c.setBorderWidth);
    ui::Rect b = child.Bounds();
    SIZE zero{};
    // The expected band height is the height of "0" in the box's own font, so the expectation
    // follows whatever font is in use.
    HDC dc = GetDC(box.Handle());
    SelectObject(dc, box.Font());
    GetTextExtentPoint32W(dc, L"0", 1, &zero);
    ReleaseDC(box.Handle(), dc);
    // Each side keeps a 2-pixel margin plus the border width; in the last case x = 2 + 5 = 7, and
    // y = 7 plus the band height.
    EXPECT_EQ(b.x, 2 + c.inset) << c.caption;
    EXPECT_EQ(b.y, 2 + c.inset + (c.captionBand ? zero.cy : 0)) << c.caption;
    EXPECT_EQ(b.Right(), 199 - 2 - c.inset) << c.caption;
    EXPECT_EQ(b.Bottom(), 149 - 2 - c.inset) << c.caption;
  }
}

TEST(GroupBox, OnATabSheetTakesTheRoundedLook) {
  TestForm form;
  TTevraPageControl pages(&form, {.bounds = {0, 0, 300, 200}});
  TTevraTabSheet* sheet = pages.AddPage("One");
  TTevraGroupBox box(sheet, {.bounds = {5, 5, 100, 80}, .caption = "x"});
  // The box whose parent is a tab sheet reports RoundedFrame without being asked, while the same
  // box on the plain form does not.
  EXPECT_TRUE(box.RoundedFrame());
  TTevraGroupBox plain(&form, {.bounds = {5, 5, 100, 80}, .caption = "x"});
  EXPECT_FALSE(plain.RoundedFrame());
}

// ------------------------------------------------------------- progress bar

TEST(ProgressBar, SmoothStyleAndSixteenBitPositions) {
  TestForm form;
  // bar has the range 0..200, position 120 and the default smoothness; blocks is made with smooth
  // false. Both are checked through the Smooth property and through the PBS_SMOOTH window style.
  TSmoothProgressBar bar(&form, {.bounds = {10, 10, 300, 25}, .max = 200, .position = 120});
  TSmoothProgressBar blocks(&form, {.bounds = {10, 40, 300, 25}, .smooth = false});
  EXPECT_TRUE(bar.Smooth());
  EXPECT_TRUE(GetWindowLongW(bar.Handle(), GWL_STYLE) & PBS_SMOOTH);
  EXPECT_FALSE(blocks.Smooth());
  EXPECT_FALSE(GetWindowLongW(blocks.Handle(), GWL_STYLE) & PBS_SMOOTH);
  EXPECT_EQ(bar.Position(), 120);
  EXPECT_EQ(bar.Max(), 200);
  EXPECT_EQ(bar.Min(), 0);
  // 70000 exceeds both the 16-bit limit 65535 and the maximum 200, and the position read back is
  // 200, the top of the range.
  bar.SetPosition(70000);
  EXPECT_EQ(bar.Position(), 200) << "positions are 16-bit and within the range";
}

// -------------------------------------------------------- FocusNextOrPress

TEST(FocusNextOrPress, SkipsWhatCannotTakeTheFocusAndPressesAtTheEnd) {
  TestForm form;
  // Of the controls made here, only a, inPanel and last can take the focus; each of the others
  // fails one condition: hidden, disabled, not a tab stop, or inside a hidden panel.
  ui::Edit a(&form, {.bounds = {10, 10, 100, 21}});
  ui::Edit hidden(&form, {.bounds = {10, 40, 100, 21}, .visible = false});
  ui::Edit disabled(&form, {.bounds = {10, 70, 100, 21}, .enabled = false});
  ui::Edit noTab(&form, {.bounds = {10, 100, 100, 21}, .tabStop = false});
  ui::Panel hiddenPanel(&form, {.bounds = {150, 10, 100, 100}, .visible = false});
  ui::Edit inHiddenPanel(&hiddenPanel, {.bounds = {5, 5, 80, 21}});
  ui::Panel panel(&form, {.bounds = {150, 120, 100, 100}});
  ui::Edit inPanel(&panel, {.bounds = {5, 5, 80, 21}});
  ui::Edit last(&form, {.bounds = {10, 130, 100, 21}});
  int pressed = 0;
  // next is kept out of the tab order, and its click handler counts presses in pressed.
  ui::Button next(&form, {.bounds = {300, 250, 75, 25}, .text = "Next", .tabStop = false});
  next.OnClick = [&] { ++pressed; };
  form.ShowForm();
  PumpMessages();

  std::vector<ui::Window*> seen;
  // note records each window FocusNextOrPress passes it; after the first walk it must hold inPanel
  // alone.
  auto note = [&](ui::Window* w) { seen.push_back(w); };
  a.Focus();
  FocusNextOrPress(&form, &a, &next, note);
  EXPECT_TRUE(inPanel.Focused()) << "hidden, disabled, non-tab-stop and hidden-parent controls skipped";
  EXPECT_EQ(seen, std::vector<ui::Window*>{&inPanel});
  FocusNextOrPress(&form, &inPanel, &next, note);
  EXPECT_TRUE(last.Focused());
  EXPECT_EQ(pressed, 0);
  // From last, the end of the tab order, with a button given: the button is clicked and the focus
  // stays on last.
  FocusNextOrPress(&form, &last, &next, note);
  EXPECT_EQ(pressed, 1) << "at the end of the tab order the button is pressed";
  EXPECT_TRUE(last.Focused());
  // Without a button the walk wraps around.
  FocusNextOrPress(&form, &last, nullptr);
  EXPECT_TRUE(a.Focused());
  // A current control outside the list: the walk starts at the first entry.
  FocusNextOrPress(&form, nullptr, &next);
  EXPECT_TRUE(a.Focused());
  EXPECT_EQ(pressed, 1);
  // Nothing else qualifies: back at the start, the focus stays.
  last.SetEnabled(false);
  inPanel.SetVisible(false);
  a.Focus();
  FocusNextOrPress(&form, &a, nullptr);
  EXPECT_TRUE(a.Focused());
}

TEST(FocusNextOrPress, TabSheetsAndPageControls) {
  TestForm form;
  ui::Edit before(&form, {.bounds = {10, 250, 100, 21}});
  // The walk goes from before through the page control's active sheet to after.
  TTevraPageControl pages(&form, {.bounds = {0, 0, 300, 200}});
  TTevraTabSheet* one = pages.AddPage("One");
  TTevraTabSheet* two = pages.AddPage("Two");
  ui::Edit onOne(one, {.bounds = {5, 5, 80, 21}});
  ui::Edit onTwo(two, {.bounds = {5, 5, 80, 21}});
  ui::Edit after(&form, {.bounds = {150, 250, 100, 21}});
  form.ShowForm();
  PumpMessages();
  before.Focus();
  FocusNextOrPress(&form, &before, nullptr);
  EXPECT_TRUE(onOne.Focused()) << "the active page";
  FocusNextOrPress(&form, &onOne, nullptr);
  EXPECT_TRUE(after.Focused()) << "not the other page";
  // Disabling the active sheet takes onOne out of the walk, even though onOne itself stays
  // enabled.
  one->SetDisabled(true);
  before.Focus();
  FocusNextOrPress(&form, &before, nullptr);
  EXPECT_TRUE(after.Focused()) << "nothing on a disabled sheet";
  // Making the second sheet active brings its edit into the walk in place of onOne.
  pages.SetActivePage(two);
  before.Focus();
  FocusNextOrPress(&form, &before, nullptr);
  EXPECT_TRUE(onTwo.Focused());
}

// ------------------------------------------------------------ mark-up label

TEST(DrawLabelWindow, AutoAdjustAndWebHover) {
  TestForm form;
  // With autoAdjust the label's width follows its caption: the width taken after the first show
  // must grow once a longer caption is set.
  TDrawLabel label(&form, {.bounds = {10, 10, 65, 17}, .caption = "x", .wordWrap = false,
                           .autoAdjust = true, .webStyle = true});
  form.ShowForm();
  PumpMessages();
  const int narrow = label.Width();
  label.SetCaption("<b>A much longer</b> caption");
  EXPECT_GT(label.Width(), narrow);
  // Text() gives the caption with its <b> tags removed.
  EXPECT_EQ(label.Text(), "A much longer caption");
  // The messages go straight to the label's window: a move sets Hovered and the link colour, and
  // WM_MOUSELEAVE clears both.
  SendMessageW(label.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  EXPECT_TRUE(label.Hovered());
  EXPECT_EQ(label.FontColor(), clActiveCaption) << "link colour while hovered";
  SendMessageW(label.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  SendMessageW(label.Handle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(label.Hovered());
  EXPECT_EQ(label.FontColor(), clWindowText) << "restored";
}

TEST(LabelWindow, AnAutoSizedLabelHasRoomForItsLastCharacter) {
  TestForm form(600, 100);
  form.ShowForm();
  for (const char* text : {
           // "Для завершения программы установки, нажмите кнопку 'Готово'."
           "\xC4\xEB\xFF \xE7\xE0\xE2\xE5\xF0\xF8\xE5\xED\xE8\xFF \xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xFB "
           "\xF3\xF1\xF2\xE0\xED\xEE\xE2\xEA\xE8, \xED\xE0\xE6\xEC\xE8\xF2\xE5 \xEA\xED\xEE\xEF\xEA\xF3 "
           "'\xC3\xEE\xF2\xEE\xE2\xEE'.",
           "Shortcuts ?", "f:", "W"}) {
    // Each text gets its own auto-sized label, captured once the messages are pumped.
    ui::Label label(&form, {.bounds = {10, 10, 0, 0}, .text = text, .autoSize = true});
    PumpMessages();
    const testing_support::Picture p = CaptureClient(label.Handle());
    ASSERT_GT(p.width, 0) << text;
    // The rightmost column with ink, against the label's own background.
    const COLORREF back = p.At(p.width - 1, 0);
    int ink = -1;
    for (int x = 0; x < p.width; ++x) {
      for (int y = 0; y < p.height; ++y) {
        if (p.At(x, y) != back) ink = x;
      }
    }
    EXPECT_GE(ink, 0) << text;
    // The ink must end left of the last pixel column; a glyph that reaches that column means the
    // auto-size left no room after it.
    EXPECT_LT(ink, p.width - 1) << text << ": the last character reaches the label's edge";
  }
}

// ------------------------------------------------------------------ panels

TEST(TipPanelWindow, DefaultIconsComeFromTheResources) {
  TestForm form;
  TTevraTipPanel tip(&form, {.bounds = {10, 10, 300, 60}, .caption = "Hint"});
  // Without an image given, the panel loads its default icon resource, and ImageStored stays false
  // for it.
  EXPECT_NE(tip.Image(), nullptr) << "TIPICON";
  EXPECT_FALSE(tip.ImageStored());
  // A system icon passed to SetImage makes ImageStored true; SetImage(nullptr) goes back to the
  // default icon, so Image stays non-null while ImageStored turns false.
  HICON own = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_QUESTION));
  tip.SetImage(own);
  EXPECT_TRUE(tip.ImageStored());
  tip.SetImage(nullptr);
  EXPECT_FALSE(tip.ImageStored());
  EXPECT_NE(tip.Image(), nullptr);
  // The disabled-state icon resource must also be present in the test executable.
  EXPECT_NE(LoadImageW(GetModuleHandleW(nullptr), L"TIPICON_B", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE), nullptr);
}

TEST(FramedPanelWindow, FrameShrinksTheChildrensAreaAndTitleBuffers) {
  TestForm form;
  TFramedPanel panel(&form, {.bounds = {10, 10, 200, 100}});
  ui::Panel child(&panel, {.bounds = {0, 0, 10, 10}, .align = ui::Align::kClient});
  // With no frame lines set, the client-aligned child fills the whole 200 by 100 panel.
  EXPECT_EQ(child.Bounds(), (ui::Rect{0, 0, 200, 100}));
  panel.Frame().SetLines(flLeft | flTop);
  // Setting the frame width re-aligns the child at once, through the frame's width-change handler.
  panel.Frame().SetWidth(3);
  EXPECT_EQ(child.Bounds(), (ui::Rect{3, 3, 197, 97}));
  // Buffered painting starts off, and the first SetTitle switches it on; setting an empty title
  // later leaves it on.
  EXPECT_FALSE(panel.BufferedPaint());
  panel.SetTitle("\xC7\xE0\xE3\xEE\xEB\xEE\xE2\xEE\xEA");  // "Заголовок"
  EXPECT_TRUE(panel.BufferedPaint());
  panel.SetTitle("");
  EXPECT_TRUE(panel.BufferedPaint()) << "never resets";
}

}  // namespace
}  // namespace components
