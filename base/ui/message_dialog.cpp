#include "base/ui/message_dialog.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/ui/controls.h"
#include "base/ui/form.h"
#include "base/ui/internal_win.h"
#include "base/wide_win.h"

namespace ui {
namespace {

constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 8;
constexpr int kSpareWidth = 8;  // beside the text, as the labels of the wizard have

struct ButtonDef {
  const char* text;
  int result;
};

// The face and size of the system's message-box font, as a FontSpec.
FontSpec MessageFont() {
  FontSpec spec;
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof(ncm);
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0) &&
      ncm.lfMessageFont.lfFaceName[0]) {
    spec.name = base::Narrow(ncm.lfMessageFont.lfFaceName);
    spec.height = std::abs(ncm.lfMessageFont.lfHeight);
  }
  if (spec.height == 0) spec.height = 11;
  return spec;
}

SIZE MeasureText(HFONT font, const std::string& text, int maxWidth) {
  std::wstring w = base::Wide(text);
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  RECT rc{0, 0, maxWidth, 0};
  ::DrawTextW(dc, w.c_str(), -1, &rc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return {rc.right, rc.bottom};
}

class MessageForm : public Form {
 public:
  // Enter presses the first button, Esc the last.
  MessageForm(const std::string& text, const std::string& caption, base::MsgIcon icon,
              const std::vector<ButtonDef>& defs) {
    const wchar_t* iconId = nullptr;
    switch (icon) {
      case base::MsgIcon::kError: iconId = IDI_ERROR; break;
      case base::MsgIcon::kStop: iconId = IDI_HAND; break;
      case base::MsgIcon::kQuestion: iconId = IDI_QUESTION; break;
      case base::MsgIcon::kWarning: iconId = IDI_WARNING; break;
      case base::MsgIcon::kInformation: iconId = IDI_INFORMATION; break;
      case base::MsgIcon::kNone: break;
    }
    CreateArgs args;
    args.caption = caption;
    args.owner = ::GetActiveWindow();
    args.appWindow = args.owner == nullptr;  // reachable from the task bar when alone
    args.border = Border::kDialog;
    args.position = Position::kScreenCenter;
    args.font = MessageFont();
    // The layout first: the form is created at the size of its content.
    int textLeft = kMargin + (iconId ? kIconSize + 12 : 0);
    int maxText = std::max(::GetSystemMetrics(SM_CXSCREEN) / 2, 200);
    // Laid out a little narrower than the label is made: text may be drawn
    // a few pixels wider than it was measured (font substitution), and the
    // last character must not be cut.
    SIZE ts = MeasureText(GetFont(args.font), text, maxText - kSpareWidth);
    ts.cx += kSpareWidth;
    int textTop = kMargin + (iconId && ts.cy < kIconSize ? (kIconSize - ts.cy) / 2 : 0);
    int contentBottom = std::max<int>(textTop + ts.cy, iconId ? kMargin + kIconSize : 0);
    int buttonsWidth = static_cast<int>(defs.size()) * kButtonWidth +
                       static_cast<int>(defs.size() - 1) * kButtonGap;
    int buttonTop = contentBottom + kMargin;
    args.clientWidth = std::max<int>(textLeft + ts.cx + kMargin, buttonsWidth + 2 * kMargin);
    args.clientHeight = buttonTop + kButtonHeight + 12;
    Create(args);

    if (iconId) {
      icon_ = std::make_unique<Image>(this, Image::CreateArgs{.bounds = {kMargin, kMargin, kIconSize, kIconSize}});
      icon_->LoadSystemIcon(iconId);
    }
    label_ = std::make_unique<Label>(
        this, Label::CreateArgs{.bounds = {textLeft, textTop, ts.cx, ts.cy},
                                .text = text,
                                .wordWrap = true,
                                .showAccelChar = false});
    int x = (args.clientWidth - buttonsWidth) / 2;
    for (size_t i = 0; i < defs.size(); ++i) {
      buttons_.push_back(std::make_unique<Button>(
          this, Button::CreateArgs{.bounds = {x, buttonTop, kButtonWidth, kButtonHeight},
                                   .text = defs[i].text,
                                   .isDefault = i == 0,
                                   .isCancel = i + 1 == defs.size(),
                                   .modalResult = defs[i].result}));
      x += kButtonWidth + kButtonGap;
    }
    SetActiveControl(buttons_.front().get());
  }

 private:
  std::unique_ptr<Image> icon_;
  std::unique_ptr<Label> label_;
  std::vector<std::unique_ptr<Button>> buttons_;
};

}  // namespace

base::MsgResult MessageDialogService::Show(const std::string& text, const std::string& caption,
                                           base::MsgIcon icon, base::MsgButtons buttons) {
  std::vector<ButtonDef> defs;
  switch (buttons) {
    case base::MsgButtons::kOk:
      defs = {{"OK", kResultOk}};
      break;
    case base::MsgButtons::kYesNo:
      defs = {{"&Да", kResultYes}, {"&Нет", kResultNo}};
      break;
    case base::MsgButtons::kOkCancel:
      defs = {{"OK", kResultOk}, {"Отмена", kResultCancel}};
      break;
  }
  UINT beep = MB_OK;
  switch (icon) {
    case base::MsgIcon::kError:
    case base::MsgIcon::kStop: beep = MB_ICONHAND; break;
    case base::MsgIcon::kQuestion: beep = MB_ICONQUESTION; break;
    case base::MsgIcon::kWarning: beep = MB_ICONEXCLAMATION; break;
    case base::MsgIcon::kInformation: beep = MB_ICONASTERISK; break;
    case base::MsgIcon::kNone: break;
  }
  MessageForm form(text, caption, icon, defs);  // Esc: "Отмена", "&Нет" or "OK"
  ::MessageBeep(beep);
  int r = form.ShowModal();
  switch (r) {
    case kResultOk: return base::MsgResult::kOk;
    case kResultYes: return base::MsgResult::kYes;
    case kResultNo: return base::MsgResult::kNo;
    default:
      // Closed without a button.
      return buttons == base::MsgButtons::kYesNo ? base::MsgResult::kNo : base::MsgResult::kCancel;
  }
}

namespace internal {

base::MessageService& LayerMessages() {
  static MessageDialogService service;
  return service;
}

}  // namespace internal

}  // namespace ui
