// TWizardControl: the wizard's page container. A stack of pages, one shown
// at a time and stretched over the container; the page logic (events,
// skipping, validation) is WizardPageFlow's, this class adds the windows,
// the focus moves of a page switch and the Ctrl+Tab / Ctrl+Shift+Tab keys.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/ui/ui.h"
#include "wizard/page_flow.h"

namespace wizard {

// One page: a plain container for the page's controls, with a caption
// (unique within the wizard: the owner finds pages by it).
class TWizardPage : public ui::Window {
 public:
  TWizardPage(ui::Window* container, const std::string& caption);
  std::string Caption() const { return Text(); }
};

class TWizardControl : public ui::Window, public WizardPageFlow {
 public:
  struct CreateArgs {
    ui::Rect bounds;
    std::optional<ui::Color> color;  // default: the parent's
    ui::Align align = ui::Align::kNone;
    bool visible = true;
  };
  TWizardControl(ui::Window* parent, const CreateArgs& args);
  ~TWizardControl() override;

  // A new page at the end, hidden until it is shown.
  TWizardPage* AddPage(const std::string& caption);
  int PageCount() const override { return static_cast<int>(pages_.size()); }
  TWizardPage* Page(int index) const;
  // The page with this caption (letter case ignored), or -1.
  int IndexOfCaption(const std::string& caption) const;
  TWizardPage* ActivePage() const { return Page(PageIndex()); }

  // Ctrl+Tab: NextPage; Ctrl+Shift+Tab: PreviousPage; both consumed.
  bool DialogKey(WORD vk, unsigned shift) override;

 protected:
  void ShowPage(int from, int to) override;
  void PageShown(int index) override;

 private:
  std::vector<std::unique_ptr<TWizardPage>> pages_;
};

}  // namespace wizard
