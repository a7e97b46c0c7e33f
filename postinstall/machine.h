// What only the system knows and the post-install run needs: the
// computer's name, the network form of a mapped drive, the tick counter and
// an owner-less system message box. machine_win.cpp is the system's
// (GetComputerNameW, WNetGetUniversalNameW, GetTickCount, MessageBoxW),
// machine_posix.cpp the native build's; tests pass their own.
#pragma once

#include <cstdint>
#include <string>

namespace postinstall {

class Machine {
 public:
  virtual ~Machine() = default;
  // The system's implementation; lives for the whole process.
  static Machine& Default();
  // The computer's network name as the system gives it (at most 15
  // characters); empty when it cannot be had.
  virtual std::string ComputerName() = 0;
  // The network (UNC) form of a path on a mapped network drive; empty for
  // any other path or when the system cannot tell.
  virtual std::string UniversalName(const std::string& path) = 0;
  // Milliseconds since the system started (wraps around).
  virtual uint32_t TickCount() = 0;
  // A system message box with no owner window: caption "Ошибка", error
  // icon, one OK button.
  virtual void ShowSystemError(const std::string& text) = 0;
};

}  // namespace postinstall
