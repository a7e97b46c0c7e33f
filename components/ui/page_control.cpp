#include "components/ui/page_control.h"

#include <algorithm>

#include "components/ui/draw.h"

namespace components {

// ------------------------------------------------------------ TTevraTabSheet

TTevraTabSheet::TTevraTabSheet(TTevraPageControl* owner, const std::string& caption) : owner_(owner) {
  CreateOwn(owner, WS_EX_CONTROLPARENT, WS_CLIPCHILDREN, {0, 0, 0, 0}, caption);
  SetAlign(ui::Align::kClient);
}

int TTevraTabSheet::PageIndex() const { return owner_->IndexOf(this); }

// --------------------------------------------------------- TTevraPageControl

TTevraPageControl::TTevraPageControl(ui::Window* parent, const CreateArgs& a) {
  SetBackColor(ColorToRGB(a.color));
  CreateOwn(parent, WS_EX_CONTROLPARENT, WS_CLIPCHILDREN | (a.visible ? WS_VISIBLE : 0), a.bounds, "");
  if (a.align != ui::Align::kNone) SetAlign(a.align);
}

TTevraPageControl::~TTevraPageControl() = default;

TTevraTabSheet* TTevraPageControl::AddPage(const std::string& caption) {
  pages_.push_back(std::make_unique<TTevraTabSheet>(this, caption));
  TTevraTabSheet* page = pages_.back().get();
  if (!active_) {
    SetActivePage(page);
  } else {
    Realign();
  }
  return page;
}

TTevraTabSheet* TTevraPageControl::Page(int index) const {
  return index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)].get() : nullptr;
}

int TTevraPageControl::IndexOf(const TTevraTabSheet* page) const {
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i].get() == page) return static_cast<int>(i);
  return -1;
}

void TTevraPageControl::SetActivePage(TTevraTabSheet* page) {
  if (page == active_ || (page && IndexOf(page) < 0)) return;
  TTevraTabSheet* old = active_;
  active_ = page;
  if (page) page->SetVisible(true);
  if (old) old->SetVisible(false);
  Realign();
}

RECT TTevraPageControl::AlignRect() const {
  RECT r = ui::Window::AlignRect();
  r.top = std::min<LONG>(r.bottom, r.top + PageCaptionHeight);
  return r;
}

// --------------------------------------------------------- FocusNextOrPress

namespace {

void CollectTabOrder(HWND parent, std::vector<ui::Window*>& out) {
  for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (ui::Window* w = ui::Window::FromHandle(h)) out.push_back(w);
    CollectTabOrder(h, out);
  }
}

bool Qualifies(ui::Window* container, ui::Window* w) {
  HWND h = w->Handle();
  LONG style = GetWindowLongW(h, GWL_STYLE);
  if (!(style & WS_TABSTOP) || !(style & WS_VISIBLE) || (style & WS_DISABLED)) return false;
  if (auto* sheet = dynamic_cast<TTevraTabSheet*>(w); sheet && sheet->Disabled()) return false;
  for (ui::Window* p = w->Parent(); p && p != container; p = p->Parent()) {
    if (auto* sheet = dynamic_cast<TTevraTabSheet*>(p)) {
      // Hidden because another page is active, or disabled.
      if (sheet->Disabled() || sheet->PageControl()->ActivePage() != sheet) return false;
      continue;
    }
    if (!p->Visible() || !p->Enabled()) return false;
  }
  return true;
}

}  // namespace

std::vector<ui::Window*> TabOrderList(ui::Window* container) {
  std::vector<ui::Window*> out;
  if (container && container->Handle()) CollectTabOrder(container->Handle(), out);
  return out;
}

void FocusNextOrPress(ui::Window* container, ui::Window* current, ui::Button* button,
                      const std::function<void(ui::Window*)>& callback) {
  std::vector<ui::Window*> list = TabOrderList(container);
  if (list.empty()) {
    if (button) button->Click();
    return;
  }
  const size_t n = list.size();
  auto it = std::find(list.begin(), list.end(), current);
  // Start after the current window, or at the first one when it is not listed.
  size_t start = it == list.end() ? 0 : static_cast<size_t>(it - list.begin()) + 1;
  const size_t stop = it == list.end() ? n : start - 1;  // back at the current one
  for (size_t step = 0; step < n; ++step) {
    size_t i = start + step;
    if (i >= n) {
      if (button) {
        button->Click();
        return;
      }
      i -= n;
    }
    if (it != list.end() && i == stop) return;
    ui::Window* w = list[i];
    if (!Qualifies(container, w)) continue;
    if (callback) callback(w);
    if (IsWindowVisible(w->Handle()) && IsWindowEnabled(w->Handle())) w->Focus();
    return;
  }
  if (button && it == list.end()) button->Click();
}

}  // namespace components
