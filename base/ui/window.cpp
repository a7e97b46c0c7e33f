/*
 * Binds Win32 windows to their C++ objects and routes every message through one virtual handler.
 * Windows of the layer's own class are bound in WM_NCCREATE through the creation parameter;
 * standard controls are bound right after creation and subclassed. Both routes end in Dispatch,
 * which calls HandleMessage and drops the binding at WM_NCDESTROY. A container keeps a non-owning
 * list of its controls, in creation order, that drives alignment on resize and the painting of
 * windowless graphics. Notifications a standard control sends its parent are handed back to the
 * control's own object.
 */
#include "base/ui/window.h"

#include <algorithm>
#include <map>

#include "base/errors.h"
#include "base/ui/app.h"
#include "base/ui/form.h"
#include "base/wide_win.h"
#include "base/ui/internal_win.h"

namespace ui {
namespace {

// Name of the window property that holds the bound object's pointer; FromHandle reads it and Bind
// and Unbind set and remove it.
const wchar_t kObjectProp[] = L"TevraUiObject";
// Shared by every window of the process and only ever incremented, so no two children get the same
// ID; WM_MEASUREITEM lookup depends on that.
int nextControlId = 100;  // below 100 are IDOK, IDCANCEL and friends

}  // namespace

// Creates each colour's brush once on first use and returns the same handle afterwards, so callers
// never delete the result.
HBRUSH SolidBrush(Color c) {
  static std::map<Color, HBRUSH> brushes;
  auto it = brushes.find(c);
  if (it != brushes.end()) return it->second;
  HBRUSH b = ::CreateSolidBrush(c);
  brushes.emplace(c, b);
  return b;
}

namespace internal {

const wchar_t kLayerClass[] = L"TevraWindow";

// Runs its body only on the first call; the flag is set before the work, so a second call returns
// at once.
void EnsureInitialized() {
  static bool done = false;
  if (done) return;
  done = true;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&icc);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = Window::OwnClassProcAddress();
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // The program's icon when it has one; the system's otherwise.
  wc.hIcon = ::LoadIconW(wc.hInstance, L"MAINICON");
  if (!wc.hIcon) wc.hIcon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  wc.lpszClassName = kLayerClass;
  ::RegisterClassExW(&wc);
}

}  // namespace internal

// ---------------------------------------------------------------- Control

Control::~Control() { DetachFromParent(); }

// The list holds plain pointers and owns nothing; the destructor removes the control again through
// DetachFromParent.
void Control::AttachTo(Window* parent) {
  parent_ = parent;
  if (parent) parent->controls_.push_back(this);
}

// Removes every occurrence of this control from the parent's list; a control with no parent
// returns at once.
void Control::DetachFromParent() {
  if (!parent_) return;
  auto& list = parent_->controls_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  parent_ = nullptr;
}

// Keeps the current size; goes through the virtual SetBounds so windows and graphics each apply it
// their own way.
void Control::SetPosition(int x, int y) {
  Rect r = Bounds();
  r.x = x;
  r.y = y;
  SetBounds(r);
}

void Control::SetSize(int width, int height) {
  Rect r = Bounds();
  r.width = width;
  r.height = height;
  SetBounds(r);
}

// Realigns the whole container, not only this control, since every aligned sibling's band may
// shift.
void Control::SetAlign(Align a) {
  align_ = a;
  if (parent_) parent_->Realign();
}

// ----------------------------------------------------------------- Window

WNDPROC Window::OwnClassProcAddress() { return &Window::OwnClassProc; }

// Children are cut loose first so their own destructors do not reach into this list after it is
// gone.
Window::~Window() {
  for (Control* c : controls_) c->parent_ = nullptr;
  controls_.clear();
  if (hwnd_) {
    // Destroy through the object's (base) procedure; derived handlers are
    // gone by now.
    ::DestroyWindow(hwnd_);
    // WM_NCDESTROY normally unbinds through Dispatch; when that message did not pass through this
    // object the handle is still set, and the property and subclass are removed here.
    if (hwnd_) Unbind();
  }
}

Window* Window::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  return static_cast<Window*>(::GetPropW(hwnd, kObjectProp));
}

// Only the pointer is stored; the object must outlive the binding or be unbound first.
void Window::Bind(HWND hwnd) {
  hwnd_ = hwnd;
  ::SetPropW(hwnd, kObjectProp, this);
}

