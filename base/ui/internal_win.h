// Shared between the window layer's own units only.
#pragma once

#include "base/messages.h"
#include "base/winapi_win.h"
// (after windows.h)
#include <commctrl.h>

namespace ui::internal {

extern const wchar_t kLayerClass[];
// Common controls and the layer's window class; idempotent.
void EnsureInitialized();
// Marks the loop as ended by a quit request with this exit code.
void NoteQuit(int exitCode);
// The window layer's own message dialog, for failures in windows of no
// form that was given a service.
base::MessageService& LayerMessages();

}  // namespace ui::internal
