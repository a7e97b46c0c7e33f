// TFramedPanel: a panel with frame lines (TPanelFrame), optional
// background bitmaps from the program's resources, an optional heading
// (title and subtitle) and flicker-free painting once it has a heading.
// TTevraTipPanel: a framed panel that shows a hint, an icon at the left
// (or a thin bar) and the caption word-wrapped, optionally in mark-up.
#pragma once

#include <optional>
#include <string>

#include "base/ui/ui.h"
#include "base/handle_win.h"
#include "components/ui/draw.h"
#include "components/ui/tip_paint.h"

namespace components {

class TFramedPanel : public ui::Panel {
 public:
  struct CreateArgs {
    ui::Rect bounds;
    std::string caption;
    std::string hint;
    TColor color = clBtnFace;
    std::optional<TColor> fontColor;  // default: window text
    std::optional<ui::FontSpec> font;
    std::string title, subTitle;
    std::string backgroundLeftBitmapResId, backgroundRightBitmapResId;
    ui::Align align = ui::Align::kNone;
    bool visible = true;
    bool enabled = true;
  };
  TFramedPanel(ui::Window* parent, const CreateArgs& args);
  ~TFramedPanel() override;

  TPanelFrame& Frame() { return frame_; }
  const TPanelFrame& Frame() const { return frame_; }

  void SetTitle(const std::string& title);
  // Set for good once a title or subtitle is assigned.
  bool BufferedPaint() const { return bufferedPaint_; }

  TColor Color() const { return color_; }
  TColor FontColor() const { return fontColor_; }

  // The children's area: the panel shrunk by the frame.
  RECT AlignRect() const override;

 protected:
  void Paint(HDC dc, const RECT& area) override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  // The panel's own content (steps before the frame).
  virtual void PaintContent(HDC dc);

 private:
  // Paints the panel into dc (buffered or not) as its window would.
  void PaintTo(HDC dc);
  void LoadBitmapInto(const std::string& name, base::UniqueGdiObject& into);

  TPanelFrame frame_;
  std::string title_, subTitle_;
  base::UniqueGdiObject leftBitmap_, rightBitmap_;
  bool bufferedPaint_ = false;
  TColor color_;
  TColor fontColor_;
};

class TTevraTipPanel : public TFramedPanel {
 public:
  struct CreateArgs {
    ui::Rect bounds;
    std::string caption;  // the hint text; mark-up with webStyle
    std::string hint;
    TColor color = clBtnFace;
    std::optional<TColor> fontColor;
    std::optional<ui::FontSpec> font;
    HICON image = nullptr;  // copied; none: the "TIPICON" resource
    bool noImage = false;
    bool vertCenter = false;
    bool webStyle = false;
    ui::Align align = ui::Align::kNone;
    bool visible = true;
    bool enabled = true;
  };
  TTevraTipPanel(ui::Window* parent, const CreateArgs& args);
  ~TTevraTipPanel() override;

  HICON Image() const { return image_; }
  // Copies the icon (an own image from now on); nullptr brings back the
  // "TIPICON" resource.
  void SetImage(HICON icon);
  bool ImageStored() const { return imageStored_; }

 protected:
  void PaintContent(HDC dc) override;

 private:
  void LoadDefaultImage();

  HICON image_ = nullptr;          // owned
  HICON disabledImage_ = nullptr;  // owned: "TIPICON_B"
  bool imageStored_ = false;
  const bool noImage_;
  const bool vertCenter_;
  const bool webStyle_;
};

}  // namespace components
