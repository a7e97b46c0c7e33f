/*
 * Keeps the one wait window and its counters in a single function-local WaitState, so every static
 * call acts on the same window. ShowWith creates the window on first use, counts one more user and
 * sets the text. Hide counts users down and destroys the window at zero, also clearing any
 * suspension. Suspend and Resume hide and re-show the window with their own nested count. While
 * suspended, ShowWith still stores the text but skips the forced repaint.
 */
#include "components/ui/wait_form.h"

#include <algorithm>

namespace components {

namespace {

struct WaitState {
  std::unique_ptr<TTevraWaitSmallForm> window;
  int showCount = 0;
  int suspendCount = 0;
  std::string text;
};

// Constructed on the first call and shared by every static method.
WaitState& State() {
  static WaitState state;
  return state;
}

}  // namespace

TTevraWaitSmallForm::TTevraWaitSmallForm(base::MessageService* messages) {
  // Centred on the whole screen, each coordinate at least 0.
  const int left = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - kClientWidth) / 2);
  // Integer halving: a 1920x1080 screen gives left (1920-250)/2 = 835 and top (1080-91)/2 = 494,
  // and a screen narrower than the box clamps to 0.
  const int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - kClientHeight) / 2);
  Create({.caption = "",
          .x = left,
          .y = top,
          .clientWidth = kClientWidth,
          .clientHeight = kClientHeight,
          .border = ui::Border::kNone,
          .systemMenu = false,
          .topMost = true,
          .font = ui::FontSpec{.name = "Tahoma", .height = 11},
          .messages = messages});
  outerBevel_ = std::make_unique<ui::Bevel>(
      this, ui::Bevel::CreateArgs{.bounds = {0, 0, kClientWidth, kClientHeight},
                                  .shape = ui::BevelShape::kBox,
                                  .style = ui::BevelStyle::kRaised});
  frameBevel_ = std::make_unique<ui::Bevel>(
      this, ui::Bevel::CreateArgs{.bounds = {8, 9, 233, 73}, .shape = ui::BevelShape::kFrame});
  icon_ = std::make_unique<ui::Image>(this, ui::Image::CreateArgs{.bounds = {19, 28, 32, 32}});
  icon_->LoadIconResource("TEVRAWAITICON");
  InfoLabel = std::make_unique<TDrawLabel>(this, TDrawLabel::CreateArgs{.bounds = {64, 15, 161, 60},
                                                                        .alignment = TAlignment::taCenter,
                                                                        .centered = true,
                                                                        .transparent = true,
                                                                        .standartDraw = true});
}

TTevraWaitSmallForm::~TTevraWaitSmallForm() = default;

void TTevraWaitSmallForm::SetInfoText(const std::string& text) {
  // The text is stored even while the window is hidden, so CurrentText always reports the latest
  // one.
  State().text = text;
  InfoLabel->SetCaption(text);
  InfoLabel->Update();
}

void TTevraWaitSmallForm::ShowAgain() {
  ShowNoActivate();
  Invalidate();
  Update();
}

HWND TTevraWaitSmallForm::Show(const std::string& text, base::MessageService& messages) {
  return ShowWith(text, &messages);
}

HWND TTevraWaitSmallForm::Show(const std::string& text) { return ShowWith(text, nullptr); }

HWND TTevraWaitSmallForm::ShowWith(const std::string& text, base::MessageService* messages) {
  WaitState& s = State();
  if (!s.window) {
    // The constructor is private, hence new; messages is nullptr when the one-argument Show is
    // used.
    s.window.reset(new TTevraWaitSmallForm(messages));
    s.window->ShowAgain();
  }
  ++s.showCount;
  s.window->SetInfoText(text);
  // A suspended window is left hidden; Resume's ShowAgain repaints it later.
  if (s.suspendCount == 0) {
    s.window->Invalidate();
    s.window->Update();
  }
  return s.window->Handle();
}

void TTevraWaitSmallForm::Hide() {
  WaitState& s = State();
  // An unmatched Hide leaves the count at 0 rather than going negative.
  if (s.showCount > 0) --s.showCount;
  // Example: two Shows and then two Hides take the count 2→1, which keeps the window, then 1→0,
  // which destroys it.
  if (s.showCount == 0 && s.window) {
    s.window.reset();
    // Resetting the count means the next window starts visible, because ShowWith only forces a
    // repaint when the count is 0.
    s.suspendCount = 0;
  }
}

void TTevraWaitSmallForm::Suspend() {
  WaitState& s = State();
  if (!s.window) return;
  if (s.suspendCount == 0) s.window->SetVisible(false);
  ++s.suspendCount;
}

void TTevraWaitSmallForm::Resume() {
  WaitState& s = State();
  if (!s.window) return;
  if (s.suspendCount > 0) --s.suspendCount;
  // A Resume with the count already at 0 still calls ShowAgain.
  if (s.suspendCount == 0) s.window->ShowAgain();
}

HWND TTevraWaitSmallForm::WindowHandle() { return State().window ? State().window->Handle() : nullptr; }
int TTevraWaitSmallForm::ShowCount() { return State().showCount; }
int TTevraWaitSmallForm::SuspendCount() { return State().suspendCount; }
std::string TTevraWaitSmallForm::CurrentText() { return State().text; }

}  // namespace components
