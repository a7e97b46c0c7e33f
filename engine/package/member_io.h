// The two ends of decoding one member: its compressed bytes come in
// 4096-byte refills from the package (each refill a progress point, where
// the reader reports, polls for abort and dispatches messages), and its
// decoded bytes go out through a CRC-32, a size limit and the destination
// file. Internal to the package reader.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/env.h"

namespace package {

// libdeflate's decoder state, made once per set of buffers.
struct WholeInflater;
struct WholeInflaterFree {
  void operator()(WholeInflater* p) const;
};

// Memory that is grown but never cleared (the bytes are always written
// before they are read).
class RawBuffer {
 public:
  uint8_t* Room(size_t n) {
    if (n > capacity_) {
      data_ = std::make_unique_for_overwrite<uint8_t[]>(n);
      capacity_ = n;
    }
    return data_.get();
  }
  // Gives the memory back when more than `keep` bytes are held.
  void Trim(size_t keep) {
    if (capacity_ > keep) {
      data_.reset();
      capacity_ = 0;
    }
  }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t capacity_ = 0;
};

// Buffers that decoding reuses from member to member, so that extracting
// many small members does not allocate and fault in fresh memory each time.
struct DecodeBuffers {
  std::vector<uint8_t> block;   // MemberInput's read block
  std::vector<uint8_t> gather;  // MemberOutput's gathered small pieces
  std::vector<uint8_t> window;  // Inflate's output
  RawBuffer packed, plain;       // InflateWhole's input and output
  std::unique_ptr<WholeInflater, WholeInflaterFree> inflater;
  uint64_t wholeLimit = 0;  // the reader's SetWholeMemberLimit
  // A member's local header, and for a member decoded whole its data too,
  // read in one go: `held` points at the data (at file offset heldOffset,
  // heldLength bytes) in `header`, or is null.
  std::vector<uint8_t> header;
  const uint8_t* held = nullptr;
  uint64_t heldOffset = 0, heldLength = 0;
};

// A deflated member whose packed and plain sizes are both at most the
// reader's limit (by default this) is inflated whole in memory by
// InflateWhole (libdeflate: about twice zlib's speed, one read and one
// write); larger ones stream through Inflate, so that memory stays bounded
// whatever the members' sizes.
constexpr uint64_t kWholeMemberLimit = 1 << 20;
constexpr uint64_t kLargestWholeMemberLimit = 16 << 20;

class MemberInput {
 public:
  // The input buffer the progress rule counts in.
  static constexpr size_t kRefill = 4096;

  // Called after each refill with the compressed bytes read so far; a
  // non-zero result (kAborted) stops the input with that code.
  using RefillHook = std::function<int32_t(uint64_t consumed)>;

  MemberInput(base::ReadableFile& file, uint64_t offset, uint64_t length, RefillHook hook,
              std::vector<uint8_t>& block);

  // The next piece of at most kRefill bytes. False at the end of the data
  // or on failure (Error() then says which).
  bool Next(const uint8_t** data, size_t* n);
  int32_t Error() const { return error_; }
  // True when the pieces handed out so far stay valid through the next
  // call (it will not read the next block into the same memory).
  bool NextKeepsPieces() const { return blockPos_ < blockLen_; }

 private:
  base::ReadableFile& file_;
  uint64_t offset_, length_;
  RefillHook hook_;
  // Reads from the file go in larger blocks than the refills.
  std::vector<uint8_t>& block_;
  size_t blockPos_ = 0, blockLen_ = 0;
  uint64_t read_ = 0, consumed_ = 0;
  int32_t error_ = 0;
};

class MemberOutput {
 public:
  // file may be null (decode only). At most `limit` bytes are accepted.
  MemberOutput(base::WritableFile* file, uint64_t limit, std::vector<uint8_t>& gather);

  // False when the limit would be passed (kCrcError) or the file cannot be
  // written (kWriteError); nothing more is accepted after that. Small
  // pieces are gathered into larger writes.
  bool Write(const uint8_t* p, size_t n);
  // Writes what is gathered; false on a write failure (kWriteError).
  bool Flush();
  int32_t Error() const { return error_; }
  uint32_t Crc() const { return crc_; }
  uint64_t Produced() const { return produced_; }

 private:
  static constexpr size_t kGather = 64 * 1024;
  static constexpr size_t kDirect = 32 * 1024;
  base::WritableFile* file_;
  std::vector<uint8_t>& gather_;
  uint64_t limit_;
  uint64_t produced_ = 0;
  uint32_t crc_ = 0;
  int32_t error_ = 0;
};

// Least-significant-bit-first reading over a MemberInput, as the shrink and
// implode streams are packed.
class BitReader {
 public:
  explicit BitReader(MemberInput& in) : in_(in) {}

  // Buffers at least n bits (n <= 32); false when the input ends first.
  bool Fill(int n) {
    while (count_ < n) {
      if (pos_ == end_ && !More()) return false;
      bits_ |= uint64_t(*pos_++) << count_;
      count_ += 8;
    }
    return true;
  }
  // Buffers up to n bits, as many as the input still has.
  void FillUpTo(int n) {
    while (count_ < n && (pos_ != end_ || More())) {
      bits_ |= uint64_t(*pos_++) << count_;
      count_ += 8;
    }
  }
  int Count() const { return count_; }
  uint32_t Peek(int n) const { return static_cast<uint32_t>(bits_ & ((uint64_t(1) << n) - 1)); }
  void Drop(int n) {
    bits_ >>= n;
    count_ -= n;
  }
  bool Get(int n, uint32_t* v) {
    if (!Fill(n)) return false;
    *v = Peek(n);
    Drop(n);
    return true;
  }
  // The code to return when the bits ran out: the input's failure, or
  // kDamagedArchive for data that ends too early.
  int32_t EndCode() const;

 private:
  bool More();

  MemberInput& in_;
  const uint8_t* pos_ = nullptr;
  const uint8_t* end_ = nullptr;
  uint64_t bits_ = 0;
  int count_ = 0;
};

// The decoders. Each returns 0 when the stream decoded, or a code: the
// input's or the output's error, or kDamagedArchive for data that does not
// decode. Unshrink and Explode stop after `size` bytes (their streams have
// no end mark).
int32_t CopyStored(MemberInput& in, MemberOutput& out);
// Inflates a member whole: its `packed` bytes at `offset` in one read, the
// refill hook called at the points and in the order a MemberInput would
// call it (all before anything is written), at most `size` bytes decoded
// into memory, then one write to `out` (may be null). *produced and *crc
// (CRC-32) describe the output.
int32_t InflateWhole(base::ReadableFile& file, uint64_t offset, uint64_t packed, uint64_t size,
                     const MemberInput::RefillHook& hook, DecodeBuffers& buffers,
                     base::WritableFile* out, uint64_t* produced, uint32_t* crc);
// What the buffers keep between members; larger memory goes back at once.
constexpr size_t kKeptBuffer = 512 * 1024;
// CRC-32 as zlib computes it (starting from 0).
uint32_t Crc32(uint32_t crc, const uint8_t* p, size_t n);
int32_t Inflate(MemberInput& in, MemberOutput& out, std::vector<uint8_t>& window);
int32_t Unshrink(MemberInput& in, MemberOutput& out, uint64_t size);
int32_t Explode(MemberInput& in, MemberOutput& out, uint64_t size, uint16_t flags);

}  // namespace package
