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
    int step = 10;
    bool smooth = true;
    bool tabStop = false;
    ui::Align align = ui::Align::kNone;
    bool visible = true;
    bool enabled = true;
  };
  TSmoothProgressBar(ui::Window* parent, const CreateArgs& args);

  bool Smooth() const { return smooth_; }
  // A change takes effect at once; Min, Max and Position are kept.
  void SetSmooth(bool on);

  int Min() const;
  int Max() const;
  void SetRange(int min, int max);
  int Position() const;
  void SetPosition(int position);
  int Step() const { return step_; }
  void SetStep(int step);
  // Advances the position by Step.
  void StepIt();

 private:
  bool smooth_;
  int step_;
};

}  // namespace components
