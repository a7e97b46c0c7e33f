#include "wizard/path_chars.h"

namespace wizard {

bool PathCharsValid(const std::string& path) {
  if (path.size() < 3) return false;
  for (size_t i = 0; i < path.size(); ++i) {
    const char raw = path[i];
    const char c = raw >= 'a' && raw <= 'z' ? static_cast<char>(raw - 'a' + 'A') : raw;
    // A colon belongs after the drive letter only: elsewhere it names no
    // folder the system can make.
    const bool allowed = c == ' ' || c == '-' || c == '.' || (c >= '0' && c <= '9') ||
                         (c == ':' && i == 1) || (c >= 'A' && c <= 'Z') || c == '\\' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

bool IsNetworkPath(const std::string& path) {
  if (path.size() < 3 || path[0] != '\\' || path[1] != '\\') return false;
  const std::string rest = path.substr(2);
  if (rest[0] == ':') return false;
  const size_t slash = rest.find('\\');
  return slash != std::string::npos && slash >= 1;
}

}  // namespace wizard
