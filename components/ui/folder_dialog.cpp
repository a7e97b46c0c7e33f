/*
 * Wraps the shell's folder browser (SHBrowseForFolderW). Execute fills BROWSEINFOW with this
 * object as lParam, and BrowseCallback sends initialization and selection changes to the members.
 * DoInitialized subclasses the browse window so that HandleMessage can handle the posted OK-state
 * message, the resend timer, clicks on the copied custom button and the window's teardown. window_
 * is set only while the window is open: the setters act on it at once, and otherwise they only
 * store their values for the next Execute. current_ holds the item list of the current selection.
 */
#include "components/ui/folder_dialog.h"

#include <vector>

#include "base/wide_win.h"
#include "components/folder_nodes.h"

namespace components {
namespace {

// Control ids of the system's browse window.
constexpr int kTreeId = 0x3741;
// The copy of the custom button (an id the browse window does not use).
constexpr int kCopyId = 0x3800;
// Posted after a selection change: OK takes the state last asked for.
constexpr UINT kApplyOkMessage = WM_APP + 0x3F0;
// A selection the window did not take (it may be refilling its tree) is
// sent again after a while, a few times.
constexpr UINT_PTR kResendSelectionTimer = 0x3F1;
// The resend timer runs about every 100 ms, for at most 10 tries, so roughly one second in all.
constexpr UINT kResendSelectionMs = 100;
constexpr int kSelectionRetries = 10;

// The browse window's standard layout, in dialog units: the window, the
// status line and the Cancel button.
constexpr int kWindowWidth = 212, kWindowHeight = 188;
constexpr int kStatusLeft = 7, kStatusWidth = 160, kStatusHeight = 12;
constexpr int kCancelTop = 166, kCancelWidth = 50, kCancelHeight = 14;

// A horizontal dialog unit is a quarter of the base unit and a vertical one an eighth. With base
// units of 8x16, DialogX(160) is 320 and DialogY(12) is 24.
int DialogX(int units) { return units * LOWORD(::GetDialogBaseUnits()) / 4; }
int DialogY(int units) { return units * HIWORD(::GetDialogBaseUnits()) / 8; }

// A standard value (dialog units) scaled to the actual window.
int ScaledX(int units, int clientWidth) { return DialogX(units) * clientWidth / DialogX(kWindowWidth) + 1; }
// With a vertical base unit of 16, DialogY(188) is 376. At a client height of 376, ScaledY(166) is
// 332*376/376+1 = 333.
int ScaledY(int units, int clientHeight) { return DialogY(units) * clientHeight / DialogY(kWindowHeight) + 1; }

}  // namespace

TFolderDialog::TFolderDialog(HWND owner) : owner_(owner) {}

TFolderDialog::~TFolderDialog() = default;

bool TFolderDialog::Execute() {
  // Keeps COM initialized for the whole modal browse.
  base::ComScope com;
  wchar_t displayName[MAX_PATH] = {};
  std::wstring text = base::Wide(text_);
  BROWSEINFOW info{};
  // An owner handle whose window no longer exists is dropped.
  info.hwndOwner = owner_ && ::IsWindow(owner_) ? owner_ : nullptr;
  info.pidlRoot = root_.get();
  info.pszDisplayName = displayName;
  info.lpszTitle = text_.empty() ? nullptr : text.c_str();
  info.ulFlags = BrowseFlags(options_);
  info.lpfn = &TFolderDialog::BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(this);
  // The call is modal, and the callbacks run during it. Once it returns the window is gone, so the
  // state that belonged to it is cleared.
  UniquePidl chosen(::SHBrowseForFolderW(&info));
  current_.reset();
  if (copy_) ::DestroyWindow(copy_);
  copy_ = nullptr;
  window_ = nullptr;
  // A cancel clears the stored directory as well.
  if (!chosen) {
    directory_.clear();
    return false;
  }
  directory_ = PathFromPidl(chosen.get());
  lastChosen_ = std::move(chosen);  // selected again when the window opens on this path
  return true;
}

void TFolderDialog::SetTitle(const std::string& title) {
  title_ = title;
  if (window_) ::SetWindowTextW(window_, base::Wide(title_).c_str());
}

std::string TFolderDialog::Directory() const { return window_ ? SelectionPath() : directory_; }

void TFolderDialog::SetDirectory(const std::string& path) {
  directory_ = path;
  if (window_) SelectDirectory(path);
}

void TFolderDialog::SetOptions(TFolderDialogOptions options) {
  FolderDialogOptionsChange change = ChangeFolderDialogOptions(options_, options);
  options_ = change.options;
  if (change.rootToNetwork) SetRootFolder(TShellFolder::sfoNetwork);
}

void TFolderDialog::SetRootFolder(TShellFolder folder) {
  rootFolder_ = folder;
  root_.reset();
  current_.reset();
  lastChosen_.reset();
  // Everything cleared here refers to the old tree. sfoDesktopExpanded leaves root_ null, so the
  // browse window gets no root item.
  if (folder != TShellFolder::sfoDesktopExpanded) root_ = SpecialFolderLocation(owner_, ShellFolderId(folder));
}

ui::Button* TFolderDialog::CustomButton() const {
  // Only the button's handle is stored, and the button is looked up from it on each use.
  return dynamic_cast<ui::Button*>(ui::Window::FromHandle(customButton_));
}

void TFolderDialog::SetCustomButton(ui::Button* button) { customButton_ = button ? button->Handle() : nullptr; }

void TFolderDialog::SetLeft(int left) {
  left_ = left;
  UpdatePosition();
}

void TFolderDialog::SetTop(int top) {
  top_ = top;
  UpdatePosition();
}

std::string TFolderDialog::SelectionPath() const { return PathFromPidl(current_.get()); }

void TFolderDialog::EnableOK(bool enable) {
  // The wanted state is remembered so that kApplyOkMessage can apply it again later.
  okWanted_ = enable;
  if (window_) ::SendMessageW(window_, BFFM_ENABLEOK, 0, enable ? TRUE : FALSE);
  if ((options_ & bfSyncCustomButton) && copy_) ::EnableWindow(copy_, enable);
}

void TFolderDialog::SetStatusText(const std::string& text) {
  statusText_ = text;
  if (!window_) return;
  // Fitted to the status area with an ellipsis. A "W" goes on the end while
  // fitting, so that the text keeps room to spare, and comes off again
  // when it is still there.
  std::wstring fitted = base::Wide(text) + L"W";
  // The zero padding also ends the string, so buffer.data() can be read back as a C string.
  std::vector<wchar_t> buffer(fitted.begin(), fitted.end());
  buffer.resize(buffer.size() + 8, L'\0');  // room for the ellipsis
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // An off-screen bitmap the size of the status area: the text is drawn only to get the fitted
  // string back through DT_MODIFYSTRING.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, DialogX(kStatusWidth) + 1, DialogY(kStatusHeight) + 1);
  HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
  HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(window_, WM_GETFONT, 0, 0)));
  RECT area{0, 0, DialogX(kStatusWidth), DialogY(kStatusHeight)};
  UINT how = DT_SINGLELINE | DT_NOPREFIX | DT_EXTERNALLEADING | DT_MODIFYSTRING |
             ((options_ & bfShowPathInStatusArea) ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS);
  ::DrawTextW(dc, buffer.data(), static_cast<int>(fitted.size()), &area, how);
  ::SelectObject(dc, oldFont);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  std::wstring shown(buffer.data());
  // The "W" comes off only if fitting kept it at the end. Text shortened at its end instead
  // finishes with the ellipsis.
  if (!shown.empty() && shown.back() == L'W') shown.pop_back();
  ::SendMessageW(window_, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(shown.c_str()));
}

