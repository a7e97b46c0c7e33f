// The program's own message box: captions, texts and buttons exactly the
// product's, and the answers of every way of closing it.
#include <gtest/gtest.h>

#include "base/messages.h"
#include "base/testing/ui_testing_win.h"
#include "base/ui/ui.h"

namespace ui {
namespace {

using testing_support::ChildTexts;
using testing_support::OnWindow;

class MessageDialogTest : public ::testing::Test {
 protected:
  MessageDialogService service_;
};

TEST_F(MessageDialogTest, ErrorBox) {
  std::vector<std::string> buttons, statics;
  HWND owner = nullptr;
  Form main;
  main.Create({.caption = "Главное окно"});
  main.ShowForm();
  OnWindow check("Ошибка", [&](HWND box) {
    buttons = ChildTexts(box, L"Button");
    statics = ChildTexts(box, L"Static");
    owner = ::GetWindow(box, GW_OWNER);
    testing_support::PostKey(box, VK_RETURN);
  });
  base::ShowError(service_, "Не найден файл с данными для установки (C:\\_setup.dat).");
  EXPECT_TRUE(check.Done());
  EXPECT_EQ(buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(statics, std::vector<std::string>{"Не найден файл с данными для установки (C:\\_setup.dat)."});
  EXPECT_EQ(owner, main.Handle());  // stays in front of the active window
}

TEST_F(MessageDialogTest, QuestionAnswers) {
  enum How { kEnter, kEsc, kYesButton, kNoButton, kCloseBox };
  struct Case {
    How how;
    bool yes;
  } cases[] = {{kEnter, true}, {kEsc, false}, {kYesButton, true}, {kNoButton, false}, {kCloseBox, false}};
  for (const Case& c : cases) {
    std::vector<std::string> buttons;
    OnWindow answer("Вопрос", [&](HWND box) {
      buttons = ChildTexts(box, L"Button");
      switch (c.how) {
        case kEnter: testing_support::PostKey(box, VK_RETURN); break;
        case kEsc: testing_support::PostKey(box, VK_ESCAPE); break;
        case kYesButton: testing_support::ClickButton("Вопрос", "&Да"); break;
        case kNoButton: testing_support::ClickButton("Вопрос", "&Нет"); break;
        case kCloseBox: ::PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); break;
      }
    });
    EXPECT_EQ(base::AskYesNo(service_, "Продолжить?"), c.yes) << c.how;
    EXPECT_EQ(buttons, (std::vector<std::string>{"&Да", "&Нет"}));
  }
}

TEST_F(MessageDialogTest, OkBoxClosedWithoutButtonAnswersCancel) {
  OnWindow close("Сообщение", [](HWND box) { ::PostMessageW(box, WM_CLOSE, 0, 0); });
  EXPECT_EQ(service_.Show("Текст", "Сообщение", base::MsgIcon::kInformation, base::MsgButtons::kOk),
            base::MsgResult::kCancel);
}

}  // namespace
}  // namespace ui
