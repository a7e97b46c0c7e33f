#include "engine/package/mask.h"

#include "base/text.h"

namespace package {
namespace {

// Splits at the last "." that comes after the last "\".
void Split(std::string_view s, std::string_view* name, std::string_view* ext) {
  const size_t slash = s.rfind('\\');
  const size_t dot = s.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    *name = s;
    *ext = std::string_view();
  } else {
    *name = s.substr(0, dot);
    *ext = s.substr(dot + 1);
  }
}

bool SameChar(char a, char b) { return a == b || base::AnsiUpperChar(a) == base::AnsiUpperChar(b); }

// Iterative wildcard match with one backtrack point: linear in practice,
// never exponential.
bool Wild(std::string_view s, std::string_view p) {
  size_t i = 0, j = 0, star = std::string_view::npos, mark = 0;
  while (i < s.size()) {
    if (j < p.size() && (p[j] == '?' || (p[j] != '*' && SameChar(p[j], s[i])))) {
      ++i;
      ++j;
    } else if (j < p.size() && p[j] == '*') {
      star = j++;
      mark = i;
    } else if (star != std::string_view::npos) {
      j = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (j < p.size() && p[j] == '*') ++j;
  return j == p.size();
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  std::string_view nn, ne, mn, me;
  Split(name, &nn, &ne);
  Split(mask, &mn, &me);
  return Wild(nn, mn) && Wild(ne, me);
}

bool HasWildcards(std::string_view mask) { return mask.find_first_of("*?") != std::string_view::npos; }

std::string MaskKey(std::string_view s) {
  std::string_view n, e;
  Split(s, &n, &e);
  // The extension has no "." of its own, so the key splits back uniquely.
  return base::AnsiUpperCase(n) + "." + base::AnsiUpperCase(e);
}

}  // namespace package
