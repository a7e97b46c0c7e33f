// TFinalForm: the window that ends the installer. Its creation writes the
// client settings of the installed user section (engine/copy/
// client_settings.h); it announces the success and offers to start the
// installed program. "Готово" (and Esc) starts the program when asked and
// closes the window, which ends the run; the close box ends the run
// without starting anything.
#pragma once

#include <functional>
#include <memory>

#include "base/env.h"
#include "base/messages.h"
#include "base/process.h"
#include "base/run_log.h"
#include "base/setup_state.h"
#include "base/ui/ui.h"

namespace engine {

class TFinalForm : public ui::Form {
 public:
  // Writes the client settings (unless the setup was abandoned) and creates
  // the window, hidden, owned by `owner` (the main window).
  TFinalForm(base::TSetupRun& run, base::Env& env, base::MessageService& messages,
             base::ProcessStarter& processes, base::RunLog& log, HWND owner);
  ~TFinalForm() override;

  // The window closed through "Готово" or Esc: the run ends.
  std::function<void()> OnEnd;
  // The close box (or Alt+F4): the run ends; nothing is started.
  std::function<void()> OnCloseBox;

  // Members.
  std::unique_ptr<ui::Panel> Panel2;
  std::unique_ptr<ui::Image> Image1;
  std::unique_ptr<ui::Label> SetupFinishedLabel;
  std::unique_ptr<ui::Label> ActionLabel;
  std::unique_ptr<ui::CheckBox> StartProgramCheckBox;
  std::unique_ptr<ui::Label> Label1;
  std::unique_ptr<ui::Bevel> Bevel1;
  std::unique_ptr<ui::Button> OkBtn;

 protected:
  bool KeyPress(wchar_t ch) override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnClose() override;

 private:
  void OkBtnClick();

  base::TSetupRun& run_;
  base::ProcessStarter& processes_;
  base::RunLog& log_;
};

}  // namespace engine
