// TFramedPanel: a panel with frame lines (TPanelFrame), optional
// background bitmaps from the program's resources, an optional heading
// (title and subtitle) and flicker-free painting once it has a heading.
// TTevraTipPanel: a framed panel that shows a hint, an icon at the left
// (or a thin bar) and the caption word-wrapped, optionally in mark-up.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/ui/ui.h"
#include "base/handle_win.h"
#include "components/ui/draw.h"
#include "components/ui/tip_paint.h"

namespace components {

// The message a framed panel with its own painting (OnPaint) sends its
// parent before erasing its background; only the answer kAllowEraseAnswer
// lets the background be painted.
constexpr UINT kQueryEraseMessage = WM_USER + 5;
constexpr LRESULT kAllowEraseAnswer = 0xF1;

class TFramedPanel : public ui::Panel {
 public:
  struct CreateArgs {
    ui::Rect bounds;
    std::string caption;
    std::string hint;
    TColor color = clBtnFace;
    std::optional<TColor> fontColor;  // default: window text
    std::optional<ui::FontSpec> font;
    ui::BevelStyle bevelOuter = ui::BevelStyle::kNone;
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
  // Copies the values of another frame (nullptr: the defaults).
  void SetFrame(const TPanelFrame* frame) { frame_.Assign(frame); }

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);
  const std::string& SubTitle() const { return subTitle_; }
  void SetSubTitle(const std::string& subTitle);
  // Set for good once a title or subtitle is assigned.
  bool BufferedPaint() const { return bufferedPaint_; }

  const std::string& BackgroundLeftBitmapResId() const { return leftResId_; }
  void SetBackgroundLeftBitmapResId(const std::string& name);
  const std::string& BackgroundRightBitmapResId() const { return rightResId_; }
  void SetBackgroundRightBitmapResId(const std::string& name);

  TColor Color() const { return color_; }
  void SetColor(TColor c);
  TColor FontColor() const { return fontColor_; }
  void SetFontColor(TColor c);

  // The children's area: the panel shrunk by the frame.
  RECT AlignRect() const override;

  std::function<void()> OnMouseEnter;
  std::function<void()> OnMouseLeave;
  std::function<void()> OnKillFocus;
  // Replaces the panel's own background, bitmap and title painting.
  std::function<void(HDC dc, const RECT& r)> OnPaint;
  std::function<void()> OnClick;

  // Paints the panel into dc (buffered or not) as its window would.
  void PaintTo(HDC dc);

 protected:
  void Paint(HDC dc, const RECT& area) override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  // The panel's own content (steps before the frame).
  virtual void PaintContent(HDC dc);

 private:
  void LoadBitmapInto(const std::string& name, base::UniqueGdiObject& into);
  bool MayErase() const;

  TPanelFrame frame_;
  std::string title_, subTitle_;
  std::string leftResId_, rightResId_;
  base::UniqueGdiObject leftBitmap_, rightBitmap_;
  bool bufferedPaint_ = false;
  bool hover_ = false;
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

  std::string Caption() const { return Text(); }
  void SetCaption(const std::string& caption);

  HICON Image() const { return image_; }
  // Copies the icon (an own image from now on); nullptr brings back the
  // "TIPICON" resource.
  void SetImage(HICON icon);
  bool ImageStored() const { return imageStored_; }
  bool NoImage() const { return noImage_; }
  void SetNoImage(bool on);
  bool VertCenter() const { return vertCenter_; }
  void SetVertCenter(bool on);
  bool WebStyle() const { return webStyle_; }
  void SetWebStyle(bool on);

 protected:
  void PaintContent(HDC dc) override;

 private:
  void LoadDefaultImage();

  HICON image_ = nullptr;          // owned
  HICON disabledImage_ = nullptr;  // owned: "TIPICON_B"
  bool imageStored_ = false;
  bool noImage_;
  bool vertCenter_;
  bool webStyle_;
};

}  // namespace components
