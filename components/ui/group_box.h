// TOfficeGroupBox (also known as TTevraGroupBox): a group box with
// selectable borders drawn as single or double etched lines or as one
// rounded frame with a soft shadow, a caption with optional leading text,
// a grey extra text at the right end of the top border, and optionally
// transparent to clicks. Its children are placed inside DisplayRect.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/ui/ui.h"
#include "components/ui/draw.h"

namespace components {

class TOfficeGroupBox : public ui::Window {
 public:
  struct CreateArgs {
    ui::Rect bounds;
    std::string caption;
    std::string hint;
    TBorderTypes borders = kAllBorders;
    int borderWidth = 0;  // extra inner margin; negative values are ignored
    bool doubleLine = false;
    bool roundedFrame = false;  // used when all four borders are on
    bool styleXP = false;
    bool clarified = false;
    std::string leftCaptionText;
    std::string extText;
    bool transparentHit = false;  // clicks on the box reach what lies beneath
    TColor color = clWindow;
    std::optional<TColor> fontColor;  // default: window text
    std::optional<ui::FontSpec> font;
    ui::Align align = ui::Align::kNone;
    bool visible = true;
    bool enabled = true;
  };
  TOfficeGroupBox(ui::Window* parent, const CreateArgs& args);

  std::string Caption() const { return Text(); }
  void SetCaption(const std::string& caption);
  TBorderTypes Borders() const { return look_.Borders; }
  void SetBorders(TBorderTypes borders);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int width);  // negative: ignored
  bool DoubleLine() const { return look_.DoubleLine; }
  void SetDoubleLine(bool on);
  bool RoundedFrame() const { return look_.RoundedFrame; }
  void SetRoundedFrame(bool on);
  bool StyleXP() const { return styleXP_; }
  void SetStyleXP(bool on);
  bool Clarified() const { return clarified_; }
  void SetClarified(bool on);
  const std::string& LeftCaptionText() const { return look_.LeftCaptionText; }
  void SetLeftCaptionText(const std::string& text);
  const std::string& ExtText() const { return look_.ExtText; }
  void SetExtText(const std::string& text);
  bool TransparentHit() const { return transparentHit_; }
  void SetTransparentHit(bool on) { transparentHit_ = on; }
  TColor Color() const { return look_.Color; }
  void SetColor(TColor c);

  // The area offered to the children (in the box's client coordinates).
  RECT DisplayRect() const;
  RECT AlignRect() const override { return DisplayRect(); }

  // Raised after the box has painted itself.
  std::function<void(HDC)> OnPaintAfter;
  std::function<void()> OnClick;

 protected:
  void Paint(HDC dc, const RECT& area) override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void Repaint();

  GroupBoxLook look_;
  int borderWidth_;
  bool styleXP_;
  bool clarified_;
  bool transparentHit_;
};

// The same class under its second name.
class TTevraGroupBox : public TOfficeGroupBox {
 public:
  using TOfficeGroupBox::TOfficeGroupBox;
};

}  // namespace components
