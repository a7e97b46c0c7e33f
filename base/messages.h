// Message boxes. Every box the program shows goes through a MessageService
// handed to the code that shows it: in the product that is the program's
// own message dialog (its captions and buttons are the product's whatever
// the Windows language); tests pass a scripted one that records the boxes
// and answers them; command-line tools pass ConsoleMessages.
#pragma once

#include <string>

namespace base {

enum class MsgIcon { kNone, kError, kStop, kQuestion, kWarning, kInformation };
enum class MsgButtons { kOk, kYesNo, kOkCancel };
enum class MsgResult { kOk, kCancel, kYes, kNo };

class MessageService {
 public:
  virtual ~MessageService() = default;
  // Shows a modal box and returns the answer. Closing the box without a
  // button answers kCancel (kNo for a yes/no box).
  virtual MsgResult Show(const std::string& text, const std::string& caption, MsgIcon icon,
                         MsgButtons buttons) = 0;
};

// Writes each box to stderr (as UTF-8) and answers it with its first
// button: the service of command-line tools.
class ConsoleMessages : public MessageService {
 public:
  MsgResult Show(const std::string& text, const std::string& caption, MsgIcon icon,
                 MsgButtons buttons) override;
};

// Caption "Ошибка", error icon, one "OK" button.
void ShowError(MessageService& messages, const std::string& text);
// Caption "Ошибка", stop icon, one "OK" button (the application's top-level
// error handler).
void ShowStop(MessageService& messages, const std::string& text);
// Caption "Вопрос", question icon, "&Да" and "&Нет"; true for "&Да".
bool AskYesNo(MessageService& messages, const std::string& text);

}  // namespace base
