/*
 * Implements the top-level form, which behaves like a dialog without being one. Create turns the
 * border and position options into window styles and an outer rectangle. ShowModal disables the
 * thread's other windows and runs its own message loop until modalResult_ is set, the form is
 * destroyed or WM_QUIT arrives. Before a key message is dispatched, PreTranslateKey offers it
 * first to the key-preview handlers, then to the child windows as a dialog key, and finally as
 * Enter or Esc to the default or cancel button. HandleMessage keeps the focused child across
 * deactivation and performs tab navigation.
 */
#include "base/ui/form.h"

#include <algorithm>

#include "base/ui/app.h"
#include "base/ui/controls.h"
#include "base/ui/internal_win.h"

namespace ui {

// GetKeyState returns a negative value while a key is down, as of the message being processed.
unsigned CurrentShift() {
  unsigned s = kShiftNone;
  if (::GetKeyState(VK_SHIFT) < 0) s |= kShiftShift;
  if (::GetKeyState(VK_CONTROL) < 0) s |= kShiftCtrl;
  if (::GetKeyState(VK_MENU) < 0) s |= kShiftAlt;
  return s;
}

Form::~Form() = default;

// Without a service in the create arguments, the layer's shared one is used.
base::MessageService& Form::Messages() const {
  return messages_ ? *messages_ : internal::LayerMessages();
}

void Form::Create(const CreateArgs& a) {
  DWORD style = WS_CLIPCHILDREN;
  DWORD ex = WS_EX_CONTROLPARENT;
  switch (a.border) {
    case Border::kSizeable:
      style |= WS_CAPTION | WS_THICKFRAME;
      break;
    case Border::kSingle:
      style |= WS_CAPTION;
      break;
    case Border::kDialog:
      style |= WS_CAPTION;
      ex |= WS_EX_DLGMODALFRAME;
      break;
    case Border::kNone:
      style |= WS_POPUP;
      break;
  }
  // A WS_POPUP form has no caption, so it gets no system menu or minimise box.
  if (a.border != Border::kNone) {
    if (a.systemMenu) style |= WS_SYSMENU;
    if (a.minimizeBox) style |= WS_MINIMIZEBOX;
  }
  if (a.topMost) ex |= WS_EX_TOPMOST;
  if (a.appWindow) ex |= WS_EX_APPWINDOW;

  RECT rc{0, 0, a.clientWidth, a.clientHeight};
  ::AdjustWindowRectEx(&rc, style, FALSE, ex);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  int x = a.x, y = a.y;
  RECT around{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (a.position == Position::kOwnerCenter && a.owner) ::GetWindowRect(a.owner, &around);
  // Centres on the screen, or on the owner for kOwnerCenter: a 400-pixel form on a 1920-pixel
  // screen gets x = (1920 - 400) / 2 = 760. A form larger than the area is clamped to 0.
  if (a.position != Position::kDefault) {
    x = std::max<int>(around.left + (around.right - around.left - w) / 2, 0);
    y = std::max<int>(around.top + (around.bottom - around.top - h) / 2, 0);
  }

  messages_ = a.messages;
  keyPreview_ = a.keyPreview;
  fixedSize_ = a.fixedSize;
  minTrackWidth_ = a.minTrackWidth;
  minTrackHeight_ = a.minTrackHeight;
  if (a.color) SetBackColor(a.color);
  CreateOwn(nullptr, ex, style, {x, y, w, h}, a.caption, a.owner);
  SetFont(GetFont(a.font));

  HMENU menu = ::GetSystemMenu(Handle(), FALSE);
  if (menu) {
    // Removing SC_SIZE hides resizing from the menu; WM_NCHITTEST blocks it at the border.
    if (a.fixedSize) ::DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
    for (UINT cmd : a.removeSysCommands) ::DeleteMenu(menu, cmd, MF_BYCOMMAND);
  }
}

void Form::ShowForm() {
  if (!Handle() || HiddenApplication()) return;
  ::ShowWindow(Handle(), SW_SHOW);
  ::SetActiveWindow(Handle());
  Realign();
}

void Form::ShowNoActivate() {
  if (!Handle() || HiddenApplication()) return;
  ::ShowWindow(Handle(), SW_SHOWNOACTIVATE);
  Realign();
}

void Form::Close() { Send(WM_CLOSE); }

void Form::Destroy() {
  if (Handle()) ::DestroyWindow(Handle());
}

namespace {

struct DisableContext {
  HWND except;
  std::vector<HWND> disabled;
};

// Records only the windows it actually disables, so ShowModal re-enables exactly those and leaves
// windows that were already disabled or hidden alone.
BOOL CALLBACK DisableOne(HWND h, LPARAM p) {
  auto* ctx = reinterpret_cast<DisableContext*>(p);
  if (h != ctx->except && ::IsWindowVisible(h) && ::IsWindowEnabled(h)) {
    ::EnableWindow(h, FALSE);
    ctx->disabled.push_back(h);
  }
  return TRUE;
}

}  // namespace

int Form::ShowModal() {
  // Nobody could answer a hidden modal form: it answers as closed.
  if (!Handle() || modal_ || HiddenApplication()) return kResultCancel;
  // Releases the mouse capture, so that a drag in another window stops receiving input.
  if (::GetCapture()) ::ReleaseCapture();
  HWND previousActive = ::GetActiveWindow();
  DisableContext ctx{Handle(), {}};
  ::EnumThreadWindows(::GetCurrentThreadId(), &DisableOne, reinterpret_cast<LPARAM>(&ctx));
  modal_ = true;
  modalResult_ = kResultNone;
  ShowForm();

  bool quit = false;
  int quitCode = 0;
  // modalResult_ is set by a button's Click or by WM_CLOSE.
  while (Handle() && modalResult_ == kResultNone) {
    MSG msg;
    BOOL r = ::GetMessageW(&msg, nullptr, 0, 0);
    if (r == 0 || r == -1) {
      quit = true;
      // GetMessage returns -1 on error; that case quits with code 0.
      quitCode = r == 0 ? static_cast<int>(msg.wParam) : 0;
      break;
    }
    DispatchOne(msg);
  }
  int result = modalResult_ == kResultNone ? kResultCancel : modalResult_;
  // Enable the others before hiding, so that the system activates the
  // window that was active before, as it does for dialogs.
  for (HWND h : ctx.disabled) {
    if (::IsWindow(h)) ::EnableWindow(h, TRUE);
  }
  if (Handle()) ::ShowWindow(Handle(), SW_HIDE);
  if (previousActive && ::IsWindow(previousActive) && previousActive != Handle()) {
    ::SetActiveWindow(previousActive);
  }
  modal_ = false;
  // This loop consumed WM_QUIT, so it is posted again to end the outer loop as well.
  if (quit) {
    internal::NoteQuit(quitCode);
    ::PostQuitMessage(quitCode);
  }
  return result;
}

// The form stores handles, not pointers: FromHandle gives null once the control is gone, and
// dynamic_cast rejects a handle that is not a Button.
Button* Form::DefaultButton() const { return dynamic_cast<Button*>(FromHandle(defaultButton_)); }
Button* Form::CancelButton() const { return dynamic_cast<Button*>(FromHandle(cancelButton_)); }

void Form::SetDefaultButton(Button* b) {
  Button* old = DefaultButton();
  // BM_SETSTYLE with TRUE redraws the previous button as a plain push button.
  if (old && old != b) old->Send(BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  defaultButton_ = b ? b->Handle() : nullptr;
  if (b) b->Send(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void Form::SetCancelButton(Button* b) { cancelButton_ = b ? b->Handle() : nullptr; }

void Form::SetActiveControl(Window* control) {
  activeControl_ = control ? control->Handle() : nullptr;
  // When the form is inactive, WM_ACTIVATE focuses activeControl_ later instead.
  if (control && Handle() && ::GetActiveWindow() == Handle()) control->Focus();
}

void Form::SelectNext(Window* from, bool forward) {
  if (!Handle()) return;
  HWND start = from ? from->Handle() : ::GetFocus();
  if (start && !::IsChild(Handle(), start)) start = nullptr;
  // The third argument of GetNextDlgTabItem means "previous", so a forward move passes FALSE.
  HWND next = ::GetNextDlgTabItem(Handle(), start, forward ? FALSE : TRUE);
  // lParam TRUE makes WM_NEXTDLGCTL take wParam as the target handle.
  if (next && next != start) Send(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
}

HWND Form::ToolTip() {
  if (toolTip_ && ::IsWindow(toolTip_)) return toolTip_;
  if (!Handle()) return nullptr;
  // Created on first use, once per form, and again if it was destroyed. The tips wrap at 400
  // pixels.
  toolTip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(),
                               nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (toolTip_) ::SendMessageW(toolTip_, TTM_SETMAXTIPWIDTH, 0, 400);
  return toolTip_;
}

namespace {

// Depth-first: the first child whose DialogKey returns true ends the search. Controls that are not
// windows are skipped.
bool BroadcastDialogKey(Window* w, WORD vk, unsigned shift) {
  for (Control* c : w->Controls()) {
    auto* child = dynamic_cast<Window*>(c);
    if (!child) continue;
    if (child->DialogKey(vk, shift) || BroadcastDialogKey(child, vk, shift)) return true;
  }
  return false;
}

}  // namespace

bool Form::OfferDialogKey(const MSG& msg) {
  const WORD vk = static_cast<WORD>(msg.wParam);
  LRESULT wants = 0;
  switch (vk) {
    case VK_TAB: wants = DLGC_WANTTAB; break;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: wants = DLGC_WANTARROWS; break;
    case VK_RETURN: case VK_ESCAPE: case VK_CANCEL: break;
    default: return false;
  }
  if (HWND focus = ::GetFocus()) {
    LRESULT code = ::SendMessageW(focus, WM_GETDLGCODE, msg.wParam,
                                  reinterpret_cast<LPARAM>(const_cast<MSG*>(&msg)));
    // Enter, Esc and Cancel add no flag of their own, so only DLGC_WANTALLKEYS or DLGC_WANTMESSAGE
    // keep them in the focused control.
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | wants)) return false;
  }
  return BroadcastDialogKey(this, vk, CurrentShift());
}

// Returning true consumes the message, so it is not dispatched.
bool Form::PreTranslateKey(const MSG& msg) {
  if (keyPreview_) {
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      if (KeyDown(static_cast<WORD>(msg.wParam), CurrentShift())) return true;
    } else if (msg.message == WM_CHAR) {
      if (KeyPress(static_cast<wchar_t>(msg.wParam))) return true;
    }
  }
  if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && OfferDialogKey(msg)) return true;
  if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE)) {
    return false;
  }
  HWND focus = ::GetFocus();
  // A focus held outside this form counts as none.
  if (focus && focus != Handle() && !::IsChild(Handle(), focus)) focus = nullptr;  // not ours
  if (focus) {
    // A control that wants the key (a multi-line edit and Enter) keeps it.
    LRESULT code = ::SendMessageW(focus, WM_GETDLGCODE, msg.wParam,
                                  reinterpret_cast<LPARAM>(const_cast<MSG*>(&msg)));
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
  }
  Button* target = nullptr;
  if (msg.wParam == VK_RETURN) {
    // Enter on a focused button presses that button, not the default one.
    target = dynamic_cast<Button*>(FromHandle(focus));
    if (!target) target = DefaultButton();
  } else {
    target = CancelButton();
  }
  // A hidden or disabled button does not answer, and the key goes on as usual.
  if (!target || !::IsWindowVisible(target->Handle()) || !::IsWindowEnabled(target->Handle())) {
    return false;
  }
  target->Click();
  return true;
}

