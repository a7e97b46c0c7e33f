#include "base/text.h"
#include "tools/common/tool_console.h"

namespace tools {

void PrepareConsole() {}

std::vector<std::string> Arguments(int argc, char** argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc; ++i) out.push_back(base::Utf8ToAnsi(argv[i]));
  return out;
}

}  // namespace tools
