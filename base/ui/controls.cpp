/*
 * Implements the window layer's controls as wrappers over system window classes (BUTTON, EDIT,
 * STATIC, LISTBOX, the status bar), plus the self-painted Panel, Image and Bevel. Each constructor
 * builds style bits from its CreateArgs and calls CreateControl or CreateOwn. It then applies the
 * settings that need a live window: hint, colours, font, alignment and the default or cancel role.
 * Notification codes reach OnCommand and fan out to the OnClick or OnChange callbacks, and Button
 * works through its top form for modal results and default and cancel roles. Text passes through
 * base::Wide and base::Narrow between the program's strings and UTF-16 messages.
 */
#include "base/ui/controls.h"

#include <algorithm>

#include "base/ui/form.h"
#include "base/ui/internal_win.h"
#include "base/wide_win.h"

namespace ui {
namespace {

// The enabled flag works in the opposite sense to the other two: WS_DISABLED is added only when
// the control is not enabled.
DWORD Common(bool tabStop, bool visible, bool enabled) {
  return (tabStop ? WS_TABSTOP : 0) | (visible ? WS_VISIBLE : 0) | (enabled ? 0 : WS_DISABLED);
}

// With w or h of 1 this draws a one-pixel line, which is how the bevel routines use it.
void FillRect1(HDC dc, int x, int y, int w, int h, Color c) {
  RECT r{x, y, x + w, y + h};
  ::FillRect(dc, &r, SolidBrush(c));
}

}  // namespace

// Top and left edges take tl, bottom and right take br, and kLowered swaps highlight and shadow.
// The br edges are drawn last, so the top-right and bottom-left corners end up in br. For r
// {0,0,10,5}: row y=0, column x=0, row y=4, column x=9.
void DrawBevelRect(HDC dc, const RECT& r, BevelStyle style) {
  if (style == BevelStyle::kNone) return;
  Color tl = SysColor(style == BevelStyle::kLowered ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
  Color br = SysColor(style == BevelStyle::kLowered ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
  int w = r.right - r.left, h = r.bottom - r.top;
  FillRect1(dc, r.left, r.top, w, 1, tl);
  FillRect1(dc, r.left, r.top, 1, h, tl);
  FillRect1(dc, r.left, r.bottom - 1, w, 1, br);
  FillRect1(dc, r.right - 1, r.top, 1, h, br);
}

// ----------------------------------------------------------------- Button

Button::Button(Window* parent, const CreateArgs& a) : modalResult_(a.modalResult) {
  CreateControl(parent, L"BUTTON", 0,
                BS_PUSHBUTTON | BS_MULTILINE | Common(a.tabStop, a.visible, a.enabled), a.bounds,
                a.text);
  if (!a.hint.empty()) SetHint(a.hint);
  // Default and cancel are set only after the window exists, because they work through TopForm and
  // do nothing when there is no form.
  if (a.isDefault) SetDefault(true);
  if (a.isCancel) SetCancel(true);
}

void Button::OnCommand(WORD code) {
  if (code == BN_CLICKED) Click();
}

// The form's modal result is set before OnClick runs. A button with kResultNone only calls
// OnClick.
void Button::Click() {
  if (modalResult_ != kResultNone) {
    if (Form* f = TopForm()) f->SetModalResult(modalResult_);
  }
  if (OnClick) OnClick();
}

bool Button::IsDefault() const {
  Form* f = TopForm();
  return f && f->DefaultButton() == this;
}

// The form holds the role. Switching it on replaces any earlier default button. Switching it off
// clears the role only when this button holds it, so another button's default role is never lost.
void Button::SetDefault(bool on) {
  Form* f = TopForm();
  if (!f) return;
  if (on) {
    f->SetDefaultButton(this);
  } else if (f->DefaultButton() == this) {
    f->SetDefaultButton(nullptr);
  }
}

bool Button::IsCancel() const {
  Form* f = TopForm();
  return f && f->CancelButton() == this;
}

// Same rule as SetDefault, applied to the form's cancel button.
void Button::SetCancel(bool on) {
  Form* f = TopForm();
  if (!f) return;
  if (on) {
    f->SetCancelButton(this);
  } else if (f->CancelButton() == this) {
    f->SetCancelButton(nullptr);
  }
}

// --------------------------------------------------------------- CheckBox

CheckBox::CheckBox(Window* parent, const CreateArgs& a) {
  // BS_CHECKBOX is not automatic: the system never toggles the mark itself, so Click does it.
  CreateControl(parent, L"BUTTON", 0, BS_CHECKBOX | Common(a.tabStop, a.visible, a.enabled),
                a.bounds, a.text);
  SetChecked(a.checked);
  if (!a.hint.empty()) SetHint(a.hint);
}

bool CheckBox::Checked() const { return Send(BM_GETCHECK) == BST_CHECKED; }

void CheckBox::SetChecked(bool checked) { Send(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED); }

// Calling Click from code acts exactly like a user click: the state flips, then OnClick runs.
void CheckBox::Click() {
  SetChecked(!Checked());
  if (OnClick) OnClick();
}

void CheckBox::OnCommand(WORD code) {
  if (code == BN_CLICKED) Click();
}

// ------------------------------------------------------------ RadioButton

RadioButton::RadioButton(Window* parent, const CreateArgs& a) {
  // Automatic radio buttons, so that the arrow keys of a dialog choose them;
  // the group rule (the parent's radio buttons) is kept by SetChecked.
  CreateControl(parent, L"BUTTON", 0, BS_AUTORADIOBUTTON | Common(a.tabStop, a.visible, a.enabled),
                a.bounds, a.text);
  SetChecked(a.checked);
  if (!a.hint.empty()) SetHint(a.hint);
}

bool RadioButton::Checked() const { return Send(BM_GETCHECK) == BST_CHECKED; }

// Checking unmarks every other RadioButton under the same parent, whatever group it was meant for.
// Unchecking touches only this button.
void RadioButton::SetChecked(bool checked) {
  Send(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
  if (!checked || !Parent()) return;
  for (Control* c : Parent()->Controls()) {
    auto* other = dynamic_cast<RadioButton*>(c);
    if (other && other != this) other->Send(BM_SETCHECK, BST_UNCHECKED);
  }
}

void RadioButton::Click() {
  SetChecked(true);
  if (OnClick) OnClick();
}

void RadioButton::OnCommand(WORD code) {
  if (code == BN_CLICKED) Click();
}

// ------------------------------------------------------------------- Edit

Edit::Edit(Window* parent, const CreateArgs& a) {
  CreateControl(parent, L"EDIT", a.border ? WS_EX_CLIENTEDGE : 0,
                ES_AUTOHSCROLL | (a.readOnly ? ES_READONLY : 0) |
                    Common(a.tabStop, a.visible, a.enabled),
                a.bounds, a.text);
  // A maxLength of zero or less keeps the system's default limit.
  if (a.maxLength > 0) Send(EM_SETLIMITTEXT, static_cast<WPARAM>(a.maxLength));
  if (!a.hint.empty()) SetHint(a.hint);
}

void Edit::SetCaret(int pos) {
  // A selection starting and ending at pos puts the caret there; EM_SCROLLCARET then brings it
  // into view.
  Send(EM_SETSEL, static_cast<WPARAM>(pos), pos);
  Send(EM_SCROLLCARET);
}

void Edit::OnCommand(WORD code) {
  if (code == EN_CHANGE && OnChange) OnChange();
}

// A disabled edit draws its text in the grey-text colour. The returned brush paints the background
// that the text does not cover.
HBRUSH Edit::OnCtlColor(HDC dc) {
  // Edits keep the window colour, read-only ones too.
  Color back = HasOwnBackColor() ? BackColor() : SysColor(COLOR_WINDOW);
  ::SetTextColor(dc, Enabled() ? TextColor() : SysColor(COLOR_GRAYTEXT));
  ::SetBkColor(dc, back);
  return SolidBrush(back);
}

// ------------------------------------------------------------------- Memo

Memo::Memo(Window* parent, const CreateArgs& a) {
  DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | (a.readOnly ? ES_READONLY : 0) |
                (a.vScroll ? WS_VSCROLL : 0) | (a.wantReturns ? ES_WANTRETURN : 0) |
                Common(a.tabStop, a.visible, a.enabled);
  // In a multiline edit, horizontal auto-scroll is what stops word wrap, while the scroll bar
  // itself comes only with hScroll. For example, wordWrap false and hScroll false give
  // ES_AUTOHSCROLL alone: lines do not wrap and no bar is shown.
  if (a.hScroll || !a.wordWrap) style |= ES_AUTOHSCROLL | (a.hScroll ? WS_HSCROLL : 0);
  CreateControl(parent, L"EDIT", a.border ? WS_EX_CLIENTEDGE : 0, style, a.bounds, a.text);
  if (!a.hint.empty()) SetHint(a.hint);
  wantReturns_ = a.wantReturns;
}

LRESULT Memo::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // Edit's own answer is kept and only the want-all-keys bit is cleared, so the other dialog-code
  // bits stay as Edit reports them.
  LRESULT r = Edit::HandleMessage(msg, wp, lp);
  // A memo that does not want Enter leaves it (and Esc) to the form's
  // default and cancel buttons.
  if (msg == WM_GETDLGCODE && !wantReturns_) r &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
  return r;
}

// Lines are split on CRLF only, so a lone LF stays inside its line. Empty text gives no lines, and
// a trailing CRLF adds no empty line: "a\r\n\r\nb\r\n" gives {"a", "", "b"}.
std::vector<std::string> Memo::Lines() const {
  std::vector<std::string> lines;
  std::string t = Text();
  size_t pos = 0;
  while (pos < t.size()) {
    size_t end = t.find("\r\n", pos);
    if (end == std::string::npos) {
      lines.push_back(t.substr(pos));
      break;
    }
    lines.push_back(t.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// Lines are joined with CRLF and no trailing separator. SetLines(Lines()) therefore drops a
// trailing CRLF: "a\r\n" becomes "a".
void Memo::SetLines(const std::vector<std::string>& lines) {
  std::string t;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) t += "\r\n";
    t += lines[i];
  }
  SetText(t);
}

void Memo::Clear() { SetText(""); }

// ------------------------------------------------------------------ Label

Label::Label(Window* parent, const CreateArgs& a)
    : transparent_(a.transparent),
      autoSize_(a.autoSize),
      wordWrap_(a.wordWrap),
      align_(a.align),
      showAccelChar_(a.showAccelChar) {
  // A STATIC control is never a tab stop. Without showAccelChar, '&' is kept as plain text by
  // SS_NOPREFIX here and by DT_NOPREFIX in DrawFlags.
  CreateControl(parent, L"STATIC", 0,
                SS_LEFT | (a.showAccelChar ? 0 : SS_NOPREFIX) | Common(false, a.visible, a.enabled),
                a.bounds, a.text);
  if (a.textColor) SetTextColor(*a.textColor);
  if (a.color) SetBackColor(a.color);
  if (a.font) SetFont(*a.font);
  if (!a.hint.empty()) SetHint(a.hint);
  // This runs last, so the size is measured with the font set just above.
  if (autoSize_) AdjustSize();
}

// Measuring (AdjustSize) and painting (PaintLabel) use the same flags, so the measured box fits
// the drawn text.
UINT Label::DrawFlags() const {
  UINT f = DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0) | (showAccelChar_ ? 0 : DT_NOPREFIX);
  if (align_ == TextAlign::kCenter) f |= DT_CENTER;
  if (align_ == TextAlign::kRight) f |= DT_RIGHT;
  return f;
}

// Text may be drawn a few pixels wider than it was measured (font
// substitution, the last glyph's overhang): an auto-sized label keeps this
// much room beside its text, as the wizard's labels do.
constexpr int kSpareWidth = 8;

void Label::AdjustSize() {
  if (!Handle()) return;
  std::wstring text = base::Wide(Text());
  HDC dc = ::GetDC(Handle());
  HGDIOBJ old = ::SelectObject(dc, Font());
  // A wrapping label keeps its width and is measured for height at that width (at least 1). A
  // non-wrapping one is measured on one line with 0x7FFF of room.
  RECT rc{0, 0, wordWrap_ ? std::max(Width(), 1) : 0x7FFF, 0};
  if (text.empty()) {
    TEXTMETRICW tm;
    ::GetTextMetricsW(dc, &tm);
    // Empty text has nothing to measure: its height is one line of the font, and its width is 0
    // unless the label wraps.
    rc.right = wordWrap_ ? rc.right : 0;
    rc.bottom = tm.tmHeight;
  } else {
    ::DrawTextW(dc, text.c_str(), -1, &rc, DrawFlags() | DT_CALCRECT);
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(Handle(), dc);
  Rect b = Bounds();
  if (wordWrap_) {
    b.height = rc.bottom;
  } else {
    // The right edge stays put for right-aligned text, as the text grows
    // towards the left.
    int w = rc.right - rc.left + (text.empty() ? 0 : kSpareWidth);
    // b.Right() is read before the width changes, so it is still the old right edge.
    if (align_ == TextAlign::kRight) b.x = b.Right() - w;
    b.width = w;
    b.height = rc.bottom - rc.top;
  }
  SetBounds(b);
}

void Label::PaintLabel(HDC dc) {
  RECT rc;
  ::GetClientRect(Handle(), &rc);
  if (transparent_ && Parent()) {
    Rect b = Bounds();
    POINT old;
    ::OffsetViewportOrgEx(dc, -b.x, -b.y, &old);
    RECT area{b.x, b.y, b.Right(), b.Bottom()};
    Parent()->PaintBackground(dc, area);
    ::SetViewportOrgEx(dc, old.x, old.y, nullptr);
  } else {
    ::FillRect(dc, &rc, SolidBrush(BackColor()));
  }
  HGDIOBJ oldFont = ::SelectObject(dc, Font());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, Enabled() ? TextColor() : SysColor(COLOR_GRAYTEXT));
  std::wstring text = base::Wide(Text());
  ::DrawTextW(dc, text.c_str(), -1, &rc, DrawFlags());
  ::SelectObject(dc, oldFont);
}

LRESULT Label::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // The system's own erase is skipped; PaintLabel fills the whole client area itself.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(Handle(), &ps);
      PaintLabel(dc);
      ::EndPaint(Handle(), &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      // WM_PRINTCLIENT passes its target DC in wParam and is painted the same way as WM_PAINT.
      PaintLabel(reinterpret_cast<HDC>(wp));
      return 0;
    case WM_SETTEXT:
    case WM_SETFONT: {
      // The base handler runs first, so AdjustSize measures the new text or font. The repaint
      // follows because this class paints the label itself.
      LRESULT r = Window::HandleMessage(msg, wp, lp);
      if (autoSize_) AdjustSize();
      Invalidate();
      return r;
    }
    case WM_ENABLE:
      // Enabling or disabling changes the text colour, so the label repaints, then the message
      // goes on to the base handler.
      Invalidate();
      break;
    default:
      break;
  }
  return Window::HandleMessage(msg, wp, lp);
}

// ---------------------------------------------------------------- ListBox

ListBox::ListBox(Window* parent, const CreateArgs& a) {
  // LBS_NOTIFY is what produces the LBN_SELCHANGE that OnCommand relays. LBS_NOINTEGRALHEIGHT
  // keeps the height as given. Owner-draw lists still store strings, so Item keeps working.
  CreateControl(parent, L"LISTBOX", WS_EX_CLIENTEDGE,
                LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | (a.sorted ? LBS_SORT : 0) |
                    (a.ownerDrawVariable ? LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS : 0) |
                    Common(a.tabStop, a.visible, a.enabled),
                a.bounds, "");
  for (const std::string& item : a.items) Add(item);
  if (!a.hint.empty()) SetHint(a.hint);
}

int ListBox::Count() const { return static_cast<int>(Send(LB_GETCOUNT)); }

// An index out of range gives an empty string. The buffer has one extra character for the
// terminator and is cut to the length the control returns.
std::string ListBox::Item(int index) const {
  LRESULT n = Send(LB_GETTEXTLEN, static_cast<WPARAM>(index));
  if (n == LB_ERR) return {};
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  n = Send(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(w.data()));
  w.resize(n == LB_ERR ? 0 : static_cast<size_t>(n));
  return base::Narrow(w);
}

int ListBox::Add(const std::string& item) {
  std::wstring w = base::Wide(item);
  // The result is the new item's index, which for a sorted list need not be the last one; on
  // failure it is the control's error code.
  return static_cast<int>(Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w.c_str())));
}