int CALLBACK TFolderDialog::BrowseCallback(HWND hwnd, UINT msg, LPARAM lp, LPARAM data) {
  // data is the lParam that Execute stored, which is this object.
  auto* self = reinterpret_cast<TFolderDialog*>(data);
  // Exceptions are kept from passing through the shell's callback and are reported to the owner's
  // messages instead.
  try {
    if (msg == BFFM_INITIALIZED) {
      self->DoInitialized(hwnd);
    } else if (msg == BFFM_SELCHANGED) {
      // window_ is taken from the first selection change if initialization has not set it yet.
      if (!self->window_) self->window_ = hwnd;
      self->DoSelChanged(reinterpret_cast<const ITEMIDLIST*>(lp));
      // Some browse windows set OK by their own rule after asking here;
      // the state asked for is applied again once they are done.
      ::PostMessageW(hwnd, kApplyOkMessage, 0, 0);
    }
  } catch (...) {
    ui::HandleException(ui::MessagesFor(self->owner_));
  }
  return 0;
}

void TFolderDialog::DoInitialized(HWND hwnd) {
  window_ = hwnd;
  ::SetWindowSubclass(hwnd, &TFolderDialog::WindowProc, 1, reinterpret_cast<DWORD_PTR>(this));
  RECT client{};
  ::GetClientRect(hwnd, &client);
  clientWidth_ = client.right;
  clientHeight_ = client.bottom;
  ok_ = ::GetDlgItem(hwnd, IDOK);
  UpdatePosition();
  if (!directory_.empty()) {
    // If the directory still matches the last choice, that item list is reused without parsing the
    // path again. The move leaves lastChosen_ empty.
    if (lastChosen_ && PathFromPidl(lastChosen_.get()) == directory_) {
      current_ = std::move(lastChosen_);
      SendSelection();
    } else {
      SelectDirectory(directory_);
    }
  }
  // The last choice is dropped either way, so it is used for one opening only.
  lastChosen_.reset();
  CopyCustomButton();
  ::SetWindowTextW(hwnd, base::Wide(title_).c_str());
  if (OnShow) OnShow();
}

