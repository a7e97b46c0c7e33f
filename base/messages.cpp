#include "base/messages.h"

#include <cstdio>

#include "base/text.h"

namespace base {
namespace {

class ConsoleMessages : public MessageService {
 public:
  MsgResult Show(const std::string& text, const std::string& caption, MsgIcon,
                 MsgButtons buttons) override {
    std::fprintf(stderr, "[%s] %s\n", AnsiToUtf8(caption).c_str(), AnsiToUtf8(text).c_str());
    return buttons == MsgButtons::kYesNo ? MsgResult::kYes : MsgResult::kOk;
  }
};

ConsoleMessages console;
MessageService* current = nullptr;

}  // namespace

MessageService& Messages() { return current ? *current : console; }

MessageService* SetMessages(MessageService* service) {
  MessageService* old = current;
  current = service;
  return old;
}

void ShowError(const std::string& text) {
  Messages().Show(text, "Ошибка", MsgIcon::kError, MsgButtons::kOk);
}

void ShowStop(const std::string& text) {
  Messages().Show(text, "Ошибка", MsgIcon::kStop, MsgButtons::kOk);
}

bool AskYesNo(const std::string& text) {
  return Messages().Show(text, "Вопрос", MsgIcon::kQuestion, MsgButtons::kYesNo) ==
         MsgResult::kYes;
}

}  // namespace base
