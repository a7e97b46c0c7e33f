/*
 * Prints message boxes for command-line tools and answers them at once. It also gives three fixed
 * box kinds (error, stop and yes/no question) over any MessageService, each with its own caption,
 * icon and buttons.
 */
#include "base/messages.h"

#include <cstdio>

#include "base/text.h"

namespace base {

MsgResult ConsoleMessages::Show(const std::string& text, const std::string& caption, MsgIcon,
                                MsgButtons buttons) {
  std::fprintf(stderr, "[%s] %s\n", AnsiToUtf8(caption).c_str(), AnsiToUtf8(text).c_str());
  // A yes/no box is answered kYes; both the OK box and the OK/Cancel box are answered kOk, so a
  // console run never cancels.
  return buttons == MsgButtons::kYesNo ? MsgResult::kYes : MsgResult::kOk;
}

void ShowError(MessageService& messages, const std::string& text) {
  messages.Show(text, "Ошибка", MsgIcon::kError, MsgButtons::kOk);
}

void ShowStop(MessageService& messages, const std::string& text) {
  messages.Show(text, "Ошибка", MsgIcon::kStop, MsgButtons::kOk);
}

bool AskYesNo(MessageService& messages, const std::string& text) {
  return messages.Show(text, "Вопрос", MsgIcon::kQuestion, MsgButtons::kYesNo) ==
         MsgResult::kYes;
}

}  // namespace base
