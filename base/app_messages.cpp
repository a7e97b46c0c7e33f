/*
 * Keeps the registered handlers in one static list, appending each new one, and offers a message
 * to them from the newest backwards until a handler returns true.
 */
#include "base/app_messages.h"

#include <algorithm>
#include <vector>

namespace base {
namespace {

std::vector<AppMessageHandler*>& Handlers() {
  static std::vector<AppMessageHandler*> handlers;
  return handlers;
}

}  // namespace

void AddAppMessageHandler(AppMessageHandler* handler) { Handlers().push_back(handler); }

void RemoveAppMessageHandler(AppMessageHandler* handler) {
  auto& h = Handlers();
  h.erase(std::remove(h.begin(), h.end(), handler), h.end());
}

bool DispatchAppMessage(const AppMessage& message) {
  // A copy: a handler may add or remove handlers while it runs.
  std::vector<AppMessageHandler*> handlers = Handlers();
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
    auto& now = Handlers();
    // A handler that an earlier handler removed during this dispatch is skipped, not called.
    if (std::find(now.begin(), now.end(), *it) == now.end()) continue;
    if ((*it)->HandleAppMessage(message)) return true;
  }
  return false;
}

}  // namespace base
