// The page logic of the wizard's page container: which page is shown and
// how NextPage / PreviousPage walk the page list asking the owner. It is
// platform-free; TWizardControl (wizard/ui/wizard_control.h) puts it on a
// window and does the showing, hiding and focus moves through the two
// hooks at the bottom.
//
// Every move asks the owner twice: OnChangingPage once for the page being
// left (a refusal stops the move), then OnEnterPage for each candidate in
// order of distance; a refused candidate is skipped. The first and last
// pages are never skipped in the direction that reaches them: a refusal
// there stops the move. Handlers that are not set count as allowing.
#pragma once

#include <functional>

namespace wizard {

class WizardPageFlow {
 public:
  // (sender, page being left, forward?, in/out allow: preset true)
  using ChangingPageEvent = std::function<void(WizardPageFlow& sender, int pageIndex, bool goForward,
                                               bool& allowChange)>;
  // (sender, candidate page, forward?, in/out allow: preset true; false skips the page)
  using SelectPageEvent = std::function<void(WizardPageFlow& sender, int pageIndex, bool goForward,
                                             bool& allowSelect)>;
  using NotifyEvent = std::function<void(WizardPageFlow& sender)>;

  virtual ~WizardPageFlow() = default;

  virtual int PageCount() const = 0;
  int PageIndex() const { return pageIndex_; }

  // Jumps to a page without asking anyone. An index out of range or equal
  // to the current one does nothing. While loading, the value is only
  // stored. Raises OnPageChanged after the page is shown.
  void SetPageIndex(int index);

  // Forward and backward moves with the owner's veto and skipping.
  void NextPage();
  void PreviousPage();

  // Shows page 0 and runs the owner's set-up for it: OnEnterPage(0, forward)
  // is raised whatever the index was, and its answer is ignored.
  void FirstPage();

  // While the owner builds its pages, SetPageIndex only stores the value;
  // EndLoading shows the stored page (when it exists) without any event.
  void BeginLoading() { loading_ = true; }
  void EndLoading();
  bool Loading() const { return loading_; }

  ChangingPageEvent OnChangingPage;
  SelectPageEvent OnEnterPage;
  NotifyEvent OnPageChanged;

 protected:
  // Called by SetPageIndex before the index changes: show page `to` in
  // place of `from` (from is -1 when no page was shown yet).
  virtual void ShowPage(int from, int to) = 0;
  // Called after the index is stored, before OnPageChanged.
  virtual void PageShown(int /*index*/) {}

 private:
  void Move(bool forward);

  int pageIndex_ = -1;
  bool loading_ = false;
};

}  // namespace wizard
