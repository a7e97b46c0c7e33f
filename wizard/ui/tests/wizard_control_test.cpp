// The page container as a window: shown page, focus moves on a page
// switch, Ctrl+Tab and Ctrl+Shift+Tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/testing/ui_testing_win.h"
#include "base/ui/ui.h"
#include "wizard/ui/wizard_control.h"

namespace wizard {
namespace {

using testing_support::PumpMessages;

// A key press with modifiers held, delivered to the focused window. The
// modifiers go into this thread's key state rather than through the
// system's input, so that the test does not depend on which window of the
// display is in the foreground.
void TypeKey(WORD vk, unsigned shift = 0) {
  BYTE saved[256], held[256];
  GetKeyboardState(saved);
  std::copy(std::begin(saved), std::end(saved), std::begin(held));
  auto hold = [&](int key, bool down) { held[key] = down ? 0x80 : 0; };
  hold(VK_CONTROL, shift & ui::kShiftCtrl);
  hold(VK_SHIFT, shift & ui::kShiftShift);
  hold(VK_MENU, shift & ui::kShiftAlt);
  SetKeyboardState(held);
  testing_support::PostKey(nullptr, vk);
  PumpMessages();
  SetKeyboardState(saved);
}

struct Wizard {
  Wizard() {
    form.Create({.caption = "\xD3\xF1\xF2\xE0\xED\xEE\xE2\xEA\xE0", .clientWidth = 500, .clientHeight = 300});
    container = std::make_unique<TWizardControl>(&form, TWizardControl::CreateArgs{.bounds = {10, 10, 380, 250}});
    for (int i = 0; i < 4; ++i) {
      TWizardPage* page = container->AddPage("Page " + std::to_string(i));
      edits.push_back(std::make_unique<ui::Edit>(page, ui::Edit::CreateArgs{.bounds = {10, 10 + 30 * i, 100, 21}}));
    }
    outside = std::make_unique<ui::Edit>(&form, ui::Edit::CreateArgs{.bounds = {400, 10, 80, 21}});
    container->FirstPage();
    form.ShowForm();
    PumpMessages();
  }
  ui::Form form;
  std::unique_ptr<TWizardControl> container;
  std::vector<std::unique_ptr<ui::Edit>> edits;
  std::unique_ptr<ui::Edit> outside;
};

TEST(WizardControl, ShowsOnePageStretchedOverTheContainer) {
  Wizard w;
  EXPECT_EQ(w.container->PageIndex(), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w.container->Page(i)->Visible(), i == 0) << i;
  w.container->SetPageIndex(2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w.container->Page(i)->Visible(), i == 2) << i;
  EXPECT_EQ(w.container->Page(2)->Bounds(), (ui::Rect{0, 0, 380, 250}));
  EXPECT_EQ(w.container->IndexOfCaption("PAGE 3"), 3);
  EXPECT_EQ(w.container->IndexOfCaption("none"), -1);
  EXPECT_EQ(w.container->ActivePage(), w.container->Page(2));
}

TEST(WizardControl, FocusFollowsThePageOnlyFromInside) {
  Wizard w;
  w.edits[0]->Focus();
  w.container->SetPageIndex(1);
  EXPECT_TRUE(w.edits[1]->Focused()) << "focus inside moves to the new page's first control";
  w.outside->Focus();
  w.container->SetPageIndex(3);
  EXPECT_TRUE(w.outside->Focused()) << "focus outside stays";
  // A refused move leaves page and focus alone.
  w.edits[3]->Focus();
  w.container->OnChangingPage = [](WizardPageFlow&, int, bool, bool& allow) { allow = false; };
  w.container->PreviousPage();
  EXPECT_EQ(w.container->PageIndex(), 3);
  EXPECT_TRUE(w.edits[3]->Focused());
}

TEST(WizardControl, CtrlTabMovesBetweenPages) {
  Wizard w;
  std::vector<std::string> log;
  w.container->OnEnterPage = [&](WizardPageFlow&, int index, bool forward, bool& allow) {
    log.push_back((forward ? "fwd " : "back ") + std::to_string(index));
    allow = index != 1;  // page 1 is skipped
  };
  w.edits[0]->Focus();
  TypeKey(VK_TAB, ui::kShiftCtrl);
  PumpMessages(100);
  EXPECT_EQ(w.container->PageIndex(), 2);
  EXPECT_TRUE(w.edits[2]->Focused()) << "the key is consumed, the page's first control has the focus";
  TypeKey(VK_TAB, ui::kShiftCtrl | ui::kShiftShift);
  PumpMessages(100);
  EXPECT_EQ(w.container->PageIndex(), 0);
  TypeKey(VK_TAB, ui::kShiftCtrl | ui::kShiftShift);  // page 0: nothing
  PumpMessages(100);
  EXPECT_EQ(w.container->PageIndex(), 0);
  EXPECT_TRUE(w.edits[0]->Focused());
  EXPECT_EQ(log, (std::vector<std::string>{"fwd 1", "fwd 2", "back 1", "back 0"}));
  w.container->SetPageIndex(3);
  w.edits[3]->Focus();
  log.clear();
  TypeKey(VK_TAB, ui::kShiftCtrl);  // the last page: nothing
  PumpMessages(100);
  EXPECT_EQ(w.container->PageIndex(), 3);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(w.edits[3]->Focused());
  // A plain Tab still moves the focus as usual.
  TypeKey(VK_TAB);
  PumpMessages(100);
  EXPECT_TRUE(w.outside->Focused());
}

}  // namespace
}  // namespace wizard
