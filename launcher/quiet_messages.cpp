#include "launcher/quiet_messages.h"

namespace launcher {

base::MsgResult QuietMessages::Show(const std::string&, const std::string&, base::MsgIcon,
                                    base::MsgButtons buttons) {
  return buttons == base::MsgButtons::kYesNo ? base::MsgResult::kYes : base::MsgResult::kOk;
}

}  // namespace launcher
