// The standard controls of the window layer. Each is a real Win32 control
// (BUTTON, EDIT, STATIC, LISTBOX, status bar) so that the keyboard, screen
// readers and UI automation see it; Label draws its own text inside its
// STATIC window. Image and Bevel are graphics painted by their container.
//
// Each class is created from a CreateArgs of defaulted fields, e.g.
//   ui::Button ok(form, {.bounds = {480, 320, 75, 25}, .text = "OK", .isDefault = true});
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/ui/window.h"
#include "base/handle_win.h"

namespace ui {

enum class TextAlign { kLeft, kCenter, kRight };

// Push button (BUTTON, BS_PUSHBUTTON).
class Button : public Window {
 public:
  struct CreateArgs {
    Rect bounds;
    std::string text;
    std::string hint;
    bool isDefault = false;  // answers Enter on its form
    bool isCancel = false;   // answers Esc on its form
    int modalResult = 0;     // pressing it sets the form's modal result
    bool tabStop = true;
    bool visible = true;
    bool enabled = true;
  };
  Button(Window* parent, const CreateArgs& args);

  // Pressed (by mouse, keyboard or Click()).
  std::function<void()> OnClick;
  // Presses the button: the form's modal result, then OnClick.
  void Click();

  bool IsDefault() const;
  bool IsCancel() const;

 protected:
  void OnCommand(WORD code) override;

 private:
  void SetDefault(bool on);
  void SetCancel(bool on);

  int modalResult_;
};

// Check box (BUTTON, BS_CHECKBOX; the click toggles it).
class CheckBox : public Window {
 public:
  struct CreateArgs {
    Rect bounds;
    std::string text;
    std::string hint;
    bool checked = false;
    bool tabStop = true;
    bool visible = true;
    bool enabled = true;
  };
  CheckBox(Window* parent, const CreateArgs& args);

  bool Checked() const;
  // Sets the state; does not raise OnClick.
  void SetChecked(bool checked);
  // The user toggled the box (the new state is already set).
  std::function<void()> OnClick;
  // Toggles as a click does and raises OnClick.
  void Click();

 protected:
  void OnCommand(WORD code) override;
};

// Radio button (BUTTON, BS_RADIOBUTTON). The radio buttons of one parent
// form one group: checking one unchecks the others.
class RadioButton : public Window {
 public:
  struct CreateArgs {
    Rect bounds;
    std::string text;
    std::string hint;
    bool checked = false;
    bool tabStop = true;
    bool visible = true;
    bool enabled = true;
  };
  RadioButton(Window* parent, const CreateArgs& args);

  bool Checked() const;
  // Checking unchecks the other radio buttons of the parent. No OnClick.
  void SetChecked(bool checked);
  // The user chose this button (it is checked now).
  std::function<void()> OnClick;
  void Click();

 protected:
  void OnCommand(WORD code) override;
};

// Single-line edit (EDIT).
class Edit : public Window {
 public:
  struct CreateArgs {
    Rect bounds;
    std::string text;
    std::string hint;
    bool readOnly = false;
    int maxLength = 0;  // 0: no limit
    bool border = true;
    bool tabStop = true;
    bool visible = true;
    bool enabled = true;
  };
  Edit(Window* parent, const CreateArgs& args);

  // The text changed (by the user or SetText).
  std::function<void()> OnChange;
  // Caret at `pos` (0: the start), no selection.
  void SetCaret(int pos);

 protected:
  Edit() = default;
  void OnCommand(WORD code) override;
  HBRUSH OnCtlColor(HDC dc) override;
};

// Multi-line edit (EDIT, ES_MULTILINE). Lines are joined with CR LF.
class Memo : public Edit {
 public:
  struct CreateArgs {
    Rect bounds;
    std::string text;
    std::string hint;
    bool readOnly = false;
    bool vScroll = true;
    bool hScroll = false;
    bool wordWrap = true;  // ignored with hScroll
    bool wantReturns = true;
    bool border = true;
    bool tabStop = true;
    bool visible = true;
    bool enabled = true;
  };
  Memo(Window* parent, const CreateArgs& args);

  std::vector<std::string> Lines() const;
  void SetLines(const std::vector<std::string>& lines);
  void Clear();

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  bool wantReturns_ = true;
};

// Static text (STATIC), drawn by the layer: colour, transparency over its
// container's background and graphics, alignment, word wrap, "&" accelerator
// (which focuses the next tab stop, as dialog labels do), auto-size.
class Label : public Window {
 public:
  struct CreateArgs {
    Rect bounds;
    std::string text;
    std::string hint;
    std::optional<Color> textColor;  // default: window text
    std::optional<Color> color;      // default: the parent's background
    std::optional<FontSpec> font;    // default: the parent's font
    bool transparent = false;        // paint over the container's background
    bool autoSize = false;           // fit the size to the text
    bool wordWrap = false;
    TextAlign align = TextAlign::kLeft;
    bool showAccelChar = true;  // "&x" underlines x
    bool visible = true;
    bool enabled = true;
  };
  Label(Window* parent, const CreateArgs& args);

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  // Fits the size to the text (width and height; only the height with
  // word wrap).
  void AdjustSize();
  UINT DrawFlags() const;
  void PaintLabel(HDC dc);
  const bool transparent_;
  const bool autoSize_;
  const bool wordWrap_;
  const TextAlign align_;
  const bool showAccelChar_;
};

// List box (LISTBOX), single selection.
class ListBox : public Window {
 public:
  struct CreateArgs {
    Rect bounds;
    std::string hint;
    std::vector<std::string> items;
    bool sorted = false;
    // Items of their own height, drawn by OnMeasureItem / OnDrawItem (the
    // texts are kept by the list as usual).
    bool ownerDrawVariable = false;
    bool tabStop = true;
    bool visible = true;
    bool enabled = true;
  };
  ListBox(Window* parent, const CreateArgs& args);

