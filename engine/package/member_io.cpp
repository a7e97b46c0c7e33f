#include "engine/package/member_io.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>

#include "base/scope_exit.h"
#include "engine/package/package_reader.h"

namespace package {
namespace {
// Streamed members are read in blocks of this size.
constexpr size_t kBlock = 256 * 1024;
}

// The decoder state is libdeflate's own; the name only keeps its header
// out of member_io.h.
struct WholeInflater {};
void WholeInflaterFree::operator()(WholeInflater* p) const {
  libdeflate_free_decompressor(reinterpret_cast<libdeflate_decompressor*>(p));
}

uint32_t Crc32(uint32_t crc, const uint8_t* p, size_t n) { return libdeflate_crc32(crc, p, n); }

namespace {
// The memory of a larger member goes back at once, so that a process's
// readers together never hold more than the members being decoded now;
// held data is forgotten.
void TrimBuffers(DecodeBuffers& buffers) {
  buffers.packed.Trim(kKeptBuffer);
  buffers.plain.Trim(kKeptBuffer);
  if (buffers.header.capacity() > kKeptBuffer) std::vector<uint8_t>().swap(buffers.header);
  buffers.held = nullptr;
  buffers.heldLength = 0;
}
}  // namespace

int32_t InflateWhole(base::ReadableFile& file, uint64_t offset, uint64_t packed, uint64_t size,
                     const MemberInput::RefillHook& hook, DecodeBuffers& buffers,
                     base::WritableFile* out, uint64_t* produced, uint32_t* crc) {
  base::ScopeExit trim([&] { TrimBuffers(buffers); });
  *produced = 0;
  *crc = 0;
  if (packed > kLargestWholeMemberLimit || size > kLargestWholeMemberLimit) return kBadArguments;
  const uint8_t* in = nullptr;
  if (buffers.held && buffers.heldOffset == offset && buffers.heldLength >= packed) {
    in = buffers.held;  // read with the local header
  } else {
    uint8_t* room = buffers.packed.Room(static_cast<size_t>(packed));
    size_t got = 0;
    if (packed != 0 && !file.ReadAt(offset, room, static_cast<size_t>(packed), &got)) return kReadError;
    if (got < packed) return kDamagedArchive;  // the directory promised data the file lacks
    in = room;
  }
  if (hook) {
    for (uint64_t consumed = 0; consumed < packed;) {
      consumed = std::min<uint64_t>(packed, consumed + MemberInput::kRefill);
      if (int32_t r = hook(consumed)) return r;
    }
  }
  if (!buffers.inflater) {
    buffers.inflater.reset(reinterpret_cast<WholeInflater*>(libdeflate_alloc_decompressor()));
    if (!buffers.inflater) return kDamagedArchive;
  }
  // One byte of room more than the member's size tells a stream that is
  // longer than its size from one that fits.
  const size_t room = static_cast<size_t>(size) + 1;
  uint8_t* plain = buffers.plain.Room(room);
  size_t made = 0;
  const libdeflate_result r = libdeflate_deflate_decompress(
      reinterpret_cast<libdeflate_decompressor*>(buffers.inflater.get()), in,
      static_cast<size_t>(packed), plain, room, &made);
  if (r == LIBDEFLATE_INSUFFICIENT_SPACE) return kCrcError;  // more than the member's size
  if (r != LIBDEFLATE_SUCCESS) return kDamagedArchive;
  *produced = made;
  *crc = Crc32(0, plain, made);
  if (made > size) return kCrcError;
  if (out && made != 0 && !out->Write(plain, made)) return kWriteError;
  return kOk;
}

MemberInput::MemberInput(base::ReadableFile& file, uint64_t offset, uint64_t length,
                         RefillHook hook, std::vector<uint8_t>& block)
    : file_(file), offset_(offset), length_(length), hook_(std::move(hook)), block_(block) {}

bool MemberInput::Next(const uint8_t** data, size_t* n) {
  if (error_ != 0 || consumed_ >= length_) return false;
  if (blockPos_ == blockLen_) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kBlock, length_ - read_));
    if (block_.size() < want) block_.resize(kBlock);
    size_t got = 0;
    if (!file_.ReadAt(offset_ + read_, block_.data(), want, &got)) {
      error_ = kReadError;
      return false;
    }
    if (got < want) {
      // The directory promised data the file does not have.
      error_ = kDamagedArchive;
      return false;
    }
    read_ += got;
    blockPos_ = 0;
    blockLen_ = got;
  }
  *data = block_.data() + blockPos_;
  *n = std::min(kRefill, blockLen_ - blockPos_);
  blockPos_ += *n;
  consumed_ += *n;
  if (hook_) {
    if (int32_t r = hook_(consumed_)) {
      error_ = r;
      return false;
    }
  }
  return true;
}

