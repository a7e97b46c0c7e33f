// DOS wildcard masks over member paths: "*" matches any run of characters
// (backslashes included), "?" exactly one; the name and the extension (after
// the last "." of the last path element) are matched separately; letter case
// is ignored by the Windows-1251 rules. "*.*" matches every member.
#pragma once

#include <string>
#include <string_view>

namespace package {

bool MatchesMask(std::string_view name, std::string_view mask);

// True when the mask has "*" or "?".
bool HasWildcards(std::string_view mask);

// For a mask without wildcards: MatchesMask(name, mask) exactly when
// MaskKey(name) == MaskKey(mask). Lets the reader look members up by name.
std::string MaskKey(std::string_view name);

}  // namespace package
