// TSmoothProgressBar: the standard progress bar (msctls_progress32) that
// can draw its fill as one continuous bar (PBS_SMOOTH) instead of blocks.
#pragma once

#include "base/ui/ui.h"

namespace components {

class TSmoothProgressBar : public ui::Window {
 public:
  struct CreateArgs {
    ui::Rect bounds;
    std::string hint;
    int min = 0, max = 100, position = 0;  // each 0..65535
    bool smooth = true;
    bool tabStop = false;
    ui::Align align = ui::Align::kNone;
    bool visible = true;
    bool enabled = true;
  };
  TSmoothProgressBar(ui::Window* parent, const CreateArgs& args);

  bool Smooth() const { return smooth_; }
  int Min() const;
  int Max() const;
  int Position() const;
  void SetPosition(int position);

 private:
  void SetRange(int min, int max);

  const bool smooth_;
};

}  // namespace components
