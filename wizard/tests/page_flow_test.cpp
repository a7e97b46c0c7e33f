/*
 * Tests the page-moving rules of WizardPageFlow through FakeFlow, which logs every hook call and
 * every ShowPage as text so that each test can compare the exact order of events. NextPage and
 * PreviousPage first ask OnChangingPage about the page being left. They then ask OnEnterPage about
 * each page in turn until one allows, and only then call ShowPage and OnPageChanged; if every page
 * refuses, the index stays. SetPageIndex shows a page without asking any hook, and
 * BeginLoading/EndLoading defer even that until loading ends.
 */
#include "wizard/page_flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wizard {
namespace {

// Records every hook and event as text, and answers OnEnterPage from a
// table of pages that refuse.
class FakeFlow : public WizardPageFlow {
 public:
  // With handlers false no hook is set, so the flow runs with empty callbacks;
  // WithoutHandlersMovesByOnePage checks that it still moves one page at a time.
  explicit FakeFlow(int pages, bool handlers = true) : pages_(pages) {
    if (!handlers) return;
    OnChangingPage = [this](WizardPageFlow&, int index, bool forward, bool& allow) {
      // The flow must hand each hook allow set to true; the hook then decides it.
      EXPECT_TRUE(allow);
      log.push_back("changing " + std::to_string(index) + (forward ? " fwd" : " back"));
      allow = !refuseLeave;
    };
    OnEnterPage = [this](WizardPageFlow&, int index, bool forward, bool& allow) {
      EXPECT_TRUE(allow);
      log.push_back("enter " + std::to_string(index) + (forward ? " fwd" : " back"));
      // Pages past the end of refuse allow, so an empty table lets every page be entered.
      allow = index >= static_cast<int>(refuse.size()) || !refuse[index];
    };
    // PageIndex is read inside the hook, so the log shows the index after the move has been
    // stored.
    OnPageChanged = [this](WizardPageFlow&) { log.push_back("changed " + std::to_string(PageIndex())); };
  }
  int PageCount() const override { return pages_; }

  std::vector<std::string> log;
  std::vector<bool> refuse;  // pages that refuse to be shown
  bool refuseLeave = false;

 protected:
  // Logs the move instead of drawing anything; from is -1 while no page has been shown yet, as in
  // "show -1->2".
  void ShowPage(int from, int to) override {
    log.push_back("show " + std::to_string(from) + "->" + std::to_string(to));
  }