LRESULT Form::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      // CloseQuery can veto the close. A modal form only sets its result, so ShowModal's loop ends
      // and hides the form instead of destroying it.
      if (!CloseQuery()) return 0;
      if (modal_) {
        modalResult_ = kResultCancel;
      } else {
        OnClose();
      }
      return 0;
    case WM_SYSCOMMAND:
      // A form in front of the application window minimises the
      // application: its windows go with its task-bar entry.
      if ((wp & 0xFFF0) == SC_MINIMIZE && ApplicationWindow() &&
          ::GetWindow(Handle(), GW_OWNER) == ApplicationWindow()) {
        ::ShowWindow(ApplicationWindow(), SW_MINIMIZE);
        return 0;
      }
      return CallDefault(msg, wp, lp);
    case WM_NCHITTEST: {
      LRESULT r = CallDefault(msg, wp, lp);
      // Turns the resize edges (HTLEFT to HTBOTTOMRIGHT) into plain border, so the cursor and
      // dragging do not resize the form.
      if (fixedSize_ && r >= HTLEFT && r <= HTBOTTOMRIGHT) r = HTBORDER;
      return r;
    }
    case WM_GETMINMAXINFO:
      // Handled only when a minimum is set; otherwise the default processing fills MINMAXINFO.
      if (minTrackWidth_ > 0 || minTrackHeight_ > 0) {
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
        if (minTrackWidth_ > 0) mmi->ptMinTrackSize.x = minTrackWidth_;
        if (minTrackHeight_ > 0) mmi->ptMinTrackSize.y = minTrackHeight_;
        return 0;
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND f = ::GetFocus();
        // Remembers the focused child, so that reactivation can restore it.
        if (f && ::IsChild(Handle(), f)) activeControl_ = f;
        return 0;
      }
      if (!HIWORD(wp)) {  // not minimised: give the focus back
        HWND f = activeControl_;
        // A remembered control that is gone, hidden or disabled is replaced by the first tab stop,
        // or else by the form itself.
        if (!f || !::IsWindow(f) || !::IsChild(Handle(), f) || !::IsWindowVisible(f) ||
            !::IsWindowEnabled(f)) {
          f = ::GetNextDlgTabItem(Handle(), nullptr, FALSE);
        }
        ::SetFocus(f ? f : Handle());
      }
      return 0;
    case WM_NEXTDLGCTL: {
      // Tab and arrow keys (through IsDialogMessage) land here, as they do
      // in a dialog.
      HWND target = LOWORD(lp) ? reinterpret_cast<HWND>(wp)
                               : ::GetNextDlgTabItem(Handle(), ::GetFocus(), wp != 0);
      if (target) {
        ::SetFocus(target);
        // An edit entered by Tab gets its whole text selected, as it would in a dialog.
        if (::SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
          ::SendMessageW(target, EM_SETSEL, 0, -1);
        }
      }
      return 0;
    }
    case DM_GETDEFID: {
      Button* b = DefaultButton();
      // DC_HASDEFID in the high word marks the low word as a valid control ID for IsDialogMessage.
      return b ? MAKELRESULT(::GetDlgCtrlID(b->Handle()), DC_HASDEFID) : 0;
    }
    case WM_COMMAND:
      // IDOK / IDCANCEL from IsDialogMessage: Enter and Esc are handled
      // before it, so these carry nothing.
      if (lp == 0 && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) return 0;
      break;
    default:
      break;
  }
  return Window::HandleMessage(msg, wp, lp);
}

}  // namespace ui
