#include "components/ui/group_box.h"

#include "components/ui/page_control.h"

namespace components {

TTevraGroupBox::TTevraGroupBox(ui::Window* parent, const CreateArgs& a)
    : borderWidth_(a.borderWidth > 0 ? a.borderWidth : 0) {
  look_.Borders = a.borders;
  look_.DoubleLine = a.doubleLine;
  look_.RoundedFrame = a.roundedFrame;
  look_.LeftCaptionText = a.leftCaptionText;
  look_.ExtText = a.extText;
  look_.Color = a.color;
  look_.FontColor = a.fontColor.value_or(clWindowText);
  // On a tab sheet of the page control a group box takes the rounded look.
  if (dynamic_cast<TTevraTabSheet*>(parent)) look_.RoundedFrame = true;
  SetBackColor(ColorToRGB(a.color));
  CreateOwn(parent, WS_EX_CONTROLPARENT,
            WS_CLIPCHILDREN | (a.visible ? WS_VISIBLE : 0) | (a.enabled ? 0 : WS_DISABLED), a.bounds,
            a.caption);
  if (a.font) SetFont(*a.font);
  if (!a.hint.empty()) SetHint(a.hint);
  if (a.align != ui::Align::kNone) SetAlign(a.align);
  Realign();
}

void TTevraGroupBox::SetBorderWidth(int width) {
  if (width < 0 || width == borderWidth_) return;
  borderWidth_ = width;
  Realign();
}

RECT TTevraGroupBox::DisplayRect() const {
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

void TTevraGroupBox::Paint(HDC dc, const RECT&) {
  RECT rc;
  GetClientRect(Handle(), &rc);
  GroupBoxLook look = look_;
  look.Caption = Text();
  look.Enabled = Enabled();
  SavedDC saved(dc);
  SelectObject(dc, Font());
  PaintGroupBox(dc, {rc.right, rc.bottom}, look);
}

LRESULT TTevraGroupBox::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ENABLE:
      Invalidate();
      break;
    default:
      break;
  }
  return Window::HandleMessage(msg, wp, lp);
}

}  // namespace components