 private:
  int pages_;
};

using Log = std::vector<std::string>;

// Worked case "skips two": from page 0 with pages 1 and 2 refusing, enter is asked for 1, 2 and 3,
// page 3 allows, and the flow jumps 0->3 with one ShowPage. On the last page NextPage logs nothing
// at all, not even the changing hook.
TEST(WizardPageFlow, NextPageSkipsRefusingPages) {
  struct Case {
    const char* name;
    int start;
    std::vector<bool> refuse;
    bool refuseLeave;
    Log log;
    int end;
  } cases[] = {
      {"all allow", 0, {}, false, {"changing 0 fwd", "enter 1 fwd", "show 0->1", "changed 1"}, 1},
      {"skips two", 0, {false, true, true}, false,
       {"changing 0 fwd", "enter 1 fwd", "enter 2 fwd", "enter 3 fwd", "show 0->3", "changed 3"}, 3},
      {"all after refuse", 1, {false, false, true, true, true}, false,
       {"changing 1 fwd", "enter 2 fwd", "enter 3 fwd", "enter 4 fwd"}, 1},
      {"last refuses, shown anyway when reached", 3, {false, false, false, false, false}, false,
       {"changing 3 fwd", "enter 4 fwd", "show 3->4", "changed 4"}, 4},
      {"leaving refused", 0, {}, true, {"changing 0 fwd"}, 0},
      {"on the last page", 4, {}, false, {}, 4},
  };
  for (const Case& c : cases) {
    FakeFlow flow(5);
    // SetPageIndex itself logs "show -1->start" and "changed start" without asking the hooks, so
    // the log is cleared after it and holds only what NextPage did.
    flow.SetPageIndex(c.start);
    flow.log.clear();
    flow.refuse = c.refuse;
    flow.refuseLeave = c.refuseLeave;
    flow.NextPage();
    EXPECT_EQ(flow.log, c.log) << c.name;
    EXPECT_EQ(flow.PageIndex(), c.end) << c.name;
  }
}

// Same rules downward: "page 0 refuses" starts on 2 with pages 1 and 0 refusing, so both are
// asked, nothing is shown and the index stays 2.
TEST(WizardPageFlow, PreviousPageMirrorsNextPage) {
  struct Case {
    const char* name;
    int start;
    std::vector<bool> refuse;
    Log log;
    int end;
  } cases[] = {
      {"all allow", 3, {}, {"changing 3 back", "enter 2 back", "show 3->2", "changed 2"}, 2},
      {"skips", 4, {false, false, true, true},
       {"changing 4 back", "enter 3 back", "enter 2 back", "enter 1 back", "show 4->1", "changed 1"}, 1},
      {"page 0 refuses", 2, {true, true},
       {"changing 2 back", "enter 1 back", "enter 0 back"}, 2},
      {"on page 0", 0, {}, {}, 0},
  };
  for (const Case& c : cases) {
    FakeFlow flow(5);
    flow.SetPageIndex(c.start);
    flow.log.clear();
    flow.refuse = c.refuse;
    flow.PreviousPage();
    EXPECT_EQ(flow.log, c.log) << c.name;
    EXPECT_EQ(flow.PageIndex(), c.end) << c.name;
  }
}

// Three pages and no hooks: the third NextPage leaves the index on 2, the last page, instead of
// running past it.
TEST(WizardPageFlow, WithoutHandlersMovesByOnePage) {
  FakeFlow flow(3, false);
  flow.FirstPage();
  flow.NextPage();
  EXPECT_EQ(flow.PageIndex(), 1);
  flow.NextPage();
  flow.NextPage();
  EXPECT_EQ(flow.PageIndex(), 2);
  flow.PreviousPage();
  EXPECT_EQ(flow.PageIndex(), 1);
}

// The first write shows page 2 from -1 and announces it, but never asks the hooks; writing the
// current index again, or any index outside 0..3, changes nothing and logs nothing.
TEST(WizardPageFlow, PageIndexWritesNeverAsk) {
  FakeFlow flow(4);
  flow.SetPageIndex(2);
  EXPECT_EQ(flow.log, (Log{"show -1->2", "changed 2"}));
  for (int index : {2, -1, 4, 100}) {
    flow.log.clear();
    flow.SetPageIndex(index);
    EXPECT_TRUE(flow.log.empty()) << index;
    EXPECT_EQ(flow.PageIndex(), 2);
  }
}

// FirstPage shows page 0 even though OnEnterPage refuses it, and calls OnEnterPage only after the
// page is shown and announced.
TEST(WizardPageFlow, FirstPageAnnouncesPageZeroOnce) {
  FakeFlow flow(4);
  flow.refuse = {true};
  flow.FirstPage();  // the refusal is ignored
  EXPECT_EQ(flow.log, (Log{"show -1->0", "changed 0", "enter 0 fwd"}));
  flow.log.clear();
  flow.FirstPage();  // already on page 0: no change to announce
  EXPECT_EQ(flow.log, (Log{"enter 0 fwd"}));
}

TEST(WizardPageFlow, LoadingOnlyStoresTheIndex) {
  FakeFlow flow(12);
  // While loading, SetPageIndex only stores the value, unchecked; EndLoading shows the last stored
  // index from -1 and sends no OnPageChanged.
  flow.BeginLoading();
  flow.SetPageIndex(11);
  flow.SetPageIndex(40);  // not checked while loading
  EXPECT_TRUE(flow.log.empty());
  flow.SetPageIndex(11);
  flow.EndLoading();
  EXPECT_EQ(flow.log, (Log{"show -1->11"}));
  flow.log.clear();
  flow.FirstPage();
  EXPECT_EQ(flow.log, (Log{"show 11->0", "changed 0", "enter 0 fwd"}));

  // For the stray flow, 7 is outside 0..2, so EndLoading leaves no page shown and PageIndex is -1.
  FakeFlow stray(3);
  stray.BeginLoading();
  stray.SetPageIndex(7);
  stray.EndLoading();
  EXPECT_EQ(stray.PageIndex(), -1);
  stray.NextPage();  // nothing shown yet: nothing to leave
  EXPECT_TRUE(stray.log.empty());
}

}  // namespace
}  // namespace wizard