void Window::Unbind() {
  if (!hwnd_) return;
  ::RemovePropW(hwnd_, kObjectProp);
  // The subclass ID 1 matches the one CreateControl installs.
  if (!ownClass_) ::RemoveWindowSubclass(hwnd_, &Window::SubclassProc, 1);
  hwnd_ = nullptr;
}

LRESULT CALLBACK Window::OwnClassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* self = nullptr;
  // WM_NCCREATE carries the object that CreateOwn passed as lpCreateParams; binding here means
  // HandleMessage sees everything that follows.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    self = static_cast<Window*>(cs->lpCreateParams);
    if (self) self->Bind(hwnd);
  } else {
    self = FromHandle(hwnd);
  }
  // The handle check passes a message to the default procedure when the property names an object
  // now bound to a different window.
  if (!self || self->hwnd_ != hwnd) return ::DefWindowProcW(hwnd, msg, wp, lp);
  return self->Dispatch(msg, wp, lp);
}

LRESULT CALLBACK Window::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                      DWORD_PTR ref) {
  auto* self = reinterpret_cast<Window*>(ref);
  if (!self || self->hwnd_ != hwnd) return ::DefSubclassProc(hwnd, msg, wp, lp);
  return self->Dispatch(msg, wp, lp);
}

LRESULT Window::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  // Exceptions must not cross the Win32 callback, so any exception is caught here and given to
  // HandleException.
  try {
    result = HandleMessage(msg, wp, lp);
  } catch (...) {
    HandleException(MessagesFor(hwnd_));
  }
  // WM_NCDESTROY is the last message a window gets, so the object drops its handle here and
  // reports no window from then on.
  if (msg == WM_NCDESTROY) Unbind();
  return result;
}

// Own-class windows fall back to DefWindowProcW; subclassed controls go on to the control class's
// own procedure through DefSubclassProc.
LRESULT Window::CallDefault(UINT msg, WPARAM wp, LPARAM lp) {
  if (!hwnd_) return 0;
  return ownClass_ ? ::DefWindowProcW(hwnd_, msg, wp, lp) : ::DefSubclassProc(hwnd_, msg, wp, lp);
}

LRESULT Window::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      // lp is zero for menu and accelerator commands; those are not reflected.
      if (lp) {
        Window* child = FromHandle(reinterpret_cast<HWND>(lp));
        if (child && child != this) {
          child->OnCommand(HIWORD(wp));
          return 0;
        }
      }
      break;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      Window* child = hdr ? FromHandle(hdr->hwndFrom) : nullptr;
      LRESULT r = 0;
      if (child && child != this && child->OnNotify(hdr, &r)) return r;
      break;
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      // WM_MEASUREITEM carries no window handle, only the control ID, so the child is found by the
      // ID CreateHandle gave it.
      Window* child = item ? FromHandle(::GetDlgItem(hwnd_, static_cast<int>(item->CtlID))) : nullptr;
      if (child && child != this && child->OnOwnerMeasure(*item)) return TRUE;
      break;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      Window* child = item ? FromHandle(item->hwndItem) : nullptr;
      if (child && child != this && child->OnOwnerDraw(*item)) return TRUE;
      break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
      Window* child = FromHandle(reinterpret_cast<HWND>(lp));
      if (child && child != this) {
        // A null brush means the child has no opinion and the default colouring applies.
        if (HBRUSH b = child->OnCtlColor(reinterpret_cast<HDC>(wp))) {
          return reinterpret_cast<LRESULT>(b);
        }
      }
      break;
    }
    case WM_ERASEBKGND:
      // Returning 1 reports the background as erased; PaintOwn fills it in WM_PAINT instead, which
      // avoids a flicker between the two.
      if (ownClass_) return 1;  // WM_PAINT paints everything
      break;
    case WM_PAINT:
      if (ownClass_) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(hwnd_, &ps);
        PaintOwn(dc, ps.rcPaint);
        ::EndPaint(hwnd_, &ps);
        return 0;
      }
      break;
    // Painting into a caller's DC (for example a transparent child asking for its background)
    // covers the whole client area.
    case WM_PRINTCLIENT:
      if (ownClass_) {
        RECT rc;
        ::GetClientRect(hwnd_, &rc);
        PaintOwn(reinterpret_cast<HDC>(wp), rc);
        return 0;
      }
      break;
    // The default runs first so the new client size is in place; Realign then moves the aligned
    // children and OnResize comes last, as the header promises.
    case WM_SIZE: {
      LRESULT r = CallDefault(msg, wp, lp);
      Realign();
      OnResize();
      return r;
    }
    default:
      break;
  }
  return CallDefault(msg, wp, lp);
}

