#include "components/ui/group_box.h"

#include "components/ui/page_control.h"

namespace components {

TOfficeGroupBox::TOfficeGroupBox(ui::Window* parent, const CreateArgs& a)
    : borderWidth_(a.borderWidth > 0 ? a.borderWidth : 0),
      styleXP_(a.styleXP),
      clarified_(a.clarified),
      transparentHit_(a.transparentHit) {
  look_.Borders = a.borders;
  look_.DoubleLine = a.doubleLine;
  look_.RoundedFrame = a.roundedFrame;
  look_.LeftCaptionText = a.leftCaptionText;
  look_.ExtText = a.extText;
  look_.Color = a.color;
  look_.FontColor = a.fontColor.value_or(clWindowText);
  // On a tab sheet of the page control a group box takes the rounded,
  // clarified look.
  if (dynamic_cast<TTevraTabSheet*>(parent)) {
    look_.RoundedFrame = true;
    clarified_ = true;
  }
  SetBackColor(ColorToRGB(a.color));
  CreateOwn(parent, WS_EX_CONTROLPARENT,
            WS_CLIPCHILDREN | (a.visible ? WS_VISIBLE : 0) | (a.enabled ? 0 : WS_DISABLED), a.bounds,
            a.caption);
  if (a.font) SetFont(*a.font);
  if (!a.hint.empty()) SetHint(a.hint);
  if (a.align != ui::Align::kNone) SetAlign(a.align);
  Realign();
}

void TOfficeGroupBox::Repaint() { Invalidate(); }

void TOfficeGroupBox::SetCaption(const std::string& caption) {
  if (caption == Text()) return;
  SetText(caption);
  Realign();  // the caption band comes and goes with the caption
  Repaint();
}

void TOfficeGroupBox::SetBorders(TBorderTypes borders) {
  if (borders == look_.Borders) return;
  look_.Borders = borders;
  Repaint();
}

void TOfficeGroupBox::SetBorderWidth(int width) {
  if (width < 0 || width == borderWidth_) return;
  borderWidth_ = width;
  Realign();
}

void TOfficeGroupBox::SetDoubleLine(bool on) {
  if (on == look_.DoubleLine) return;
  look_.DoubleLine = on;
  Repaint();
}

void TOfficeGroupBox::SetRoundedFrame(bool on) {
  if (on == look_.RoundedFrame) return;
  look_.RoundedFrame = on;
  Repaint();
}

void TOfficeGroupBox::SetStyleXP(bool on) {
  if (on == styleXP_) return;
  styleXP_ = on;
  Repaint();
}

void TOfficeGroupBox::SetClarified(bool on) {
  if (on == clarified_) return;
  clarified_ = on;
  Repaint();
}

void TOfficeGroupBox::SetLeftCaptionText(const std::string& text) {
  if (text == look_.LeftCaptionText) return;
  look_.LeftCaptionText = text;
  Repaint();
}

void TOfficeGroupBox::SetExtText(const std::string& text) {
  if (text == look_.ExtText) return;
  look_.ExtText = text;
  Repaint();
}

void TOfficeGroupBox::SetColor(TColor c) {
  if (c == look_.Color) return;
  look_.Color = c;
  SetBackColor(ColorToRGB(c));
  Repaint();
}

RECT TOfficeGroupBox::DisplayRect() const {
  if (!Handle()) return {};
  RECT rc;
  GetClientRect(Handle(), &rc);
  HDC dc = GetDC(Handle());
  HGDIOBJ old = SelectObject(dc, Font());
  SIZE zero{};
  GetTextExtentPoint32W(dc, L"0", 1, &zero);
  SelectObject(dc, old);
  ReleaseDC(Handle(), dc);
  return GroupBoxDisplayRect({rc.right, rc.bottom}, !Text().empty(), zero.cy, borderWidth_);
}

void TOfficeGroupBox::Paint(HDC dc, const RECT&) {
  RECT rc;
  GetClientRect(Handle(), &rc);
  GroupBoxLook look = look_;
  look.Caption = Text();
  look.Enabled = Enabled();
  SavedDC saved(dc);
  SelectObject(dc, Font());
  PaintGroupBox(dc, {rc.right, rc.bottom}, look);
  if (OnPaintAfter) OnPaintAfter(dc);
}

LRESULT TOfficeGroupBox::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCHITTEST:
      if (transparentHit_) return HTTRANSPARENT;
      break;
    case WM_ENABLE:
      Repaint();
      break;
    case WM_LBUTTONUP:
      if (OnClick) OnClick();
      break;
    default:
      break;
  }
  return Window::HandleMessage(msg, wp, lp);
}

}  // namespace components
