// Posted application messages. Other processes of the product family reach
// this one by posting a message to its application window (a hidden window
// of the main thread); the program's message loop delivers it to the
// handlers registered here, newest first, until one takes it. This is how
// the product registry hears of changes made elsewhere.
//
// The platform part: on Windows the application window is a real window
// and the message travels through the thread's message queue; the native
// build keeps an in-process queue for the same calls.
#pragma once

#include <cstdint>

namespace base {

struct AppMessage {
  uint32_t window = 0;  // application window it was posted to
  uint32_t message = 0;
  uintptr_t wparam = 0;
  intptr_t lparam = 0;
};

class AppMessageHandler {
 public:
  virtual ~AppMessageHandler() = default;
  // True when the message was handled (no later handler sees it).
  virtual bool HandleAppMessage(const AppMessage& message) = 0;
};

// Handlers are not owned; each removes itself before it goes. Removing a
// handler in any order leaves the others in place. Main thread only.
void AddAppMessageHandler(AppMessageHandler* handler);
void RemoveAppMessageHandler(AppMessageHandler* handler);
// Offers a message to the handlers, newest first; true when one took it.
bool DispatchAppMessage(const AppMessage& message);

// Platform part.
// The process's application window, created on first use on the calling
// thread (which should be the main thread); 0 when it cannot be created.
uint32_t AppWindowHandle();
// Posts a message to an application window of any process; false when the
// window is gone.
bool PostToAppWindow(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Delivers the calling thread's pending messages and returns when none is
// left: a plain PeekMessage loop on Windows, an in-process queue natively.
void ProcessPendingMessages();

}  // namespace base
