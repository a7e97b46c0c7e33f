// TTevraWaitSmallForm: the small always-on-top box with a one-line message
// that the installer shows while it prepares the package and while it runs
// the post-install steps. There is at most one in the process, and nobody
// creates it directly: callers Show it with a text and Hide it again, and
// Suspend / Resume it around their own message boxes so that the box does
// not cover them. Show and Suspend are counted, so nested callers share it:
// the Hide matching the first Show destroys the window, the Resume matching
// the first Suspend shows it again.
#pragma once

#include <memory>
#include <string>

#include "base/messages.h"
#include "base/ui/ui.h"
#include "base/wait_view.h"
#include "components/ui/draw_label.h"

namespace components {

class TTevraWaitSmallForm : public ui::Form {
 public:
  // Creates the window if there is none (centred on the screen, shown
  // without taking the activation; a failure in its handlers is shown
  // through `messages`), counts one more user and shows `text` (mark-up) at
  // once. While suspended the text changes but the window stays hidden.
  // Returns the window.
  static HWND Show(const std::string& text, base::MessageService& messages);
  // The same for a caller without a message service of its own: a window it
  // creates shows its failures through the window layer's own dialog.
  static HWND Show(const std::string& text);
  // One user less; the last one destroys the window (and forgets any
  // suspension). Without a window: nothing.
  static void Hide();
  // Hides the window for a message box (first Suspend), counting nested
  // calls. Without a window: nothing.
  static void Suspend();
  // Undoes one Suspend; the last one shows the window again without taking
  // the activation. Without a window: nothing.
  static void Resume();

  // State, for callers that must know and for tests.
  static HWND WindowHandle();
  static int ShowCount();
  static int SuspendCount();
  static std::string CurrentText();

  ~TTevraWaitSmallForm() override;

  static constexpr int kClientWidth = 250;
  static constexpr int kClientHeight = 91;

 private:
  explicit TTevraWaitSmallForm(base::MessageService* messages);
  static HWND ShowWith(const std::string& text, base::MessageService* messages);
  void SetInfoText(const std::string& text);
  void ShowAgain();

  std::unique_ptr<ui::Bevel> outerBevel_;
  std::unique_ptr<ui::Bevel> frameBevel_;
  std::unique_ptr<ui::Image> icon_;
  std::unique_ptr<TDrawLabel> InfoLabel;
};

// The wait window as a base::WaitView, with the run's message service.
class WaitWindow : public base::WaitView {
 public:
  explicit WaitWindow(base::MessageService& messages) : messages_(messages) {}
  void Show(const std::string& text) override { TTevraWaitSmallForm::Show(text, messages_); }
  void Hide() override { TTevraWaitSmallForm::Hide(); }
  void Suspend() override { TTevraWaitSmallForm::Suspend(); }
  void Resume() override { TTevraWaitSmallForm::Resume(); }

 private:
  base::MessageService& messages_;
};

// Keeps the wait window suspended for a scope (around a message box).
class WaitWindowSuspension {
 public:
  WaitWindowSuspension() { TTevraWaitSmallForm::Suspend(); }
  ~WaitWindowSuspension() { TTevraWaitSmallForm::Resume(); }
  WaitWindowSuspension(const WaitWindowSuspension&) = delete;
  WaitWindowSuspension& operator=(const WaitWindowSuspension&) = delete;
};

}  // namespace components
