// The program's own message box: a modal form whose caption, texts and
// buttons are the product's ("OK", "&Да", "&Нет", "Отмена") whatever the
// language of Windows, with the system's error, stop, question, warning or
// information icon: the base::MessageService of the program's windows.
#pragma once

#include <string>

#include "base/messages.h"

namespace ui {

class MessageDialogService : public base::MessageService {
 public:
  // The box is owned by the active window of the thread (so it stays in
  // front of it), centred on the screen. Enter presses the first button and
  // Esc the last ("OK", "&Нет" or "Отмена"); the close box answers kCancel
  // (kNo in a yes/no box).
  base::MsgResult Show(const std::string& text, const std::string& caption, base::MsgIcon icon,
                       base::MsgButtons buttons) override;
};

}  // namespace ui
