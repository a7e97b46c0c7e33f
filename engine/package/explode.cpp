// Method 6, "imploding": a sliding dictionary (4K or 8K, flag bit 1) whose
// literals, lengths and distances are coded with Shannon-Fano trees stored
// at the start of the data (a literal tree only when flag bit 2 is set;
// without it literals are raw bytes and the shortest match is 2, not 3).
//
// A tree is stored as: one byte, the count of following bytes minus one;
// then bytes whose low nibble is a code length minus one and whose high
// nibble is how many consecutive values have it, minus one. The codes are
// built by sorting the lengths (stably) and counting up from 0 for the
// longest ones, each code left-aligned in 16 bits; the stream carries each
// code's bits from the most significant one, least significant bit first
// in the bytes.
#include <algorithm>
#include <numeric>
#include <vector>

#include "engine/package/member_io.h"
#include "engine/package/package_reader.h"
#include "engine/package/zip_format.h"

namespace package {
namespace {

constexpr int kMaxCodeBits = 16;

// Decoding table: indexed by the next maxBits input bits; each entry holds
// value << 5 | code length, 0 where no code fits (damaged data).
struct Tree {
  int maxBits = 0;
  std::vector<uint32_t> entries;
};

uint32_t Reverse(uint32_t v, int bits) {
  uint32_t r = 0;
  for (int i = 0; i < bits; ++i) r |= ((v >> i) & 1u) << (bits - 1 - i);
  return r;
}

bool ReadTree(BitReader& in, int values, Tree* tree, int32_t* error) {
  uint32_t bytes;
  if (!in.Get(8, &bytes)) return *error = in.EndCode(), false;
  std::vector<int> lengths;
  lengths.reserve(values);
  for (uint32_t i = 0; i <= bytes; ++i) {
    uint32_t b;
    if (!in.Get(8, &b)) return *error = in.EndCode(), false;
    const int count = static_cast<int>(b >> 4) + 1, bits = static_cast<int>(b & 15) + 1;
    if (static_cast<int>(lengths.size()) + count > values) return *error = kDamagedArchive, false;
    lengths.insert(lengths.end(), count, bits);
  }
  if (static_cast<int>(lengths.size()) != values) return *error = kDamagedArchive, false;

  std::vector<int> order(values);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lengths[a] < lengths[b]; });
  std::vector<uint32_t> codes(values);
  uint32_t code = 0, step = 0;
  int last = 0;
  for (int k = values - 1; k >= 0; --k) {
    const int v = order[k];
    code += step;
    if (lengths[v] != last) {
      last = lengths[v];
      step = 1u << (kMaxCodeBits - last);
    }
    if (code > 0xFFFF) return *error = kDamagedArchive, false;  // more codes than fit
    codes[v] = code;
  }

  tree->maxBits = *std::max_element(lengths.begin(), lengths.end());
  tree->entries.assign(size_t(1) << tree->maxBits, 0);
  for (int v = 0; v < values; ++v) {
    const int bits = lengths[v];
    const uint32_t first = Reverse(codes[v] >> (kMaxCodeBits - bits), bits);
    for (uint32_t i = first; i < tree->entries.size(); i += 1u << bits) {
      // Two codes where one is a prefix of the other: not a tree.
      if (tree->entries[i] != 0) return *error = kDamagedArchive, false;
      tree->entries[i] = uint32_t(v) << 5 | uint32_t(bits);
    }
  }
  return true;
}

// Reads one value; false with *error set when the data is damaged or ends.
bool Decode(BitReader& in, const Tree& tree, uint32_t* value, int32_t* error) {
  in.FillUpTo(tree.maxBits);
  const int have = std::min(in.Count(), tree.maxBits);
  const uint32_t e = tree.entries[in.Peek(have)];
  const int bits = static_cast<int>(e & 31);
  if (e == 0 || bits > have) {
    // With the input at its end the missing bits may be what is wrong.
    *error = have < tree.maxBits ? in.EndCode() : kDamagedArchive;
    return false;
  }
  in.Drop(bits);
  *value = e >> 5;
  return true;
}

class Exploder {
 public:
  Exploder(MemberInput& in, MemberOutput& out, uint64_t size, uint16_t flags)
      : in_(in), out_(out), size_(size), window_(kWindow, 0),
        literalTree_((flags & zip::kFlagImplode3Trees) != 0),
        lowBits_((flags & zip::kFlagImplode8K) ? 7 : 6),
        minMatch_(literalTree_ ? 3 : 2) {}

  int32_t Run() {
    int32_t error = 0;
    Tree literals, lengths, distances;
    if (literalTree_ && !ReadTree(in_, 256, &literals, &error)) return error;
    if (!ReadTree(in_, 64, &lengths, &error) || !ReadTree(in_, 64, &distances, &error)) {
      return error;
    }
    while (produced_ < size_) {
      uint32_t flag, v;
      if (!in_.Get(1, &flag)) return in_.EndCode();
      if (flag) {
        if (literalTree_ ? !Decode(in_, literals, &v, &error) : !in_.Get(8, &v)) {
          return error ? error : in_.EndCode();
        }
        if (!Put(static_cast<uint8_t>(v))) return out_.Error();
        continue;
      }
      uint32_t low, high, length;
      if (!in_.Get(lowBits_, &low)) return in_.EndCode();
      if (!Decode(in_, distances, &high, &error) || !Decode(in_, lengths, &length, &error)) {
        return error;
      }
      if (length == 63) {
        uint32_t extra;
        if (!in_.Get(8, &extra)) return in_.EndCode();
        length += extra;
      }
      length += minMatch_;
      const uint64_t distance = (uint64_t(high) << lowBits_ | low) + 1;
      for (uint32_t i = 0; i < length && produced_ < size_; ++i) {
        // Before the start of the output the dictionary holds zeros.
        const uint8_t b = produced_ >= distance ? window_[(produced_ - distance) & kMask] : 0;
        if (!Put(b)) return out_.Error();
      }
    }
    return Flush(produced_ & kMask) ? 0 : out_.Error();
  }

 private:
  // The output window; matches reach back at most 8192 bytes.
  static constexpr size_t kWindow = 32 * 1024;
  static constexpr size_t kMask = kWindow - 1;

  bool Put(uint8_t b) {
    window_[produced_ & kMask] = b;
    ++produced_;
    return (produced_ & kMask) != 0 || Flush(kWindow);
  }
  bool Flush(size_t n) { return out_.Write(window_.data(), n); }

  BitReader in_;
  MemberOutput& out_;
  const uint64_t size_;
  uint64_t produced_ = 0;
  std::vector<uint8_t> window_;
  const bool literalTree_;
  const int lowBits_;
  const uint32_t minMatch_;
};

}  // namespace

int32_t Explode(MemberInput& in, MemberOutput& out, uint64_t size, uint16_t flags) {
  return Exploder(in, out, size, flags).Run();
}

}  // namespace package
