// The base classes of the window layer: Control (anything placed in a
// container), Window (a Win32 window bound to its C++ object) and Graphic
// (a windowless element the container paints itself, like a picture or a
// bevel). See base/ui/ui.h for the conventions every class follows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/ui/font.h"
#include "base/winapi_win.h"

namespace ui {

class Window;
class Form;

// A rectangle in the parent's client coordinates.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
  bool operator==(const Rect&) const = default;
};

// How a control follows its container's client area when the container is
// resized (done in creation order, as a stacking layout).
enum class Align { kNone, kTop, kBottom, kLeft, kRight, kClient };

using Color = COLORREF;
// The colour a system colour index stands for now (COLOR_BTNFACE ...).
inline Color SysColor(int index) { return ::GetSysColor(index); }
// A solid brush of that colour, shared for the whole process.
HBRUSH SolidBrush(Color c);

// Anything placed in a container: a window or a graphic. The container
// keeps its controls in creation order; that order is the stacking order of
// alignment and the painting order of graphics.
class Control {
 public:
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control();

  // The container; null for a top-level window.
  Window* Parent() const { return parent_; }

  virtual Rect Bounds() const = 0;
  virtual void SetBounds(const Rect& r) = 0;
  void SetPosition(int x, int y);
  void SetSize(int width, int height);
  int Left() const { return Bounds().x; }
  int Top() const { return Bounds().y; }
  int Width() const { return Bounds().width; }
  int Height() const { return Bounds().height; }

  // Own visibility flag (not the parents').
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }

  Align GetAlign() const { return align_; }
  // Takes effect at once and whenever the container is resized.
  void SetAlign(Align a);

 protected:
  Control() = default;
  // Joins `parent`'s list of controls (nullptr: none).
  void AttachTo(Window* parent);
  void DetachFromParent();

 private:
  friend class Window;
  Window* parent_ = nullptr;
  Align align_ = Align::kNone;
};

// A Win32 window bound to this object. The object owns the window: the
// destructor destroys it if it still exists. A window destroyed first (with
// its parent, or by DestroyWindow) leaves the object alive with no handle;
// Handle() is then null and every call is a harmless no-op.
class Window : public Control {
 public:
  ~Window() override;

  HWND Handle() const { return hwnd_; }
  bool Exists() const { return hwnd_ != nullptr; }

  // The object bound to a window of this layer, or null.
  static Window* FromHandle(HWND hwnd);

  Rect Bounds() const override;
  void SetBounds(const Rect& r) override;
  bool Visible() const override;
  void SetVisible(bool visible) override;
  // Client area size.
  int ClientWidth() const;
  int ClientHeight() const;

  // Window text (caption), Windows-1251.
  std::string Text() const;
  void SetText(const std::string& text);

  bool Enabled() const;
  void SetEnabled(bool enabled);
  // Takes the keyboard focus (no-op when hidden or disabled).
  void Focus();
  bool Focused() const;
  // The window can be reached by Tab.
  bool TabStop() const;
  // Tab order is the order of siblings: this window is placed right after
  // `previous` (nullptr: first among its siblings).
  void PlaceAfter(Window* previous);

  // The font; by default the parent's at creation.
  HFONT Font() const { return font_; }
  void SetFont(HFONT font);
  void SetFont(const FontSpec& font) { SetFont(GetFont(font)); }
  // Text colour for controls that draw text (default: window text).
  Color TextColor() const;
  void SetTextColor(Color c);

  // Background colour; unset means the parent's (or button face for a
  // top-level window).
  Color BackColor() const;
  void SetBackColor(std::optional<Color> c);

