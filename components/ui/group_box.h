// TTevraGroupBox: a group box with selectable borders drawn as single or
// double etched lines or as one rounded frame with a soft shadow, a caption
// with optional leading text and a grey extra text at the right end of the
// top border. Its children are placed inside DisplayRect.
#pragma once

#include <optional>
#include <string>

#include "base/ui/ui.h"
#include "components/ui/draw.h"

namespace components {

class TTevraGroupBox : public ui::Window {
 public:
  struct CreateArgs {
    ui::Rect bounds;
    std::string caption;
    std::string hint;
    TBorderTypes borders = kAllBorders;
    int borderWidth = 0;  // extra inner margin; negative values are ignored
    bool doubleLine = false;
    bool roundedFrame = false;  // used when all four borders are on
    std::string leftCaptionText;
    std::string extText;
    TColor color = clWindow;
    std::optional<TColor> fontColor;  // default: window text
    std::optional<ui::FontSpec> font;
    ui::Align align = ui::Align::kNone;
    bool visible = true;
    bool enabled = true;
  };
  TTevraGroupBox(ui::Window* parent, const CreateArgs& args);

  std::string Caption() const { return Text(); }
  void SetBorderWidth(int width);  // negative: ignored
  bool RoundedFrame() const { return look_.RoundedFrame; }

  // The area offered to the children (in the box's client coordinates).
  RECT DisplayRect() const;
  RECT AlignRect() const override { return DisplayRect(); }

 protected:
  void Paint(HDC dc, const RECT& area) override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  GroupBoxLook look_;
  int borderWidth_;
};

}  // namespace components