// A disabled control gets the system's grey text whatever its own colour.
HBRUSH Window::OnCtlColor(HDC dc) {
  ::SetTextColor(dc, Enabled() ? TextColor() : SysColor(COLOR_GRAYTEXT));
  ::SetBkColor(dc, BackColor());
  return SolidBrush(BackColor());
}

void Window::PaintOwn(HDC dc, const RECT& area) {
  PaintBackground(dc, area);
  Paint(dc, area);
}

// Graphics are painted in list order, so later ones lie over earlier ones; each is clipped to its
// own bounds and skipped when it misses the area, and SaveDC/RestoreDC undo the clip.
void Window::PaintBackground(HDC dc, const RECT& area) {
  ::FillRect(dc, &area, SolidBrush(BackColor()));
  for (Control* c : controls_) {
    auto* g = dynamic_cast<Graphic*>(c);
    if (!g || !g->Visible()) continue;
    Rect b = g->Bounds();
    RECT r{b.x, b.y, b.Right(), b.Bottom()};
    RECT common;
    if (!::IntersectRect(&common, &r, &area)) continue;
    int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    g->Draw(dc, r);
    ::RestoreDC(dc, saved);
  }
}

HWND Window::CreateHandle(Window* parent, HWND owner, const wchar_t* cls, DWORD exStyle,
                          DWORD style, const Rect& r, const std::string& text, void* param) {
  internal::EnsureInitialized();
  AttachTo(parent);
  // Top-level windows take the font of a default FontSpec; children inherit the parent's handle at
  // creation time only.
  font_ = parent ? parent->font_ : GetFont(FontSpec{});
  // A top-level window takes no ID, since its menu slot would be read as a menu handle.
  HMENU id = parent ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextControlId++)) : nullptr;
  HWND h = ::CreateWindowExW(exStyle, cls, base::Wide(text).c_str(), style, r.x, r.y, r.width,
                             r.height, parent ? parent->hwnd_ : owner, id,
                             ::GetModuleHandleW(nullptr), param);
  // Throws base::EError when creation fails; the control has already joined the parent's list at
  // that point.
  if (!h) throw base::EError("Не удается создать окно программы.");
  return h;
}

void Window::CreateOwn(Window* parent, DWORD exStyle, DWORD style, const Rect& r,
                       const std::string& text, HWND owner) {
  // Set before creation, because messages arrive during CreateWindowExW and HandleMessage branches
  // on it.
  ownClass_ = true;
  if (parent) style |= WS_CHILD | WS_CLIPSIBLINGS;
  HWND h = CreateHandle(parent, owner, internal::kLayerClass, exStyle, style, r, text, this);
  ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
}

void Window::CreateControl(Window* parent, const wchar_t* cls, DWORD exStyle, DWORD style,
                           const Rect& r, const std::string& text) {
  // Binding happens after creation, so messages sent while the control is being created do not
  // reach HandleMessage.
  ownClass_ = false;
  HWND h = CreateHandle(parent, nullptr, cls, exStyle, style | WS_CHILD | WS_CLIPSIBLINGS, r, text,
                        nullptr);
  Bind(h);
  ::SetWindowSubclass(h, &Window::SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
  ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
}

// A child's rectangle is mapped from screen to its parent's client coordinates; a top-level window
// keeps screen coordinates.
Rect Window::Bounds() const {
  if (!hwnd_) return {};
  RECT wr;
  ::GetWindowRect(hwnd_, &wr);
  if (::GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD) {
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(hwnd_), reinterpret_cast<POINT*>(&wr), 2);
  }
  return {wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top};
}

