// Form: a top-level window of the program (main window, wizard, dialogs).
#pragma once

#include <string>
#include <vector>

#include "base/messages.h"
#include "base/ui/window.h"

namespace ui {

class Button;

// Results of a modal form, with the values Windows gives dialog results.
enum ModalResult : int {
  kResultNone = 0,
  kResultOk = IDOK,
  kResultCancel = IDCANCEL,
  kResultYes = IDYES,
  kResultNo = IDNO,
};

enum class Border {
  kSizeable,  // thick frame
  kSingle,    // thin frame, caption
  kDialog,    // dialog frame, caption
  kNone,      // no frame and no caption
};

enum class Position {
  kDefault,       // x, y as given
  kScreenCenter,  // centred on the screen's work area
  kOwnerCenter,   // centred over the owner (screen when there is none)
};

// Key modifiers, as held while the key message was produced.
enum Shift : unsigned { kShiftNone = 0, kShiftShift = 1, kShiftCtrl = 2, kShiftAlt = 4 };

class Form : public Window {
 public:
  struct CreateArgs {
    std::string caption;
    // Owner window: the form stays in front of it (not a child).
    HWND owner = nullptr;
    int x = 0, y = 0;
    int clientWidth = 400, clientHeight = 300;
    Position position = Position::kDefault;
    Border border = Border::kSingle;
    bool systemMenu = true;
    bool minimizeBox = false;
    bool topMost = false;
    // A window of its own on the task bar even when owned.
    bool appWindow = false;
    std::optional<Color> color;  // default: button face
    FontSpec font;
    // The form sees key messages before its controls: KeyDown and
    // KeyPress below are called first and may swallow the key.
    bool keyPreview = false;
    // The non-resizable window rule: SC_SIZE (and the commands in
    // removeSysCommands) leave the system menu, and hits on the sizing
    // border are answered as plain border (HTLEFT..HTBOTTOMRIGHT ->
    // HTBORDER).
    bool fixedSize = false;
    std::vector<UINT> removeSysCommands;
    // Minimum size of the whole window while the user resizes it (0: none).
    int minTrackWidth = 0, minTrackHeight = 0;
    // Where the top-level error handler shows an exception that escapes a
    // handler of this form or its controls (nullptr: the window layer's
    // own message dialog).
    base::MessageService* messages = nullptr;
  };

  Form() = default;
  ~Form() override;

  // Creates the window, hidden.
  void Create(const CreateArgs& args);

  // Shows the form (not modally) and activates it.
  void ShowForm();
  // Shows the form without activating it.
  void ShowNoActivate();
  // Asks the form to close, as its close box does (WM_CLOSE).
  void Close();
  // Destroys the window now (no questions).
  void Destroy();

  // Shows the form modally: every other enabled top-level window of the
  // thread is disabled until the form ends, and messages are dispatched
  // until ModalResult is set (by a button with a modal result, by
  // SetModalResult, or kResultCancel when the form is closed). The form is
  // hidden, not destroyed, afterwards. A quit request ends the loop with
  // kResultCancel and stays pending for the outer loop. In a hidden
  // application (SetHiddenApplication) it answers kResultCancel at once.
  int ShowModal();
  int GetModalResult() const { return modalResult_; }
  void SetModalResult(int r) { modalResult_ = r; }

  // The buttons that answer Enter and Esc (set through the button's
  // isDefault / isCancel, or here; nullptr clears).
  void SetDefaultButton(Button* b);
  void SetCancelButton(Button* b);
  Button* DefaultButton() const;
  Button* CancelButton() const;

  // The control to focus when the form is shown or activated again.
  void SetActiveControl(Window* control);

  // The service for this form's failures (see CreateArgs::messages).
  base::MessageService& Messages() const;

  // Moves the focus to the next (or previous) tab stop of the form from
  // `from` (nullptr: the focused control), as Tab does.
  void SelectNext(Window* from, bool forward);

  // The tool-tip control showing the hints of this form's controls.
  HWND ToolTip();

  // Called by the message loop for key messages of this form's windows:
  // key preview, then dialog keys offered to the windows (DialogKey), then
  // Enter / Esc for the default and cancel buttons.
  // True when the message was consumed. Not for use elsewhere.
  bool PreTranslateKey(const MSG& msg);

 protected:
  // Asked before the form closes (close box, Alt+F4, Close()); false
  // keeps it open.
  virtual bool CloseQuery() { return true; }
  // The form was allowed to close and is not modal: what happens then. The
  // default destroys the window.
  virtual void OnClose() { Destroy(); }
  // Key preview (only with keyPreview): a key pressed (virtual-key code and
  // modifiers) or a character typed, before the control with the focus
  // sees it. Return true to swallow it.
  virtual bool KeyDown(WORD /*vk*/, unsigned /*shift*/) { return false; }
  virtual bool KeyPress(wchar_t /*ch*/) { return false; }

  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  bool OfferDialogKey(const MSG& msg);

  base::MessageService* messages_ = nullptr;
  bool keyPreview_ = false;
  bool fixedSize_ = false;
  bool modal_ = false;
  int modalResult_ = kResultNone;
  int minTrackWidth_ = 0, minTrackHeight_ = 0;
  // Handles, not pointers: a button destroyed first simply drops out.
  HWND defaultButton_ = nullptr;
  HWND cancelButton_ = nullptr;
  HWND activeControl_ = nullptr;
  HWND toolTip_ = nullptr;
};

// The modifiers held now, as Shift bits.
unsigned CurrentShift();

}  // namespace ui
