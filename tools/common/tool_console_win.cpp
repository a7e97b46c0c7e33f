#include "base/winapi_win.h"
// winapi.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>
#include <cstdio>

#include "base/wide_win.h"
#include "tools/common/tool_console.h"

namespace tools {

void PrepareConsole() {
  static bool done = false;
  if (!done) {
    done = true;
    ::SetConsoleOutputCP(CP_UTF8);
    // Bytes go out as the tool wrote them: text that already has CR LF
    // (registry text, INI lines) must not gain a second CR.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
  }
}

// The narrow argv of the C runtime went through the ANSI code page of the
// system; the wide command line keeps every character.
std::vector<std::string> Arguments(int, char**) {
  std::vector<std::string> out;
  int n = 0;
  wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  if (!args) return out;
  for (int i = 1; i < n; ++i) out.push_back(base::Narrow(args[i]));
  ::LocalFree(args);
  return out;
}

}  // namespace tools
