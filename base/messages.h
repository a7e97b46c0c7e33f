// Message boxes. Every box the program shows goes through the one
// MessageService in force: in the product that is the program's own message
// dialog (its captions and buttons are the product's whatever the Windows
// language); tests install a scripted one that records the boxes and answers
// them.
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

// The service in force. Until one is installed, a service that answers
// every box with its first button and writes it to stderr.
MessageService& Messages();
// Installs a service (not owned); nullptr restores the default. Returns the
// previous one.
MessageService* SetMessages(MessageService* service);

// Caption "Ошибка", error icon, one "OK" button.
void ShowError(const std::string& text);
// Caption "Ошибка", stop icon, one "OK" button (the application's top-level
// error handler).
void ShowStop(const std::string& text);
// Caption "Вопрос", question icon, "&Да" and "&Нет"; true for "&Да".
bool AskYesNo(const std::string& text);

}  // namespace base
