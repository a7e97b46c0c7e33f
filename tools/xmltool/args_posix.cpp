#include "base/text.h"
#include "tools/xmltool/args.h"

// POSIX arguments are UTF-8.
std::vector<std::string> ToolArguments(int argc, char** argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc; ++i) out.push_back(base::Utf8ToAnsi(argv[i]));
  return out;
}
