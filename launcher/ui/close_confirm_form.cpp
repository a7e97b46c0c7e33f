/*
 * Builds the modal box shown before an unfinished setup is abandoned: a warning icon, three
 * stacked word-wrapped labels and two buttons. The constructor places the labels top to bottom
 * with a running y, puts the buttons under whichever ends lower, the texts or the icon, and then
 * resizes the window to fit. The window also moves by half the change in height so it stays
 * centred. Execute in the header returns the modal result.
 */
#include "launcher/ui/close_confirm_form.h"

#include <algorithm>

namespace launcher {
namespace {

constexpr int kClientWidth = 440;
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 25;

}  // namespace

TCloseConfirmForm::TCloseConfirmForm(HWND owner, base::MessageService& messages) {
  Create({.caption = "Выход из программы установки",
          .owner = owner,
          .clientWidth = kClientWidth,
          .clientHeight = 200,
          .position = ui::Position::kScreenCenter,
          .border = ui::Border::kDialog,
          .font = {.name = "Tahoma", .pointSize = 8},
          .messages = &messages});

  Image1 = std::make_unique<ui::Image>(
      this, ui::Image::CreateArgs{.bounds = {kMargin, kMargin, kIconSize, kIconSize}});
  // If the EXITICON resource cannot be loaded, the system warning icon is shown instead.
  if (!Image1->LoadIconResource("EXITICON")) Image1->LoadSystemIcon(IDI_WARNING);

  // The labels start to the right of the icon, with a margin on each side: left = 12 + 32 + 12 =
  // 56, width = 440 - 56 - 12 = 372.
  const int left = kMargin + kIconSize + kMargin;
  const int width = kClientWidth - left - kMargin;
  int y = kMargin;
  auto text = [&](const char* caption, bool bold) {
    auto label = std::make_unique<ui::Label>(
        this, ui::Label::CreateArgs{.bounds = {left, y, width, 13},
                                    .text = caption,
                                    .font = ui::FontSpec{.name = "Tahoma", .pointSize = 8, .bold = bold},
                                    .autoSize = true,
                                    .wordWrap = true,
                                    .showAccelChar = false});
    // Each label sizes itself with word wrap, so its bottom after creation gives the next label's
    // top, with an 8-pixel gap.
    y = label->Bounds().Bottom() + 8;
    return label;
  };
  NotFinishedLabel = text(
      "Программа установки не была завершена. Если вы прекратите установку сейчас, то программа не "
      "будет установлена.",
      true);
  LaterLabel = text(
      "Чтобы закончить установку программы, Вы можете запустить программу установки позже.", false);
  ChoiceLabel = text(
      "Чтобы продолжить установку программы сейчас, нажмите кнопку 'Возобновить'. Чтобы выйти из "
      "программы установки, нажмите кнопку 'Прервать'.",
      false);

  // The icon ends at 44, so short texts still leave the buttons below the icon.
  const int buttonTop = std::max(y, kMargin + kIconSize) + 8;
  // Abort is right-aligned at 440 - 12 - 100 = 328, and Resume sits to its left at 328 - 8 - 100 =
  // 220.
  const int abortLeft = kClientWidth - kMargin - kButtonWidth;
  // Resume is both the default and the cancel button, so Enter and Esc both resume rather than
  // abort.
  ResumeBtn = std::make_unique<ui::Button>(
      this, ui::Button::CreateArgs{.bounds = {abortLeft - 8 - kButtonWidth, buttonTop, kButtonWidth,
                                              kButtonHeight},
                                   .text = "Возобновить",
                                   .hint = "Возобновить работу программы установки [Enter]",
                                   .isDefault = true,
                                   .isCancel = true,
                                   .modalResult = ui::kResultOk});
  AbortBtn = std::make_unique<ui::Button>(
      this, ui::Button::CreateArgs{.bounds = {abortLeft, buttonTop, kButtonWidth, kButtonHeight},
                                   .text = "Прервать",
                                   .hint = "Завершение программы установки [Esc]",
                                   .modalResult = ui::kResultCancel});
  SetActiveControl(ResumeBtn.get());

  // The height follows the texts; the window stays centred.
  ui::Rect b = Bounds();
  // This is the needed client height minus the current one, and it can be negative. For example,
  // buttonTop 150 needs 150 + 25 + 12 = 187, so grow = -13 and the window shrinks.
  int grow = buttonTop + kButtonHeight + kMargin - ClientHeight();
  // The top moves by half the change, clamped at 0 to keep the window on screen. With grow = -13,
  // integer division gives -6, so the top moves down 6.
  SetBounds({b.x, std::max(0, b.y - grow / 2), b.width, b.height + grow});
}

}  // namespace launcher