// Negative sizes are clamped to zero before they reach SetWindowPos.
void Window::SetBounds(const Rect& r) {
  if (!hwnd_) return;
  ::SetWindowPos(hwnd_, nullptr, r.x, r.y, std::max(r.width, 0), std::max(r.height, 0),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Window::Visible() const {
  return hwnd_ && (::GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Window::SetVisible(bool visible) {
  if (!hwnd_ || visible == Visible()) return;
  bool child = (::GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD) != 0;
  // When HiddenApplication() is true, showing a top-level window does nothing.
  if (visible && !child && HiddenApplication()) return;
  if (!visible && child && ::GetFocus() == hwnd_) {
    // Hiding the focused control: the focus moves on, as in a dialog.
    if (Form* f = TopForm()) f->SelectNext(this, true);
  }
  ::ShowWindow(hwnd_, visible ? (child ? SW_SHOWNA : SW_SHOW) : SW_HIDE);
  if (GetAlign() != Align::kNone && Parent()) Parent()->Realign();
}

int Window::ClientWidth() const {
  RECT rc{};
  if (hwnd_) ::GetClientRect(hwnd_, &rc);
  return rc.right;
}

int Window::ClientHeight() const {
  RECT rc{};
  if (hwnd_) ::GetClientRect(hwnd_, &rc);
  return rc.bottom;
}

std::string Window::Text() const {
  if (!hwnd_) return {};
  int n = ::GetWindowTextLengthW(hwnd_);
  // One extra character for the terminator; the result is cut to the count actually copied, zero
  // on failure.
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  n = ::GetWindowTextW(hwnd_, w.data(), n + 1);
  w.resize(static_cast<size_t>(std::max(n, 0)));
  return base::Narrow(w);
}

void Window::SetText(const std::string& text) {
  if (hwnd_) ::SetWindowTextW(hwnd_, base::Wide(text).c_str());
}

bool Window::Enabled() const { return hwnd_ && ::IsWindowEnabled(hwnd_); }

void Window::SetEnabled(bool enabled) {
  if (!hwnd_) return;
  if (!enabled && ::GetFocus() == hwnd_) {
    if (Form* f = TopForm()) f->SelectNext(this, true);
  }
  ::EnableWindow(hwnd_, enabled);
}

void Window::Focus() {
  if (hwnd_ && ::IsWindowVisible(hwnd_) && ::IsWindowEnabled(hwnd_)) ::SetFocus(hwnd_);
}

bool Window::Focused() const { return hwnd_ && ::GetFocus() == hwnd_; }

bool Window::TabStop() const {
  return hwnd_ && (::GetWindowLongW(hwnd_, GWL_STYLE) & WS_TABSTOP) != 0;
}

void Window::PlaceAfter(Window* previous) {
  if (!hwnd_) return;
  // With no previous window (or one without a handle) this window goes to the top of the sibling
  // order, that is first in tab order.
  HWND after = previous && previous->hwnd_ ? previous->hwnd_ : HWND_TOP;
  ::SetWindowPos(hwnd_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Window::SetFont(HFONT font) {
  font_ = font;
  if (hwnd_) ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void Window::SetTextColor(Color c) {
  textColor_ = c;
  Invalidate();
}

Color Window::TextColor() const {
  // CLR_INVALID marks an unset colour and means the system's window text colour.
  return textColor_ == CLR_INVALID ? SysColor(COLOR_WINDOWTEXT) : textColor_;
}

// An unset colour walks up the parents; the first one with a colour decides, else button face at
// the top.
Color Window::BackColor() const {
  if (backColor_) return *backColor_;
  if (Parent()) return Parent()->BackColor();
  return SysColor(COLOR_BTNFACE);
}

void Window::SetBackColor(std::optional<Color> c) {
  backColor_ = c;
  Invalidate();
}

void Window::SetHint(const std::string& hint, bool show) {
  hint_ = hint;
  showHint_ = show;
  UpdateToolTip();
}

void Window::UpdateToolTip() {
  if (!hwnd_ || !Parent()) return;
  Form* form = TopForm();
  if (!form) return;
  HWND tip = form->ToolTip();
  if (!tip) return;
  std::wstring text = base::Wide(hint_);
  TOOLINFOW ti{};
  // The V1 size keeps the structure acceptable to every common controls version.
  ti.cbSize = TTTOOLINFOW_V1_SIZE;
  // The tool is identified by this window's handle and registered on its parent; TTF_SUBCLASS lets
  // the tip window see the mouse messages itself.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = ::GetParent(hwnd_);
  ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
  ti.lpszText = text.data();
  // An empty hint or show set to false removes the tool if it was added; otherwise an added tool
  // only has its text replaced.
  if (!showHint_ || hint_.empty()) {
    if (toolAdded_) ::SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    toolAdded_ = false;
  } else if (toolAdded_) {
    ::SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  } else {
    toolAdded_ = ::SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
  }
}

Form* Window::TopForm() const {
  if (!hwnd_) return nullptr;
  return dynamic_cast<Form*>(FromHandle(::GetAncestor(hwnd_, GA_ROOT)));
}

void Window::Invalidate(bool erase) {
  if (!hwnd_) return;
  ::RedrawWindow(hwnd_, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | (erase ? RDW_ERASE : 0));
}

void Window::Update() {
  if (hwnd_) ::UpdateWindow(hwnd_);
}

bool Window::Post(UINT msg, WPARAM wp, LPARAM lp) const {
  return hwnd_ && ::PostMessageW(hwnd_, msg, wp, lp);
}

LRESULT Window::Send(UINT msg, WPARAM wp, LPARAM lp) const {
  return hwnd_ ? ::SendMessageW(hwnd_, msg, wp, lp) : 0;
}

RECT Window::AlignRect() const {
  RECT rc{};
  if (hwnd_) ::GetClientRect(hwnd_, &rc);
  return rc;
}

void Window::Realign() {
  if (!hwnd_) return;
  // Example: client 300x200, a top control 30 high gets {0,0,300,30} and leaves top at 30; a
  // bottom control 20 high gets {0,180,300,20}; a client control then gets {0,30,300,150}.
  RECT r = AlignRect();
  // Top, bottom, left, right, then client: each takes its band from what is
  // left, in creation order within its kind.
  static const Align kOrder[] = {Align::kTop, Align::kBottom, Align::kLeft, Align::kRight,
                                 Align::kClient};
  std::vector<Control*> list = controls_;  // SetBounds may add nothing, but be safe
  for (Align kind : kOrder) {
    for (Control* c : list) {
      // Hidden controls take no band and leave their bounds untouched.
      if (c->align_ != kind || !c->Visible()) continue;
      const Rect old = c->Bounds();
      Rect b = old;
      // Clamped so that bands wider than what is left do not produce negative sizes.
      int w = std::max<int>(r.right - r.left, 0), h = std::max<int>(r.bottom - r.top, 0);
      switch (kind) {
        case Align::kTop:
          b = {r.left, r.top, w, b.height};
          r.top += b.height;
          break;
        case Align::kBottom:
          b = {r.left, r.bottom - b.height, w, b.height};
          r.bottom -= b.height;
          break;
        case Align::kLeft:
          b = {r.left, r.top, b.width, h};
          r.left += b.width;
          break;
        case Align::kRight:
          b = {r.right - b.width, r.top, b.width, h};
          r.right -= b.width;
          break;
        case Align::kClient:
          b = {r.left, r.top, w, h};
          break;
        case Align::kNone:
          break;
      }
      // Only changed bounds are applied, which avoids needless moves and repaints.
      if (b != old) c->SetBounds(b);
    }
  }
}

// ---------------------------------------------------------------- Graphic

Graphic::Graphic(Window* parent, const Rect& bounds, bool visible)
    : bounds_(bounds), visible_(visible) {
  AttachTo(parent);
  // The area is invalidated so the container repaints the new graphic.
  Invalidate();
}

Graphic::~Graphic() { Invalidate(); }

// Both the old and the new rectangle are invalidated, so the vacated area is repainted as well.
void Graphic::SetBounds(const Rect& r) {
  if (r == bounds_) return;
  Invalidate();
  bounds_ = r;
  Invalidate();
}

void Graphic::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Invalidate();
  if (GetAlign() != Align::kNone && Parent()) Parent()->Realign();
}

// Does nothing while the container has no window; the area is in the container's client
// coordinates, which is what RedrawWindow takes.
void Graphic::Invalidate() {
  Window* p = Parent();
  if (!p || !p->Handle()) return;
  RECT rc{bounds_.x, bounds_.y, bounds_.Right(), bounds_.Bottom()};
  ::RedrawWindow(p->Handle(), &rc, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

}  // namespace ui