void TFolderDialog::DoSelChanged(const ITEMIDLIST* item) {
  // SendSelection reads this flag to learn whether the window took its selection.
  selectionReported_ = true;
  current_ = ClonePidl(item);
  const std::string path = SelectionPath();
  // With file-system folders only, OK follows whether the item has a path.
  if (options_ & bfFileSysDirsOnly) EnableOK(!path.empty());
  if (!path.empty()) {
    if (options_ & bfShowPathInStatusArea) SetStatusText(path);
    if (OnChange) OnChange();
  } else if (options_ & (bfFileSysDirsOnly | bfShowPathInStatusArea)) {
    SetStatusText("");
  }
}

void TFolderDialog::SelectDirectory(const std::string& path) {
  // The same path does nothing. Any other path clears current_ first, so a path that cannot be
  // used leaves no selection and nothing is sent.
  if (path == SelectionPath()) return;
  current_.reset();
  if (!FolderExists(path) && !IsDriveRootPath(path)) return;
  base::ComPtr<IShellFolder> desktop = DesktopFolder();
  if (!desktop) return;
  std::wstring wide = base::Wide(path);
  ITEMIDLIST* item = nullptr;
  // SFGAO_FILESYSTEM is the attribute asked for, and the parse reports whether the item has it.
  ULONG eaten = 0, attributes = SFGAO_FILESYSTEM;
  if (FAILED(desktop->ParseDisplayName(window_, nullptr, wide.data(), &eaten, &item, &attributes)) || !item) return;
  UniquePidl parsed(item);
  if (!(attributes & SFGAO_FILESYSTEM)) return;
  current_ = std::move(parsed);
  // A new path starts with a fresh retry count.
  selectionRetries_ = 0;
  SendSelection();
}

void TFolderDialog::SendSelection() {
  if (!window_ || !current_) return;
  // The window reports the new selection back while it takes this one,
  // which replaces current_: it gets a copy of its own.
  UniquePidl selection = ClonePidl(current_.get());
  // This is cleared so that a DoSelChanged running inside the SendMessageW below can set it again.
  selectionReported_ = false;
  ::SendMessageW(window_, BFFM_SETSELECTIONW, FALSE, reinterpret_cast<LPARAM>(selection.get()));
  // When the window did not report the selection, the timer tries again after 100 ms, up to 10
  // times.
  if (selectionReported_) {
    selectionRetries_ = 0;
  } else if (selectionRetries_ < kSelectionRetries) {
    ++selectionRetries_;
    ::SetTimer(window_, kResendSelectionTimer, kResendSelectionMs, nullptr);
  }
}

