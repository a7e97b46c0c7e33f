// The native build has no window messages: the application window is a
// number and messages posted to it wait in an in-process queue until
// ProcessPendingMessages delivers them.
#include <deque>
#include <mutex>

#include "base/app_messages.h"

namespace base {
namespace {

constexpr uint32_t kAppWindow = 0x00A0B0C0;

std::mutex& QueueMutex() {
  static std::mutex m;
  return m;
}
std::deque<AppMessage>& Queue() {
  static std::deque<AppMessage> q;
  return q;
}

}  // namespace

uint32_t AppWindowHandle() { return kAppWindow; }

bool PostToAppWindow(uint32_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (window != kAppWindow) return false;
  std::lock_guard<std::mutex> lock(QueueMutex());
  Queue().push_back(AppMessage{window, message, wparam, lparam});
  return true;
}

void ProcessPendingMessages() {
  for (;;) {
    AppMessage m;
    {
      std::lock_guard<std::mutex> lock(QueueMutex());
      if (Queue().empty()) return;
      m = Queue().front();
      Queue().pop_front();
    }
    DispatchAppMessage(m);
  }
}

}  // namespace base
