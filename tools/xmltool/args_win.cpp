#include "base/win/wide.h"
#include "base/win/winapi.h"
#include "tools/xmltool/args.h"

#include <shellapi.h>

// The wide command line, so that names outside the ANSI code page of the
// machine survive.
std::vector<std::string> ToolArguments(int, char**) {
  std::vector<std::string> out;
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!args) return out;
  for (int i = 1; i < count; ++i) out.push_back(base::Narrow(args[i]));
  ::LocalFree(args);
  return out;
}
