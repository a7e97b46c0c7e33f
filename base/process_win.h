// The system's ProcessStarter: CreateProcessW.
#pragma once

#include "base/process.h"

namespace base {

class SystemProcessStarter : public ProcessStarter {
 public:
  bool Start(const std::string& commandLine) override;
};

}  // namespace base