void ListBox::Clear() { Send(LB_RESETCONTENT); }

int ListBox::ItemIndex() const {
  LRESULT i = Send(LB_GETCURSEL);
  // -1 means no item is selected.
  return i == LB_ERR ? -1 : static_cast<int>(i);
}

void ListBox::SetItemIndex(int index) { Send(LB_SETCURSEL, static_cast<WPARAM>(index)); }

void ListBox::OnCommand(WORD code) {
  if (code == LBN_SELCHANGE && OnChange) OnChange();
}

bool ListBox::OnOwnerMeasure(MEASUREITEMSTRUCT& item) {
  // Returns false when no handler is set, reporting that nothing handled the item.
  if (!OnMeasureItem) return false;
  OnMeasureItem(item);
  return true;
}

bool ListBox::OnOwnerDraw(const DRAWITEMSTRUCT& item) {
  if (!OnDrawItem) return false;
  OnDrawItem(item);
  return true;
}

// -------------------------------------------------------------- StatusBar

StatusBar::StatusBar(Window* parent, const CreateArgs& a) {
  // The zero bounds and the missing tab stop are deliberate: CCS_BOTTOM and Align::kBottom place
  // the bar.
  CreateControl(parent, STATUSCLASSNAMEW, 0,
                CCS_BOTTOM | (a.sizeGrip ? SBARS_SIZEGRIP : 0) | (a.visible ? WS_VISIBLE : 0),
                {0, 0, 0, 0}, "");
  // Panel widths become running right edges: {100, 50, -1} gives {100, 150, -1}. A negative width
  // ends the list and stretches the last part to the right end; any widths after it are ignored.
  if (!a.panelWidths.empty()) {
    std::vector<int> edges;
    int x = 0;
    for (int w : a.panelWidths) {
      if (w < 0) {
        edges.push_back(-1);
        break;
      }
      x += w;
      edges.push_back(x);
    }
    Send(SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
  }
  SetAlign(Align::kBottom);
}

void StatusBar::SetPanelText(int index, const std::string& text) {
  std::wstring w = base::Wide(text);
  Send(SB_SETTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(w.c_str()));
}

std::string StatusBar::PanelText(int index) const {
  // The low word holds the length; the high word holds other data.
  LRESULT n = LOWORD(Send(SB_GETTEXTLENGTHW, static_cast<WPARAM>(index)));
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  Send(SB_GETTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(w.data()));
  w.resize(static_cast<size_t>(n));
  return base::Narrow(w);
}

// SB_GETPARTS with a count of 0 returns just the number of parts.
int StatusBar::PanelCount() const { return static_cast<int>(Send(SB_GETPARTS, 0, 0)); }

// ------------------------------------------------------------------ Panel

Panel::Panel(Window* parent, const CreateArgs& a) : bevel_(a.bevelOuter) {
  if (a.color) SetBackColor(a.color);
  // WS_EX_CONTROLPARENT lets dialog key handling (tab, mnemonics) reach the panel's children.
  // WS_CLIPCHILDREN keeps the panel's painting off them.
  CreateOwn(parent, WS_EX_CONTROLPARENT,
            WS_CLIPCHILDREN | (a.visible ? WS_VISIBLE : 0) | (a.enabled ? 0 : WS_DISABLED),
            a.bounds, a.caption);
  if (!a.hint.empty()) SetHint(a.hint);
  if (a.align != Align::kNone) SetAlign(a.align);
}

RECT Panel::AlignRect() const {
  RECT rc = Window::AlignRect();
  // A bevelled panel gives its aligned children one pixel less on each side, so they do not cover
  // the bevel line.
  if (bevel_ != BevelStyle::kNone) ::InflateRect(&rc, -1, -1);
  return rc;
}

void Panel::Paint(HDC dc, const RECT&) {
  RECT rc;
  ::GetClientRect(Handle(), &rc);
  DrawBevelRect(dc, rc, bevel_);
  // The caption is centred on one line over the whole client area, bevel included.
  std::wstring caption = base::Wide(Text());
  if (!caption.empty()) {
    HGDIOBJ old = ::SelectObject(dc, Font());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, TextColor());
    ::DrawTextW(dc, caption.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(dc, old);
  }
}

// ------------------------------------------------------------------ Image

namespace {
// Rows of a stretched picture drawn at a time.
constexpr int kStretchBand = 128;
}  // namespace

Image::Image(Window* parent, const CreateArgs& a)
    : Graphic(parent, a.bounds, a.visible), stretch_(a.stretch) {
  if (a.align != Align::kNone) SetAlign(a.align);
}

Image::~Image() {
  // Only icons this image loaded itself are destroyed; the bitmap is released by its own holder.
  if (icon_ && ownIcon_) ::DestroyIcon(icon_);
}

bool Image::LoadBitmapResource(const std::string& name) {
  HANDLE h = ::LoadImageW(::GetModuleHandleW(nullptr), base::Wide(name).c_str(), IMAGE_BITMAP, 0,
                          0, LR_CREATEDIBSECTION);
  if (!h) return false;
  SetBitmap(static_cast<HBITMAP>(h));
  return true;
}

bool Image::LoadIconResource(const std::string& name) {
  Rect b = Bounds();
  HANDLE h = ::LoadImageW(::GetModuleHandleW(nullptr), base::Wide(name).c_str(), IMAGE_ICON,
                          b.width, b.height, 0);
  if (!h) return false;
  Replace(nullptr, static_cast<HICON>(h), true);
  return true;
}

// A shared system icon is not owned, so it is never destroyed here.
void Image::LoadSystemIcon(const wchar_t* id) { Replace(nullptr, ::LoadIconW(nullptr, id), false); }

void Image::SetBitmap(HBITMAP bitmap) { Replace(bitmap, nullptr, false); }

// This is the single path for changing the picture. The old owned icon is destroyed and the old
// bitmap released before the new one is stored. Passing nulls clears the image.
void Image::Replace(HBITMAP bitmap, HICON icon, bool ownIcon) {
  if (icon_ && ownIcon_) ::DestroyIcon(icon_);
  bitmap_.reset(bitmap);
  icon_ = icon;
  ownIcon_ = ownIcon;
  Invalidate();
}

SIZE Image::PictureSize() const {
  if (bitmap_) {
    BITMAP bm{};
    ::GetObjectW(bitmap_.get(), sizeof(bm), &bm);
    // A top-down DIB reports a negative height, hence the abs.
    return {bm.bmWidth, std::abs(bm.bmHeight)};
  }
  if (icon_) {
    ICONINFO ii{};
    if (::GetIconInfo(icon_, &ii)) {
      BITMAP bm{};
      ::GetObjectW(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof(bm), &bm);
      if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
      if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
      // GetIconInfo hands back bitmap copies that must be deleted. A monochrome icon's mask stacks
      // two masks, so its height is halved: a 32x64 mask gives 32x32.
      return {bm.bmWidth, ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2};
    }
  }
  return {0, 0};
}

void Image::Draw(HDC dc, const RECT& r) {
  SIZE size = PictureSize();
  int w = r.right - r.left, h = r.bottom - r.top;
  const int x = r.left, y = r.top;
  if (bitmap_) {
    HDC mem = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(mem, bitmap_.get());
    if (stretch_) {
      ::SetStretchBltMode(dc, HALFTONE);
      POINT org;
      ::GetViewportOrgEx(dc, &org);
      ::SetBrushOrgEx(dc, org.x, org.y, nullptr);
      // The whole picture is stretched through one clip band at a time:
      // the mapping stays that of one stretch (no seams), and the
      // stretch's working memory stays a band's, not a screen's.
      RECT box{};
      // If the clip box cannot be read, the whole destination rectangle is banded.
      if (::GetClipBox(dc, &box) == ERROR) box = r;
      // Only the visible rows are banded. For r rows 0..300 and a clip box of 50..200, the bands
      // are 50..178 and 178..200, and each band is one full StretchBlt clipped to that band.
      const int top = std::max<int>(r.top, box.top), bottom = std::min<int>(r.bottom, box.bottom);
      for (int band = top; band < bottom; band += kStretchBand) {
        const int saved = ::SaveDC(dc);
        ::IntersectClipRect(dc, r.left, band, r.right, std::min(band + kStretchBand, bottom));
        ::StretchBlt(dc, r.left, r.top, w, h, mem, 0, 0, size.cx, size.cy, SRCCOPY);
        ::RestoreDC(dc, saved);
      }
    } else {
      ::BitBlt(dc, x, y, size.cx, size.cy, mem, 0, 0, SRCCOPY);
    }
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
  } else if (icon_) {
    // A stretched icon fills r; otherwise it is drawn at its natural size at the top-left corner.
    if (stretch_) {
      ::DrawIconEx(dc, r.left, r.top, icon_, w, h, 0, nullptr, DI_NORMAL);
    } else {
      ::DrawIconEx(dc, x, y, icon_, size.cx, size.cy, 0, nullptr, DI_NORMAL);
    }
  }
}

// ------------------------------------------------------------------ Bevel

Bevel::Bevel(Window* parent, const CreateArgs& a)
    : Graphic(parent, a.bounds, a.visible), shape_(a.shape), style_(a.style) {
  if (a.align != Align::kNone) SetAlign(a.align);
}

void Bevel::Draw(HDC dc, const RECT& r) {
  // Raised style draws the highlight first and the shadow second; any other style reverses the
  // order. The two-pixel lines below draw first, then second.
  Color first = SysColor(style_ == BevelStyle::kRaised ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
  Color second = SysColor(style_ == BevelStyle::kRaised ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
  int w = r.right - r.left, h = r.bottom - r.top;
  switch (shape_) {
    case BevelShape::kBox:
      DrawBevelRect(dc, r, style_);
      break;
    case BevelShape::kFrame: {
      // Two one-pixel rectangles, one pixel apart: an etched (or raised) frame.
      RECT outer{r.left + 1, r.top + 1, r.right, r.bottom};
      // The inner rectangle is framed after the outer one, so pixels where they overlap take the
      // first colour.
      RECT inner{r.left, r.top, r.right - 1, r.bottom - 1};
      ::FrameRect(dc, &outer, SolidBrush(second));
      ::FrameRect(dc, &inner, SolidBrush(first));
      break;
    }
    case BevelShape::kTopLine:
      FillRect1(dc, r.left, r.top, w, 1, first);
      FillRect1(dc, r.left, r.top + 1, w, 1, second);
      break;
    case BevelShape::kBottomLine:
      FillRect1(dc, r.left, r.bottom - 2, w, 1, first);
      FillRect1(dc, r.left, r.bottom - 1, w, 1, second);
      break;
    case BevelShape::kLeftLine:
      FillRect1(dc, r.left, r.top, 1, h, first);
      FillRect1(dc, r.left + 1, r.top, 1, h, second);
      break;
    case BevelShape::kRightLine:
      FillRect1(dc, r.right - 2, r.top, 1, h, first);
      FillRect1(dc, r.right - 1, r.top, 1, h, second);
      break;
    // A spacer draws nothing.
    case BevelShape::kSpacer:
      break;
  }
}

}  // namespace ui
