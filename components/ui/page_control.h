// The tabbed page control (TTevraPageControl with TTevraTabSheet pages) and
// FocusNextOrPress. No window of the installer shows a page control: the
// classes hold what FocusNextOrPress and the group box ask of them (pages,
// the active page, disabled sheets); tabs, navigation buttons and the
// page-selection window are not drawn. MixColors and LightFaceColor live in
// components/ui/draw.h.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/ui/ui.h"
#include "components/colors.h"

namespace components {

class TTevraPageControl;

class TTevraTabSheet : public ui::Window {
 public:
  TTevraTabSheet(TTevraPageControl* owner, const std::string& caption);

  TTevraPageControl* PageControl() const { return owner_; }
  bool Disabled() const { return disabled_; }
  void SetDisabled(bool on) { disabled_ = on; }
  int PageIndex() const;

 private:
  TTevraPageControl* owner_;
  bool disabled_ = false;
};

class TTevraPageControl : public ui::Window {
 public:
  struct CreateArgs {
    ui::Rect bounds;
    TColor color = clWindow;
    ui::Align align = ui::Align::kNone;
    bool visible = true;
  };
  TTevraPageControl(ui::Window* parent, const CreateArgs& args);
  ~TTevraPageControl() override;

  // A new page at the end; the first one becomes the active page.
  TTevraTabSheet* AddPage(const std::string& caption);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTevraTabSheet* Page(int index) const;
  int IndexOf(const TTevraTabSheet* page) const;

  TTevraTabSheet* ActivePage() const { return active_; }
  // Shows the page and hides the others.
  void SetActivePage(TTevraTabSheet* page);

  // The page area below the captions (PageCaptionHeight, 21 by default).
  int PageCaptionHeight = 21;
  RECT AlignRect() const override;

 private:
  std::vector<std::unique_ptr<TTevraTabSheet>> pages_;
  TTevraTabSheet* active_ = nullptr;
};

// Moves the focus as Tab would, for an Enter key: from `current` (or the
// start when it is not in the container's tab order) forward through the
// tab order of `container`'s windows, wrapping around, to the first window
// that can take the focus: visible and enabled (with every container up to
// `container`), a tab stop, not on a disabled tab sheet and, inside a page
// control, on its active page. `callback` (when given) is called with it
// before the focus moves. When the walk reaches the end of the tab order
// and `button` is given, the button is pressed instead and the walk stops.
void FocusNextOrPress(ui::Window* container, ui::Window* current, ui::Button* button,
                      const std::function<void(ui::Window*)>& callback = nullptr);

// The container's windows in tab order: each window followed by its own
// windows (depth first), as Tab visits them.
std::vector<ui::Window*> TabOrderList(ui::Window* container);

}  // namespace components
