#include "wizard/page_flow.h"

namespace wizard {

void WizardPageFlow::SetPageIndex(int index) {
  if (loading_) {
    page_index_ = index;
    return;
  }
  if (index == page_index_ || index < 0 || index >= PageCount()) return;
  int from = page_index_ >= 0 && page_index_ < PageCount() ? page_index_ : -1;
  ShowPage(from, index);
  page_index_ = index;
  PageShown(index);
  if (OnPageChanged) OnPageChanged(*this);
}

void WizardPageFlow::EndLoading() {
  loading_ = false;
  if (page_index_ >= 0 && page_index_ < PageCount()) {
    ShowPage(-1, page_index_);
    PageShown(page_index_);
  } else {
    // A stored index that names no page shows nothing; the first real
    // write (FirstPage) then counts as a change.
    page_index_ = -1;
  }
}

void WizardPageFlow::Move(bool forward) {
  const int count = PageCount();
  const int step = forward ? 1 : -1;
  const int end = forward ? count - 1 : 0;
  if (page_index_ < 0 || page_index_ >= count || page_index_ == end) return;

  bool allow_change = true;
  if (OnChangingPage) OnChangingPage(*this, page_index_, forward, allow_change);
  if (!allow_change) return;

  int candidate = page_index_ + step;
  bool allow_select = true;
  for (;;) {
    allow_select = true;
    if (OnEnterPage) OnEnterPage(*this, candidate, forward, allow_select);
    if (candidate == end || allow_select) break;
    candidate += step;
  }
  if (!allow_select) return;
  SetPageIndex(candidate);
}

void WizardPageFlow::NextPage() { Move(true); }

void WizardPageFlow::PreviousPage() { Move(false); }

void WizardPageFlow::FirstPage() {
  SetPageIndex(0);
  bool allow_select = true;
  if (OnEnterPage) OnEnterPage(*this, 0, true, allow_select);
}

}  // namespace wizard