MemberOutput::MemberOutput(base::WritableFile* file, uint64_t limit, std::vector<uint8_t>& gather)
    : file_(file), gather_(gather), limit_(limit), crc_(0) {
  gather_.clear();
}

bool MemberOutput::Write(const uint8_t* p, size_t n) {
  if (error_ != 0) return false;
  if (n > limit_ - produced_) {
    error_ = kCrcError;
    return false;
  }
  crc_ = Crc32(crc_, p, n);
  produced_ += n;
  if (!file_ || n == 0) return true;
  // Large pieces go straight out; small ones are gathered first.
  if (gather_.size() + n > kGather || n >= kDirect) {
    if (!Flush()) return false;
  }
  if (n >= kDirect) {
    if (!file_->Write(p, n)) {
      error_ = kWriteError;
      return false;
    }
    return true;
  }
  if (gather_.capacity() < kGather) gather_.reserve(kGather);
  gather_.insert(gather_.end(), p, p + n);
  return true;
}

bool MemberOutput::Flush() {
  if (error_ != 0) return false;
  if (file_ && !gather_.empty() && !file_->Write(gather_.data(), gather_.size())) {
    error_ = kWriteError;
    return false;
  }
  gather_.clear();
  return true;
}

bool BitReader::More() {
  size_t n = 0;
  do {
    if (!in_.Next(&pos_, &n)) {
      pos_ = end_ = nullptr;
      return false;
    }
  } while (n == 0);
  end_ = pos_ + n;
  return true;
}

int32_t BitReader::EndCode() const { return in_.Error() != 0 ? in_.Error() : kDamagedArchive; }

int32_t CopyStored(MemberInput& in, MemberOutput& out) {
  // The input's pieces lie one after another in its read block: pass on
  // each run of them in one piece.
  const uint8_t* run = nullptr;
  size_t runLength = 0;
  const uint8_t* p;
  size_t n;
  while (in.Next(&p, &n)) {
    if (run && p == run + runLength) {
      runLength += n;
    } else {
      if (run && !out.Write(run, runLength)) return out.Error();
      run = p;
      runLength = n;
    }
    if (!in.NextKeepsPieces()) {
      if (!out.Write(run, runLength)) return out.Error();
      run = nullptr;
      runLength = 0;
    }
  }
  if (in.Error() != 0) return in.Error();
  if (run && !out.Write(run, runLength)) return out.Error();
  return kOk;
}

int32_t Inflate(MemberInput& in, MemberOutput& out, std::vector<uint8_t>& window) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return kDamagedArchive;
  // zlib keeps the 32 KB history itself; the output buffer is only for
  // handing out large pieces.
  if (window.size() < 64 * 1024) window.resize(64 * 1024);
  z.next_out = window.data();
  z.avail_out = static_cast<uInt>(window.size());
  auto handOut = [&] {
    const size_t made = window.size() - z.avail_out;
    z.next_out = window.data();
    z.avail_out = static_cast<uInt>(window.size());
    return made == 0 || out.Write(window.data(), made);
  };
  int32_t result = kDamagedArchive;
  // The input can run out while zlib still holds decoded output (a well
  // compressed tail): inflate is then called on with no input until the
  // stream ends or makes no more progress.
  bool inputEnded = false;
  for (;;) {
    if (z.avail_out == 0 && !handOut()) {
      result = out.Error();
      break;
    }
    if (z.avail_in == 0 && !inputEnded) {
      const uint8_t* p;
      size_t n;
      if (in.Next(&p, &n)) {
        z.next_in = const_cast<Bytef*>(p);
        z.avail_in = static_cast<uInt>(n);
      } else if (in.Error() != 0) {
        result = in.Error();
        break;
      } else {
        inputEnded = true;
      }
    }
    const uInt room = z.avail_out, available = z.avail_in;
    const int r = inflate(&z, Z_NO_FLUSH);
    if (r == Z_STREAM_END) {
      result = handOut() ? kOk : out.Error();
      break;
    }
    if (r != Z_OK && r != Z_BUF_ERROR) break;  // the data does not decode
    // No progress: with the input used up the stream ended early; with
    // input and room left, never spin.
    if (z.avail_out == room && z.avail_in == available && (inputEnded || available != 0)) break;
  }
  inflateEnd(&z);
  return result;
}

}  // namespace package
