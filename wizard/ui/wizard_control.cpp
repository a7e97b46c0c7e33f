#include "wizard/ui/wizard_control.h"

#include "base/text.h"

namespace wizard {

TWizardPage::TWizardPage(ui::Window* container, const std::string& caption) {
  CreateOwn(container, WS_EX_CONTROLPARENT, WS_CLIPCHILDREN, {0, 0, 0, 0}, caption);
  SetAlign(ui::Align::kClient);
}

TWizardControl::TWizardControl(ui::Window* parent, const CreateArgs& a) {
  if (a.color) SetBackColor(a.color);
  CreateOwn(parent, WS_EX_CONTROLPARENT, WS_CLIPCHILDREN | (a.visible ? WS_VISIBLE : 0), a.bounds, "");
  if (a.align != ui::Align::kNone) SetAlign(a.align);
}

TWizardControl::~TWizardControl() = default;

TWizardPage* TWizardControl::AddPage(const std::string& caption) {
  pages_.push_back(std::make_unique<TWizardPage>(this, caption));
  return pages_.back().get();
}

TWizardPage* TWizardControl::Page(int index) const {
  return index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)].get() : nullptr;
}

int TWizardControl::IndexOfCaption(const std::string& caption) const {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (base::AnsiSameText(pages_[i]->Caption(), caption)) return static_cast<int>(i);
  return -1;
}

void TWizardControl::ShowPage(int from, int to) {
  HWND focus = GetFocus();
  if (focus && IsChild(Handle(), focus)) SetFocus(Handle());
  TWizardPage* page = Page(to);
  SetWindowPos(page->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  page->SetVisible(true);
  Realign();  // stretched over the container
  if (TWizardPage* old = Page(from); old && old != page) old->SetVisible(false);
}

void TWizardControl::PageShown(int index) {
  if (GetFocus() != Handle()) return;
  // The first control of the page that Tab would reach.
  HWND first = GetNextDlgTabItem(Page(index)->Handle(), nullptr, FALSE);
  if (first && IsChild(Page(index)->Handle(), first)) SetFocus(first);
}

bool TWizardControl::DialogKey(WORD vk, unsigned shift) {
  if (vk != VK_TAB || !(shift & ui::kShiftCtrl) || (shift & ui::kShiftAlt)) return false;
  if (shift & ui::kShiftShift) {
    PreviousPage();
  } else {
    NextPage();
  }
  return true;
}

}  // namespace wizard
