/*
 * Shows the progress of a TCopyRun through the CopyView setters. Each setter only stores the
 * wanted look and arms a repaint timer. Repaint copies the values that changed into the labels and
 * bars, then forces an immediate paint. During the copy, Dispatch lets the window's messages
 * through at most once per kDispatchMs. The reader reaches the window through two Hosts: one
 * carries each member's percent as kProgressCommand, which HandleMessage passes to copy_.Progress,
 * and the other has no window. Prepare and Run end with a repaint even when they throw.
 */
#include "engine/ui/progress_form.h"

#include "base/app_messages.h"
#include "base/scope_exit.h"
#include "components/ui/wait_form.h"

namespace engine {
namespace {

const ui::Color kGrey = RGB(0x80, 0x80, 0x80);
// The timer that puts the last change on the screen.
constexpr UINT_PTR kRepaintTimer = 1;

}  // namespace

package::WindowExtractHost TProgressForm::Host::Window() const {
  // A new WindowExtractHost is built on each call, so it uses the form's handle as it is at that
  // moment.
  return toWindow_ ? package::WindowExtractHost(form_.Handle(), kProgressCommand, package::SystemKeyDown)
                   : package::WindowExtractHost(nullptr, 0, package::SystemKeyDown);
}

void TProgressForm::Host::DispatchMessages() { form_.Dispatch(); }

// Members are built in the header's declaration order, so reader_ exists before copy_ takes it
// along with this form as its view. The window itself is created only in the body.
TProgressForm::TProgressForm(base::TSetupRun& run, base::Env& env, base::MessageService& messages,
                             base::RunLog& log, HWND owner)
    : env_(env),
      wait_(messages),
      reader_(env),
      copy_(run, env, reader_, *this, log),
      progressHost_(*this, true),
      quietHost_(*this, false) {
  Create({.caption = "Копирование файлов...",
          .owner = owner,
          .clientWidth = 409,
          .clientHeight = 221,
          .position = ui::Position::kScreenCenter,
          .border = ui::Border::kDialog,
          .systemMenu = false,
          .messages = &messages});
  // The stored caption has no placeholder; formatting it with Program
  // leaves it as it is.
  GroupBox = std::make_unique<components::TTevraGroupBox>(
      this, components::TTevraGroupBox::CreateArgs{.bounds = {8, 8, 393, 201},
                                                   .caption = "Копирование файлов программы",
                                                   .roundedFrame = true,
                                                   .color = components::clBtnFace});
  ui::Window* box = GroupBox.get();
  Label2 = std::make_unique<ui::Label>(box, ui::Label::CreateArgs{.bounds = {16, 24, 361, 13},
                                                                  .text = "Идет установка раздела",
                                                                  .textColor = kGrey});
  CurrentGroupNameLabel = std::make_unique<ui::Label>(
      box, ui::Label::CreateArgs{.bounds = {16, 40, 361, 26}, .wordWrap = true, .showAccelChar = false});
  Label1 = std::make_unique<ui::Label>(box, ui::Label::CreateArgs{.bounds = {16, 72, 361, 13},
                                                                  .text = "Сейчас устанавливается файл",
                                                                  .textColor = kGrey});
  CurrentFileNameLabel = std::make_unique<ui::Label>(
      box, ui::Label::CreateArgs{.bounds = {16, 88, 361, 13}, .showAccelChar = false});
  CurrentFileProgressBar = std::make_unique<components::TSmoothProgressBar>(
      box, components::TSmoothProgressBar::CreateArgs{.bounds = {16, 104, 361, 16}, .smooth = false});
  TotalProgressLabel = std::make_unique<ui::Label>(
      box, ui::Label::CreateArgs{.bounds = {16, 136, 361, 13}, .showAccelChar = false});
  TotalProgressBar = std::make_unique<components::TSmoothProgressBar>(
      box, components::TSmoothProgressBar::CreateArgs{.bounds = {16, 152, 361, 25}, .smooth = true});
}

TProgressForm::~TProgressForm() { Destroy(); }

void TProgressForm::Prepare() {
  // ScopeExit repaints on return and on throw, so the final state shows at once instead of waiting
  // for the timer.
  const base::ScopeExit repaint([this] { Repaint(); });
  copy_.Prepare();
}

bool TProgressForm::Run() {
  const base::ScopeExit repaint([this] { Repaint(); });
  return copy_.Run();
}

void TProgressForm::Changed() {
  changed_ = true;
  // Painted by the timer, so that the changes of one step (a member's
  // heading and its file name) reach the screen together.
  if (!timerSet_) timerSet_ = ::SetTimer(Handle(), kRepaintTimer, kRepaintMs, nullptr) != 0;
  // If SetTimer failed, timerSet_ stays false and every change paints immediately.
  if (!timerSet_) Repaint();
}

void TProgressForm::Repaint() {
  // The timer is killed before painting, so each armed timer fires once; the next Changed arms a
  // new one.
  if (timerSet_) {
    ::KillTimer(Handle(), kRepaintTimer);
    timerSet_ = false;
  }
  // A call with nothing pending, such as the ScopeExit repaint after the timer has already
  // painted, only clears the timer.
  if (!changed_) return;
  // Timed adds the painting time to times_->paint, and gets null when SetTimes gave no Times.
  Timed t(env_, times_ ? &times_->paint : nullptr);
  changed_ = false;
  // A label is set only when its text differs from what is shown, because the setters may repeat
  // the same text for many members.
  auto text = [](ui::Label& label, std::string* shown, const std::string& wanted) {
    if (*shown == wanted) return;
    *shown = wanted;
    label.SetText(wanted);
  };
  text(*CurrentGroupNameLabel, &shown_.group, wanted_.group);
  text(*CurrentFileNameLabel, &shown_.file, wanted_.file);
  text(*TotalProgressLabel, &shown_.total, wanted_.total);
  auto bar = [](components::TSmoothProgressBar& b, int* shown, int wanted) {
    if (*shown == wanted) return;
    *shown = wanted;
    b.SetPosition(wanted);
  };
  bar(*CurrentFileProgressBar, &shown_.filePercent, wanted_.filePercent);
  bar(*TotalProgressBar, &shown_.totalPercent, wanted_.totalPercent);
  ::RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void TProgressForm::Dispatch() {
  // DWORD subtraction stays correct across a GetTickCount wrap, and the first call always
  // dispatches. With the last dispatch at 1000 ms, a call at 1015 returns at once and one at 1020
  // dispatches.
  if (dispatched_ && ::GetTickCount() - lastDispatch_ < kDispatchMs) return;
  Timed t(env_, times_ ? &times_->dispatch : nullptr);
  base::ProcessPendingMessages();
  // The stamp is taken after dispatching, so time spent handling messages does not count toward
  // the next interval.
  lastDispatch_ = ::GetTickCount();
  dispatched_ = true;
}

void TProgressForm::SetGroupName(const std::string& text) {
  wanted_.group = text;
  Changed();
}
void TProgressForm::SetFileName(const std::string& text) {
  wanted_.file = text;
  Changed();
}
void TProgressForm::SetTotalText(const std::string& text) {
  wanted_.total = text;
  Changed();
}
void TProgressForm::SetFileProgress(int percent) {
  // A repeated percent is dropped, so it neither marks the look changed nor arms the timer.
  if (wanted_.filePercent == percent) return;
  wanted_.filePercent = percent;
  Changed();
}
void TProgressForm::SetTotalProgress(int percent) {
  if (wanted_.totalPercent == percent) return;
  wanted_.totalPercent = percent;
  Changed();
}

void TProgressForm::DispatchMessages() { Dispatch(); }


LRESULT TProgressForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // The reader's progress: the member's percent in lParam. The answer 0
  // never stops the reader.
  if (msg == WM_TIMER && wp == kRepaintTimer) {
    // This is the timer armed by Changed; Repaint kills it.
    Repaint();
    return 0;
  }
  if (msg == WM_COMMAND && wp == kProgressCommand) {
    // The handling time goes to times_->progress only when SetTimes gave a Times.
    Timed t(env_, times_ ? &times_->progress : nullptr);
    copy_.Progress(static_cast<int64_t>(lp));
    return 0;
  }
  return ui::Form::HandleMessage(msg, wp, lp);
}

}  // namespace engine
