#include "base/win/winapi.h"
// After winapi.h: shellapi.h needs windows.h first.
#include <shellapi.h>

#include "base/win/wide.h"
#include "tools/regtool/args.h"

namespace regtool {
namespace {

void WriteTo(DWORD which, const std::string& bytes) {
  HANDLE h = ::GetStdHandle(which);
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    if (!::WriteFile(h, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &n, nullptr) ||
        n == 0) {
      return;
    }
    done += n;
  }
}

}  // namespace

std::vector<std::string> Arguments(int, char**) {
  std::vector<std::string> out;
  int n = 0;
  wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  if (!args) return out;
  for (int i = 1; i < n; ++i) out.push_back(base::Narrow(args[i]));
  ::LocalFree(args);
  return out;
}

void WriteOut(const std::string& utf8) { WriteTo(STD_OUTPUT_HANDLE, utf8); }
void WriteErr(const std::string& utf8) { WriteTo(STD_ERROR_HANDLE, utf8); }

}  // namespace regtool