  // The hint: shown as a tool tip when `show` (on the window's top-level
  // window) and always readable as data.
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint, bool show = true);

  // The top-level window this one lies in (itself for a top-level window);
  // null when that window is not a Form of this layer.
  Form* TopForm() const;

  void Invalidate(bool erase = true);
  void Update();  // repaints now what is invalid

  // Posts a message to this window (returns at once).
  bool Post(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const;
  LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const;

  // Paints what lies under `area` (in this window's client coordinates):
  // the background colour and the graphics. Transparent children call it
  // on their parent to paint their own background.
  virtual void PaintBackground(HDC dc, const RECT& area);

  // The client rectangle left to aligned children (shrunk by frames).
  virtual RECT AlignRect() const;
  // Places the aligned children again (done on every resize).
  void Realign();

  const std::vector<Control*>& Controls() const { return controls_; }

  // Dialog keys (Tab, arrows, Enter, Esc) that the focused control does not
  // want are offered to every window of the form, in creation order, before
  // the form acts on them; a window that takes one returns true and the key
  // goes no further. `shift`: the Shift bits held (see form.h).
  virtual bool DialogKey(WORD /*vk*/, unsigned /*shift*/) { return false; }

  // The window procedure of the layer's own class (for its registration).
  static WNDPROC OwnClassProcAddress();

 protected:
  Window() = default;

  // Creation for windows of this layer's own class (forms, panels): the
  // handle is bound to the object in WM_NCCREATE, so HandleMessage sees
  // every message from the first one on.
  void CreateOwn(Window* parent, DWORD exStyle, DWORD style, const Rect& r, const std::string& text,
                 HWND owner = nullptr);
  // Creation of a standard control (BUTTON, EDIT ...) of class `cls`,
  // subclassed so that HandleMessage sees its messages after creation.
  void CreateControl(Window* parent, const wchar_t* cls, DWORD exStyle, DWORD style, const Rect& r,
                     const std::string& text);

  // Every message of the window. The default hands it to the class's own
  // procedure (CallDefault), after the work common to this layer (parent
  // notifications reflected to the child, colours, painting of own-class
  // windows, alignment).
  virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT CallDefault(UINT msg, WPARAM wp, LPARAM lp);

  // Notifications a standard control sends its parent, handed back to the
  // control's object: WM_COMMAND's code, WM_NOTIFY.
  virtual void OnCommand(WORD /*code*/) {}
  virtual bool OnNotify(NMHDR* /*hdr*/, LRESULT* /*result*/) { return false; }
  // WM_CTLCOLOR* for this control: set up `dc` and return the brush.
  virtual HBRUSH OnCtlColor(HDC dc);
  // WM_MEASUREITEM / WM_DRAWITEM an owner-drawn control sends its parent,
  // handed back to the control's object; true when it handled them.
  virtual bool OnOwnerMeasure(MEASUREITEMSTRUCT& /*item*/) { return false; }
  virtual bool OnOwnerDraw(const DRAWITEMSTRUCT& /*item*/) { return false; }
  // Own-class windows: paints the client area over the background.
  virtual void Paint(HDC /*dc*/, const RECT& /*area*/) {}
  // The client area changed size (after the aligned children moved).
  virtual void OnResize() {}

  bool HasOwnBackColor() const { return backColor_.has_value(); }

 private:
  friend class Control;
  static LRESULT CALLBACK OwnClassProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);
  // What both kinds of creation share: joins the parent, takes its font and
  // creates the window (a child of the parent, else owned by `owner`).
  HWND CreateHandle(Window* parent, HWND owner, const wchar_t* cls, DWORD exStyle, DWORD style,
                    const Rect& r, const std::string& text, void* param);
  void Bind(HWND hwnd);
  void Unbind();
  void PaintOwn(HDC dc, const RECT& area);
  void UpdateToolTip();

  HWND hwnd_ = nullptr;
  bool ownClass_ = false;
  HFONT font_ = nullptr;
  Color textColor_ = CLR_INVALID;
  std::optional<Color> backColor_;
  std::string hint_;
  bool showHint_ = false;
  bool toolAdded_ = false;
  std::vector<Control*> controls_;
};

// A windowless element painted by its container (which must be a window of
// this layer's own class: a form or a panel) in creation order over the
// container's background.
class Graphic : public Control {
 public:
  ~Graphic() override;
  Rect Bounds() const override { return bounds_; }
  void SetBounds(const Rect& r) override;
  bool Visible() const override { return visible_; }
  void SetVisible(bool visible) override;
  // Paints at `r` (its bounds in the container's client coordinates).
  virtual void Draw(HDC dc, const RECT& r) = 0;
  void Invalidate();

 protected:
  Graphic(Window* parent, const Rect& bounds, bool visible);

 private:
  Rect bounds_;
  bool visible_;
};

}  // namespace ui