void TFolderDialog::UpdatePosition() {
  if (!window_) return;
  RECT bounds{};
  ::GetWindowRect(window_, &bounds);
  const int width = bounds.right - bounds.left;
  HWND owner = owner_ && ::IsWindow(owner_) ? owner_ : nullptr;
  POINT at{};
  // Centred on the parent: centred horizontally, with the top at a quarter of the owner's height.
  if ((options_ & bfParentCenter) && owner) {
    RECT o{};
    ::GetWindowRect(owner, &o);
    at = {o.left + (o.right - o.left - width) / 2, o.top + (o.bottom - o.top) / 4};
  } else if (options_ & (bfScreenCenter | bfParentCenter)) {
    at = {(::GetSystemMetrics(SM_CXSCREEN) - clientWidth_) / 2,
          (::GetSystemMetrics(SM_CYSCREEN) - clientHeight_) / 3};
  } else {
    // left_ and top_ are relative to the owner's client area when there is an owner, and to the
    // screen otherwise.
    at = {left_, top_};
    if (owner) ::ClientToScreen(owner, &at);
  }
  ::SetWindowPos(window_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFolderDialog::CopyCustomButton() {
  ui::Button* button = CustomButton();
  if (!button || !button->Handle() || !window_) return;
  const ui::Rect b = button->Bounds();
  // When aligned, the copy sits at the status line's left and the Cancel button's top, scaled to
  // the actual window.
  const int x = (options_ & bfAlignCustomButton) ? ScaledX(kStatusLeft, clientWidth_) + 1 : b.x;
  const int y = (options_ & bfAlignCustomButton) ? ScaledY(kCancelTop, clientHeight_) - 1 : b.y;
  const int width = (options_ & bfResizeCustomButton) ? ScaledX(kCancelWidth, clientWidth_) : b.width;
  const int height = ScaledY(kCancelHeight, clientHeight_);  // a push button's standard height
  DWORD style = static_cast<DWORD>(::GetWindowLongW(button->Handle(), GWL_STYLE));
  // The copy takes the button's style without visible, disabled or default, and it becomes a child
  // tab stop. It is shown without activation and then enabled explicitly.
  style = (style & ~(WS_VISIBLE | WS_DISABLED | BS_DEFPUSHBUTTON)) | WS_CHILD | WS_TABSTOP;
  copy_ = ::CreateWindowExW(0, L"Button", base::Wide(button->Text()).c_str(), style, x, y, width, height,
                            window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCopyId)),
                            ::GetModuleHandleW(nullptr), nullptr);
  if (!copy_) return;
  ::SendMessageW(copy_, WM_SETFONT, reinterpret_cast<WPARAM>(button->Font()), FALSE);
  ::ShowWindow(copy_, SW_SHOWNA);
  // With sync, the copy mirrors the OK button. Otherwise it follows the original button's state.
  const bool enabled =
      (options_ & bfSyncCustomButton) ? (ok_ && ::IsWindowEnabled(ok_)) : button->Enabled();
  ::EnableWindow(copy_, enabled);
}

LRESULT CALLBACK TFolderDialog::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                           DWORD_PTR self) {
  auto* dialog = reinterpret_cast<TFolderDialog*>(self);
  try {
    // As in BrowseCallback, an exception is reported and the message then returns 0.
    return dialog->HandleMessage(hwnd, msg, wp, lp);
  } catch (...) {
    ui::HandleException(ui::MessagesFor(dialog->owner_));
    return 0;
  }
}

LRESULT TFolderDialog::HandleMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (copy_ && reinterpret_cast<HWND>(lp) == copy_) {
        // The copy's click is the button's own click (without the modal
        // result of the owner's form).
        if (HIWORD(wp) == BN_CLICKED) {
          if (ui::Button* button = CustomButton(); button && button->OnClick) button->OnClick();
        }
        return 0;
      }
      break;
    case kApplyOkMessage:
      // This reapplies the wanted OK state after the browse window has set its own.
      EnableOK(okWanted_);
      return 0;
    case WM_TIMER:
      if (wp == kResendSelectionTimer) {
        ::KillTimer(hwnd, kResendSelectionTimer);
        // The timer is killed first, so each SendSelection arms at most one new timer.
        SendSelection();
        return 0;
      }
      break;
    case WM_SHOWWINDOW:
      // The tree gets the focus once, through a posted message that runs after the window's own
      // focus handling.
      if (wp && !focusSet_) {
        focusSet_ = true;
        if (HWND tree = ::GetDlgItem(hwnd, kTreeId)) ::PostMessageW(hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tree), TRUE);
      }
      break;
    case WM_DESTROY: {
      if (OnClose) OnClose();
      // OnClose runs while the window still exists. The copy is destroyed after the default
      // handling.
      LRESULT r = ::DefSubclassProc(hwnd, msg, wp, lp);
      if (copy_) ::DestroyWindow(copy_);
      copy_ = nullptr;
      return r;
    }
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(hwnd, &TFolderDialog::WindowProc, 1);
      // With window_ cleared, the setters only store their values again and Directory() returns
      // the stored path.
      window_ = nullptr;
      ok_ = nullptr;
      copy_ = nullptr;
      focusSet_ = false;
      break;
    default:
      break;
  }
  return ::DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace components
