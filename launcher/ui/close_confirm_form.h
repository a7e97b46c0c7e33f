// TCloseConfirmForm: asked before an unfinished setup is abandoned.
#pragma once

#include <memory>

#include "base/ui/ui.h"

namespace launcher {

class TCloseConfirmForm : public ui::Form {
 public:
  // Created hidden, owned by `owner`, centred on the screen; a failure in
  // its handlers is shown through `messages`.
  TCloseConfirmForm(HWND owner, base::MessageService& messages);

  // Shows it modally: kResultOk for "Возобновить" (also Enter and Esc),
  // kResultCancel for "Прервать" or the close box.
  int Execute() { return ShowModal(); }

  std::unique_ptr<ui::Image> Image1;
  std::unique_ptr<ui::Label> NotFinishedLabel;
  std::unique_ptr<ui::Label> LaterLabel;
  std::unique_ptr<ui::Label> ChoiceLabel;
  std::unique_ptr<ui::Button> ResumeBtn;
  std::unique_ptr<ui::Button> AbortBtn;
};

}  // namespace launcher
