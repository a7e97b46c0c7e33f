/*
 * Implements the member-path rules declared in member_path.h. IsSafeMemberPath checks the whole
 * path for forbidden characters, then splits it at each "\" and tests every element, using
 * IsDeviceName for device names. WindowsNameKey splits a path the same way to build a key that
 * compares two paths as Windows would.
 */
#include "engine/package/member_path.h"

#include "base/text.h"

namespace package {

std::string_view WithoutFirstLevel(std::string_view name) {
  const size_t slash = name.find('\\');
  // A name that begins with "\" has its slash at 0 and stays whole, so "\a" is returned unchanged
  // and IsSafeMemberPath later refuses it.
  return slash == std::string_view::npos || slash == 0 ? name : name.substr(slash + 1);
}

bool IsDeviceName(std::string_view element) {
  // The stem ends at the first dot and loses trailing blanks, so "con.txt" and "NUL .log" both
  // test as device names.
  std::string_view stem = element.substr(0, element.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  const std::string upper = base::AsciiUpperCase(stem);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
      upper == "CONOUT$") {
    return true;
  }
  // Only four characters with a digit 1-9 count: "COM0" and "LPT10" are ordinary names.
  return upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
         upper[3] >= '1' && upper[3] <= '9';
}

bool IsSafeMemberPath(std::string_view rel) {
  // Control characters (NUL among them) and ":" (a drive or a stream),
  // "*", "?", """, "<", ">", "|": a file of such a name cannot be created.
  for (const char ch : rel) {
    if (static_cast<unsigned char>(ch) < 0x20 || std::string_view(":*?\"<>|").find(ch) != std::string_view::npos) {
      return false;
    }
  }
  if (!rel.empty() && rel[0] == '\\') return false;
  size_t start = 0;
  while (start < rel.size()) {
    size_t end = rel.find('\\', start);
    if (end == std::string_view::npos) end = rel.size();
    const std::string_view part = rel.substr(start, end - start);
    // A doubled "\" yields an empty element and is refused; a single trailing "\" is accepted,
    // because the loop stops once start reaches the end.
    if (part.empty()) return false;
    // Elements such as "..", "..." or ". " are refused, while "." alone passes.
    if (part != "." && part.find_first_not_of(". ") == std::string_view::npos) return false;
    if (IsDeviceName(part)) return false;
    start = end + 1;
  }
  return true;
}

std::string WindowsNameKey(std::string_view rel) {
  std::string key;
  key.reserve(rel.size());
  size_t start = 0;
  // The "<=" processes a final empty element after a trailing "\", giving "A\" for "a\"; the pop
  // below then removes it. An empty path gives "".
  while (start <= rel.size()) {
    size_t end = rel.find('\\', start);
    if (end == std::string_view::npos) end = rel.size();
    std::string_view part = rel.substr(start, end - start);
    // "." and ".." keep their dots: they are not names with trailing dots.
    if (part != "." && part != "..") {
      while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.remove_suffix(1);
    }
    if (start > 0) key += '\\';
    key += base::AnsiUpperCase(part);
    start = end + 1;
  }
  while (!key.empty() && key.back() == '\\') key.pop_back();
  return key;
}

}  // namespace package
