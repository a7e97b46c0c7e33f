// Sibling order on Windows: the system's string comparison for the Russian
// locale, with no flags.
#include <string>

#include "base/text.h"
#include "base/winapi_win.h"
#include "registry/collate.h"

namespace registry {
namespace {

constexpr LCID kRussian = 0x0419;

// Windows-1251 to UTF-16 into a buffer on the stack for the usual short name.
class WideName {
 public:
  explicit WideName(std::string_view s) : size_(s.size()) {
    if (s.size() > sizeof(small_) / sizeof(small_[0])) {
      big_ = base::AnsiToUtf16(s);
      data_ = reinterpret_cast<const wchar_t*>(big_.data());
      return;
    }
    for (size_t i = 0; i < s.size(); ++i) {
      small_[i] = static_cast<wchar_t>(base::AnsiCharToUnicode(static_cast<unsigned char>(s[i])));
    }
    data_ = small_;
  }
  const wchar_t* data() const { return data_; }
  int size() const { return static_cast<int>(size_); }

 private:
  wchar_t small_[128];
  std::u16string big_;
  const wchar_t* data_;
  size_t size_;
};

}  // namespace

int CompareKeyNames(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  WideName wa(a), wb(b);
  int r = ::CompareStringW(kRussian, 0, wa.data(), wa.size(), wb.data(), wb.size());
  if (r == 0) return TableCompareKeyNames(a, b);
  if (r == CSTR_EQUAL) {
    // Different texts that the system takes as equal (characters without
    // weight): order them by their bytes so that siblings stay unique.
    return a < b ? -1 : 1;
  }
  return r == CSTR_LESS_THAN ? -1 : 1;
}

}  // namespace registry