  int Count() const;
  std::string Item(int index) const;
  int Add(const std::string& item);  // returns its index
  void Clear();
  int ItemIndex() const;  // -1: none selected
  void SetItemIndex(int index);
  std::function<void()> OnChange;    // the user changed the selection
  // Owner drawing (ownerDrawVariable): the height of an item (preset to
  // the list's proposal) and the painting of one.
  std::function<void(MEASUREITEMSTRUCT& item)> OnMeasureItem;
  std::function<void(const DRAWITEMSTRUCT& item)> OnDrawItem;

 protected:
  void OnCommand(WORD code) override;
  bool OnOwnerMeasure(MEASUREITEMSTRUCT& item) override;
  bool OnOwnerDraw(const DRAWITEMSTRUCT& item) override;
};

// Status bar (msctls_statusbar32) along the bottom of its parent.
class StatusBar : public Window {
 public:
  struct CreateArgs {
    // Widths of the panels from the left; the last may be -1 (to the
    // right edge). Empty: one simple panel.
    std::vector<int> panelWidths;
    bool sizeGrip = false;
    bool visible = true;
  };
  StatusBar(Window* parent, const CreateArgs& args);

  void SetPanelText(int index, const std::string& text);
  std::string PanelText(int index) const;
  int PanelCount() const;
};

enum class BevelStyle { kNone, kLowered, kRaised };

// Container with an optional one-pixel bevel and a caption centred in it
// (a window of the layer's own class; may hold graphics).
class Panel : public Window {
 public:
  struct CreateArgs {
    Rect bounds;
    std::string caption;
    std::string hint;
    BevelStyle bevelOuter = BevelStyle::kRaised;
    std::optional<Color> color;  // default: the parent's
    Align align = Align::kNone;
    bool visible = true;
    bool enabled = true;
  };
  Panel(Window* parent, const CreateArgs& args);

  RECT AlignRect() const override;

 protected:
  void Paint(HDC dc, const RECT& area) override;

 private:
  const BevelStyle bevel_;
};

// A picture: a bitmap or an icon, painted by the container.
class Image : public Graphic {
 public:
  struct CreateArgs {
    Rect bounds;
    bool stretch = false;  // fill the bounds (halftone scaling)
    Align align = Align::kNone;
    bool visible = true;
  };
  Image(Window* parent, const CreateArgs& args);
  ~Image() override;

  // The bitmap resource of this name in the program (false if missing).
  bool LoadBitmapResource(const std::string& name);
  // The icon resource of this name at the size of the bounds (or a system
  // icon: LoadSystemIcon(IDI_QUESTION)).
  bool LoadIconResource(const std::string& name);
  void LoadSystemIcon(const wchar_t* id);
  // Takes ownership of a bitmap.
  void SetBitmap(HBITMAP bitmap);
  bool Empty() const { return !bitmap_ && !icon_; }
  // Size of the picture itself (0 when empty).
  SIZE PictureSize() const;

  void Draw(HDC dc, const RECT& r) override;

 private:
  // Shows this picture (a bitmap or an icon) instead of the one shown now.
  void Replace(HBITMAP bitmap, HICON icon, bool ownIcon);

  base::UniqueGdiObject bitmap_;
  HICON icon_ = nullptr;  // shared icons are never destroyed
  bool ownIcon_ = false;
  const bool stretch_;
};

enum class BevelShape { kBox, kFrame, kTopLine, kBottomLine, kLeftLine, kRightLine, kSpacer };

// Lines of the 3-D look: a box, a frame or one line, lowered or raised.
class Bevel : public Graphic {
 public:
  struct CreateArgs {
    Rect bounds;
    BevelShape shape = BevelShape::kBox;
    BevelStyle style = BevelStyle::kLowered;
    Align align = Align::kNone;
    bool visible = true;
  };
  Bevel(Window* parent, const CreateArgs& args);
  void Draw(HDC dc, const RECT& r) override;

 private:
  BevelShape shape_;
  BevelStyle style_;
};

// Draws the one-pixel 3-D edge the panels and bevels use.
void DrawBevelRect(HDC dc, const RECT& r, BevelStyle style);

}  // namespace ui
