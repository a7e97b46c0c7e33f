// TDrawLabel: a label that draws its caption as mark-up (components/
// markup.h), with an optional frame, image, disabled look and link look.
// It is a STATIC window painted by us, so that its text (without tags) is
// what screen readers read.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/ui/ui.h"
#include "base/handle_win.h"
#include "components/ui/label_paint.h"

namespace components {

class TDrawLabel : public ui::Window {
 public:
  struct CreateArgs {
    ui::Rect bounds{0, 0, 65, 17};
    std::string caption;  // mark-up, Windows-1251
    std::string hint;
    TAlignment alignment = TAlignment::taLeftJustify;
    bool wordWrap = true;
    bool centered = true;     // centre the text block vertically
    bool transparent = false; // paint over the parent's background
    bool autoAdjust = false;  // size the label to its text
    bool standartDraw = true; // disabled: embossed
    bool alwaysUseFontColor = false;
    bool webStyle = false;    // hover colour and underline
    std::optional<TColor> color;  // default: the parent's background
    TColor fontColor = clWindowText;
    std::optional<ui::FontSpec> font;  // default: the parent's
    HIMAGELIST imageList = nullptr;
    int imageIndex = -1;
    ui::Align align = ui::Align::kNone;
    bool visible = true;
    bool enabled = true;
  };
  TDrawLabel(ui::Window* parent, const CreateArgs& args);
  ~TDrawLabel() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  TAlignment Alignment() const { return look_.Alignment; }
  void SetAlignment(TAlignment a);
  bool WordWrap() const { return look_.WordWrap; }
  void SetWordWrap(bool on);
  bool Centered() const { return look_.Centered; }
  void SetCentered(bool on);
  bool Transparent() const { return look_.Transparent; }
  void SetTransparent(bool on);
  bool AutoAdjust() const { return autoAdjust_; }
  void SetAutoAdjust(bool on);
  bool StandartDraw() const { return look_.StandartDraw; }
  void SetStandartDraw(bool on);
  bool AlwaysUseFontColor() const { return look_.AlwaysUseFontColor; }
  void SetAlwaysUseFontColor(bool on);
  bool WebStyle() const { return look_.WebStyle; }
  void SetWebStyle(bool on);
  TColor Color() const;
  void SetColor(TColor c);
  TColor FontColor() const { return fontColor_; }
  void SetFontColor(TColor c);
  HIMAGELIST ImageList() const { return look_.ImageList; }
  void SetImageList(HIMAGELIST list);  // nullptr removes it
  int ImageIndex() const { return look_.ImageIndex; }
  void SetImageIndex(int index);
  TPanelFrame& Frame() { return frame_; }

  // The mouse is over the label.
  bool Hovered() const { return hover_; }
  // Sizes the label to its text now (what AutoAdjust does on changes).
  void AdjustSize();

  std::function<void()> OnClick;
  std::function<void()> OnMouseEnter;
  std::function<void()> OnMouseExit;

  // Paints the label into dc as its window would (for tests and printing).
  void PaintTo(HDC dc);

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnCommand(WORD code) override;

 private:
  DrawLabelLook Look() const;
  void Changed();
  void MouseEntered();
  void MouseLeft();

  std::string caption_;
  DrawLabelLook look_;
  std::optional<TColor> color_;
  TColor fontColor_;
  TColor savedFontColor_ = clWindowText;  // while hovered in web style
  bool autoAdjust_;
  bool hover_ = false;
  bool underlined_ = false;  // hover underline in web style
  base::UniqueGdiObject underlineFont_;
  TPanelFrame frame_;
};

}  // namespace components
