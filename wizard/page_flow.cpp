/*
 * Every page change goes through SetPageIndex, the one place the index changes and the hooks run:
 * ShowPage first, then the stored index, PageShown and OnPageChanged, in that order. Move asks the
 * owner before and during its walk and only then calls SetPageIndex, while FirstPage jumps first
 * and asks afterwards.
 */
#include "wizard/page_flow.h"

namespace wizard {

void WizardPageFlow::SetPageIndex(int index) {
  if (loading_) {
    pageIndex_ = index;
    return;
  }
  if (index == pageIndex_ || index < 0 || index >= PageCount()) return;
  // A stored index that names no page, such as -1 before any page was shown, reaches ShowPage as
  // -1.
  int from = pageIndex_ >= 0 && pageIndex_ < PageCount() ? pageIndex_ : -1;
  ShowPage(from, index);
  pageIndex_ = index;
  PageShown(index);
  if (OnPageChanged) OnPageChanged(*this);
}

void WizardPageFlow::EndLoading() {
  loading_ = false;
  if (pageIndex_ >= 0 && pageIndex_ < PageCount()) {
    ShowPage(-1, pageIndex_);
    PageShown(pageIndex_);
  } else {
    // A stored index that names no page shows nothing; the first real
    // write (FirstPage) then counts as a change.
    pageIndex_ = -1;
  }
}

void WizardPageFlow::Move(bool forward) {
  const int count = PageCount();
  const int step = forward ? 1 : -1;
  const int end = forward ? count - 1 : 0;
  if (pageIndex_ < 0 || pageIndex_ >= count || pageIndex_ == end) return;

  bool allowChange = true;
  if (OnChangingPage) OnChangingPage(*this, pageIndex_, forward, allowChange);
  if (!allowChange) return;

  int candidate = pageIndex_ + step;
  bool allowSelect = true;
  for (;;) {
    allowSelect = true;
    if (OnEnterPage) OnEnterPage(*this, candidate, forward, allowSelect);
    // Example: forward from page 1 of 4, so end is 3. A refused page 2 moves on to page 3, where
    // the loop stops whatever the answer; a refusal there leaves allowSelect false and the move
    // ends.
    if (candidate == end || allowSelect) break;
    candidate += step;
  }
  if (!allowSelect) return;
  SetPageIndex(candidate);
}

void WizardPageFlow::NextPage() { Move(true); }

void WizardPageFlow::PreviousPage() { Move(false); }

void WizardPageFlow::FirstPage() {
  SetPageIndex(0);
  bool allowSelect = true;
  if (OnEnterPage) OnEnterPage(*this, 0, true, allowSelect);
}

}  // namespace wizard
