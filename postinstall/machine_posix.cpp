// The native machine: the host name, no mapped drives, the monotonic clock;
// system boxes go to the error stream.
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "base/text.h"
#include "postinstall/machine.h"

namespace postinstall {
namespace {

class PosixMachine : public Machine {
 public:
  std::string ComputerName() override {
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) return std::string();
    std::string name = base::Utf8ToAnsi(buf);
    if (name.size() > 15) name.resize(15);
    return name;
  }
  std::string UniversalName(const std::string&) override { return std::string(); }
  uint32_t TickCount() override {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000);
  }
  void ShowSystemError(const std::string& text) override {
    std::fprintf(stderr, "[%s] %s\n", base::AnsiToUtf8("Ошибка").c_str(),
                 base::AnsiToUtf8(text).c_str());
  }
};

}  // namespace

Machine& Machine::Default() {
  static PosixMachine machine;
  return machine;
}

}  // namespace postinstall
