#include "tools/common/tool_console.h"

#include <cstdio>

#include "base/text.h"

namespace tools {

void PrepareConsole();  // per system

void Out(std::string_view ansi) {
  PrepareConsole();
  std::string s = base::AnsiToUtf8(ansi);
  std::fwrite(s.data(), 1, s.size(), stdout);
}

void Err(std::string_view ansi) {
  PrepareConsole();
  std::fflush(stdout);
  std::string s = base::AnsiToUtf8(ansi);
  std::fwrite(s.data(), 1, s.size(), stderr);
  std::fflush(stderr);
}

}  // namespace tools
