// Sibling order of registry keys. On Windows names are compared as the
// system compares strings for the Russian locale (CompareString, LCID
// 0x0419, no flags); the native build uses TableCompareKeyNames, a stand-in
// that reproduces that comparison for the characters allowed in key names:
//   1. primary: the characters' alphabet positions, letter case ignored and
//      "-" skipped: "-" < space ! " % ( ) * , . / : ; ? \ _ ~ + = < digits
//      < Latin a..z < Cyrillic а..я, with "№" between "n" and "o"; a
//      string that is a prefix of the other sorts first;
//   2. case, left to right: a lower-case letter before its capital;
//   3. hyphens: a string without one first, then the one whose first
//      differing hyphen stands earlier sorts later; more hyphens sort later.
// Equal results only for equal texts. Bytes outside the allowed set sort
// after all of these by their code.
#pragma once

#include <string_view>

namespace registry {

// <0, 0, >0. The system comparison on Windows, the table natively.
int CompareKeyNames(std::string_view a, std::string_view b);

// The table-based stand-in (available on every platform so that tests under
// Wine can hold it against the system comparison).
int TableCompareKeyNames(std::string_view a, std::string_view b);

}  // namespace registry
