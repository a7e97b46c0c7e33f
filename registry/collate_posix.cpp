// The native build has no locale-aware system comparison of Windows-1251
// text: the table stand-in takes its place.
#include "registry/collate.h"

namespace registry {

int CompareKeyNames(std::string_view a, std::string_view b) { return TableCompareKeyNames(a, b); }

}  // namespace registry
