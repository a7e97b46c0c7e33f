// The message boxes of a quiet run ("/quiet"): nothing is shown and nobody
// is waited for; every box is answered as its default button (the first)
// would answer it. The program wraps it in base::LoggedMessages, so each
// box and its answer reach the install log. Platform-free.
#pragma once

#include "base/messages.h"

namespace launcher {

class QuietMessages : public base::MessageService {
 public:
  base::MsgResult Show(const std::string& text, const std::string& caption, base::MsgIcon icon,
                       base::MsgButtons buttons) override;
};

}  // namespace launcher
