#include "registry/collate.h"

#include <array>
#include <cstdint>

namespace registry {
namespace {

struct Weights {
  std::array<uint16_t, 256> primary{};
  std::array<uint8_t, 256> tertiary{};
};

constexpr uint8_t kNumero = 0xB9;  // "№"

Weights MakeWeights() {
  Weights w;
  for (int c = 0; c < 256; ++c) w.primary[c] = static_cast<uint16_t>(300 + c);
  const char* symbols = " !\"%()*,./:;?\\_~+=";
  uint16_t next = 1;
  for (const char* p = symbols; *p; ++p) w.primary[static_cast<uint8_t>(*p)] = next++;
  for (int d = 0; d < 10; ++d) w.primary['0' + d] = static_cast<uint16_t>(50 + d);
  for (int i = 0; i < 26; ++i) {
    w.primary['a' + i] = w.primary['A' + i] = static_cast<uint16_t>(100 + 2 * i);
    w.tertiary['A' + i] = 1;
  }
  for (int i = 0; i < 32; ++i) {
    w.primary[0xE0 + i] = w.primary[0xC0 + i] = static_cast<uint16_t>(200 + i);
    w.tertiary[0xC0 + i] = 1;
  }
  w.primary[kNumero] = w.primary['n'] + 1;  // between "n" and "o"
  w.primary['-'] = 0;  // skipped in the first two passes
  return w;
}

const Weights& Table() {
  static const Weights w = MakeWeights();
  return w;
}

// Walks a name as a sequence of collation elements, skipping "-".
class Cursor {
 public:
  explicit Cursor(std::string_view s) : s_(s) {}
  // False at the end; otherwise the next element's primary and tertiary.
  bool Next(const Weights& w, uint16_t* primary, uint8_t* tertiary) {
    while (i_ < s_.size()) {
      uint8_t c = static_cast<uint8_t>(s_[i_++]);
      if (c == '-') continue;
      *primary = w.primary[c];
      *tertiary = w.tertiary[c];
      return true;
    }
    return false;
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
};

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

int TableCompareKeyNames(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  const Weights& w = Table();
  for (int pass = 0; pass < 2; ++pass) {
    Cursor ca(a), cb(b);
    for (;;) {
      uint16_t pa = 0, pb = 0;
      uint8_t ta = 0, tb = 0;
      bool ha = ca.Next(w, &pa, &ta);
      bool hb = cb.Next(w, &pb, &tb);
      if (!ha || !hb) {
        if (ha != hb) return ha ? 1 : -1;
        break;
      }
      if (pass == 0 && pa != pb) return pa < pb ? -1 : 1;
      if (pass == 1 && ta != tb) return ta < tb ? -1 : 1;
    }
  }
  // Hyphen positions: an earlier hyphen sorts later, more hyphens later.
  size_t ia = 0, ib = 0;
  for (;;) {
    ia = a.find('-', ia);
    ib = b.find('-', ib);
    bool ha = ia != std::string_view::npos, hb = ib != std::string_view::npos;
    if (!ha || !hb) {
      if (ha != hb) return ha ? 1 : -1;
      break;
    }
    if (ia != ib) return ia < ib ? 1 : -1;
    ++ia;
    ++ib;
  }
  // Texts that only the bytes tell apart (outside the allowed set).
  return Sign(a.compare(b));
}

}  // namespace registry
