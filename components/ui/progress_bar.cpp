#include "components/ui/progress_bar.h"

#include <algorithm>

#include <commctrl.h>

namespace components {

namespace {

int Clamp16(int v) { return std::clamp(v, 0, 65535); }

}  // namespace

TSmoothProgressBar::TSmoothProgressBar(ui::Window* parent, const CreateArgs& a)
    : smooth_(a.smooth) {
  CreateControl(parent, PROGRESS_CLASSW, 0,
                (a.smooth ? PBS_SMOOTH : 0) | (a.tabStop ? WS_TABSTOP : 0) | (a.visible ? WS_VISIBLE : 0) |
                    (a.enabled ? 0 : WS_DISABLED),
                a.bounds, "");
  SetRange(a.min, a.max);
  SetPosition(a.position);
  if (!a.hint.empty()) SetHint(a.hint);
  if (a.align != ui::Align::kNone) SetAlign(a.align);
}

int TSmoothProgressBar::Min() const { return static_cast<int>(Send(PBM_GETRANGE, TRUE, 0)); }
int TSmoothProgressBar::Max() const { return static_cast<int>(Send(PBM_GETRANGE, FALSE, 0)); }

void TSmoothProgressBar::SetRange(int min, int max) {
  Send(PBM_SETRANGE32, static_cast<WPARAM>(Clamp16(min)), static_cast<LPARAM>(Clamp16(max)));
}

int TSmoothProgressBar::Position() const { return static_cast<int>(Send(PBM_GETPOS)); }

void TSmoothProgressBar::SetPosition(int position) { Send(PBM_SETPOS, static_cast<WPARAM>(Clamp16(position))); }

}  // namespace components
