// The wizard's character rule for paths and its test for the network form
// of a path (platform-free).
#pragma once

#include <string>

namespace wizard {

// True when the path has at least 3 characters and each one, upper-cased
// by the ASCII rule, is a blank, "-", ".", a digit, a letter A..Z, "\", "_"
// or, as the second character only, ":". The structure is not checked
// otherwise: "abc" passes; "C:\Папка", "C:\a+b" and "C:\a:b" do not.
bool PathCharsValid(const std::string& path);

// True for "\\server\..." (at least 3 characters, "\\", then a server name
// of at least one character that is not ":" followed by "\"): "\\srv\share"
// is, "\\srv" and "\\\share" are not.
bool IsNetworkPath(const std::string& path);

}  // namespace wizard
