// TDrawLabel: a label that draws its caption as mark-up (components/
// markup.h), with an optional frame, image, disabled look and link look.
// It is a STATIC window painted by us, so that its text (without tags) is
// what screen readers read.
#pragma once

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

  void SetCaption(const std::string& caption);
  TColor FontColor() const { return fontColor_; }
  TPanelFrame& Frame() { return frame_; }

  // The mouse is over the label.
  bool Hovered() const { return hover_; }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  TColor Color() const;
  DrawLabelLook Look() const;
  // Sizes the label to its text (with autoAdjust, on every change).
  void AdjustSize();
  // Paints the label into dc as its window would.
  void PaintTo(HDC dc);
  void Changed();
  void MouseEntered();
  void MouseLeft();

  std::string caption_;
  DrawLabelLook look_;
  std::optional<TColor> color_;
  TColor fontColor_;
  TColor savedFontColor_ = clWindowText;  // while hovered in web style
  const bool autoAdjust_;
  bool hover_ = false;
  bool underlined_ = false;  // hover underline in web style
  base::UniqueGdiObject underlineFont_;
  TPanelFrame frame_;
};

}  // namespace components
