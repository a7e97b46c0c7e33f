// Method 1, "shrinking": LZW with codes of 9 to 13 bits, least significant
// bit first. Codes 0-255 are literal bytes; 256 is an escape whose next code
// says 1 (widen the codes by one bit) or 2 (partial clear: every leaf of the
// string tree, a code no other code extends, becomes free). New strings take
// the lowest free code from 257 up; when none is free, none is added.
#include <vector>

#include "engine/package/member_io.h"
#include "engine/package/package_reader.h"

namespace package {
namespace {

constexpr int kFirstBits = 9;
constexpr int kMaxBits = 13;
constexpr unsigned kCodes = 1u << kMaxBits;
constexpr unsigned kEscape = 256;
constexpr unsigned kFirstFree = 257;
constexpr unsigned kNone = 0xFFFF;

class Unshrinker {
 public:
  Unshrinker(MemberInput& in, MemberOutput& out, uint64_t size)
      : bits_(in), out_(out), size_(size), prefix_(kCodes, kNone), suffix_(kCodes),
        used_(kCodes), stack_(kCodes), buffer_(32 * 1024) {
    for (unsigned c = 0; c < 256; ++c) {
      used_[c] = 1;
      suffix_[c] = static_cast<uint8_t>(c);
    }
  }

  int32_t Run() {
    int width = kFirstBits;
    unsigned prev = kNone;
    while (produced_ < size_) {
      uint32_t code;
      if (!bits_.Get(width, &code)) return bits_.EndCode();
      if (code == kEscape) {
        uint32_t what;
        if (!bits_.Get(width, &what)) return bits_.EndCode();
        if (what == 1) {
          if (++width > kMaxBits) return kDamagedArchive;
        } else if (what == 2) {
          PartialClear();
        } else {
          return kDamagedArchive;
        }
        continue;
      }
      // The string of the code, last byte first. A code not in use yet can
      // only be the one about to be added: the previous string followed by
      // its own first byte.
      size_t len = 0;
      unsigned c = code;
      bool repeatFirst = false;
      if (!used_[c]) {
        if (prev == kNone || c != NextFree()) return kDamagedArchive;
        repeatFirst = true;
        c = prev;
      }
      while (c >= kFirstFree) {
        // Cycles cannot come from a sound stream; bound the walk anyway.
        if (len + 1 >= kCodes || !used_[c]) return kDamagedArchive;
        stack_[len++] = suffix_[c];
        c = prefix_[c];
      }
      if (c == kEscape || c == kNone) return kDamagedArchive;
      stack_[len++] = static_cast<uint8_t>(c);
      const uint8_t first = static_cast<uint8_t>(c);
      while (len > 0) {
        if (!Put(stack_[--len])) return out_.Error();
      }
      if (repeatFirst && !Put(first)) return out_.Error();

      if (prev != kNone) {
        const unsigned slot = NextFree();
        if (slot < kCodes) {
          used_[slot] = 1;
          prefix_[slot] = static_cast<uint16_t>(prev);
          suffix_[slot] = first;
        }
      }
      prev = code;
    }
    return Flush() ? 0 : out_.Error();
  }

 private:
  unsigned NextFree() {
    while (free_ < kCodes && used_[free_]) ++free_;
    return free_;
  }

  void PartialClear() {
    std::vector<uint8_t> parent(kCodes);
    for (unsigned c = kFirstFree; c < kCodes; ++c) {
      if (used_[c]) parent[prefix_[c]] = 1;
    }
    for (unsigned c = kFirstFree; c < kCodes; ++c) {
      if (used_[c] && !parent[c]) used_[c] = 0;
    }
    free_ = kFirstFree;
  }

  // Output stops at the member's size: the stream has no end mark.
  bool Put(uint8_t b) {
    if (produced_ >= size_) return true;
    buffer_[fill_++] = b;
    ++produced_;
    return fill_ < buffer_.size() || Flush();
  }
  bool Flush() {
    const bool ok = out_.Write(buffer_.data(), fill_);
    fill_ = 0;
    return ok;
  }

  BitReader bits_;
  MemberOutput& out_;
  const uint64_t size_;
  uint64_t produced_ = 0;
  std::vector<uint16_t> prefix_;
  std::vector<uint8_t> suffix_, used_, stack_, buffer_;
  size_t fill_ = 0;
  unsigned free_ = kFirstFree;
};

}  // namespace

int32_t Unshrink(MemberInput& in, MemberOutput& out, uint64_t size) {
  return Unshrinker(in, out, size).Run();
}

}  // namespace package
