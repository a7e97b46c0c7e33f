#include "engine/package/zip_writer.h"

#include <zlib.h>

#include <cstring>
#include <memory>

namespace package {
namespace {

constexpr size_t kChunk = 256 * 1024;
constexpr uint64_t kMax32 = 0xFFFFFFFFu;

// Deflates a file chunk by chunk, handing each piece of output to `sink`
// (which may refuse, ending the run). Computes the CRC and the size read.
template <typename Sink>
bool DeflateFile(base::ReadableFile& data, int level, uint32_t* crc, uint64_t* size,
                 std::string* error, Sink&& sink) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    *error = "zlib cannot start deflating";
    return false;
  }
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, deflateEnd);
  std::vector<uint8_t> in(kChunk), out(kChunk);
  uint64_t pos = 0;
  uint32_t c = crc32(0, nullptr, 0);
  const uint64_t total = data.Size();
  int flush = Z_NO_FLUSH;
  while (flush != Z_FINISH) {
    size_t got = 0;
    if (!data.ReadAt(pos, in.data(), in.size(), &got)) {
      *error = "cannot read the file";
      return false;
    }
    pos += got;
    c = crc32(c, in.data(), static_cast<uInt>(got));
    flush = (got == 0 || pos >= total) ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(got);
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      int r = deflate(&z, flush);
      if (r == Z_STREAM_ERROR) {
        *error = "zlib failed while deflating";
        return false;
      }
      if (!sink(out.data(), out.size() - z.avail_out)) return false;
    } while (z.avail_out == 0);
  }
  *crc = c;
  *size = pos;
  return true;
}

}  // namespace

ZipWriter::ZipWriter(base::WritableFile& out, int level) : out_(out), level_(level) {}

bool ZipWriter::Fail(std::string why) {
  if (error_.empty()) error_ = std::move(why);
  return false;
}

bool ZipWriter::Emit(const void* data, size_t n) {
  if (n == 0) return true;
  if (!out_.Write(data, n)) return Fail("cannot write the archive (disk full?)");
  offset_ += n;
  return true;
}

bool ZipWriter::BeginMember(const ZipMember& member, zip::MemberFields* f) {
  if (!error_.empty() || finished_) return Fail("the archive is already closed");
  if (member.name.empty() || member.name.size() > 0xFFFF) {
    return Fail("a member name must have 1 to 65535 bytes");
  }
  if (entries_.size() >= 0xFFFF) return Fail("more than 65535 members");
  if (offset_ > kMax32) return Fail("the archive grows beyond 4 GB");
  *f = zip::MemberFields{};
  f->versionMadeBy = static_cast<uint16_t>(member.host << 8 | zip::kVersionDeflated);
  f->dateTime = member.dateTime;
  f->externalAttributes = member.externalAttributes;
  f->localHeaderOffset = static_cast<uint32_t>(offset_);
  return true;
}

bool ZipWriter::EndMember(const ZipMember& member, zip::MemberFields f) {
  entries_.push_back({f, member.name});
  return true;
}

bool ZipWriter::AddFolder(const ZipMember& member) {
  zip::MemberFields f;
  if (!BeginMember(member, &f)) return false;
  f.versionNeeded = zip::kVersionDeflated;
  std::string header;
  zip::AppendLocalHeader(&header, f, member.name);
  return Emit(header.data(), header.size()) && EndMember(member, f);
}

bool ZipWriter::AddBytes(const ZipMember& member, std::string_view data) {
  base::MemoryFile file(data);
  return AddFile(member, file);
}

bool ZipWriter::AddFile(const ZipMember& member, base::ReadableFile& data) {
  zip::MemberFields f;
  if (!BeginMember(member, &f)) return false;
  const uint64_t size = data.Size();
  if (size > kMax32) return Fail("a file of 4 GB or more cannot be packed");
  f.size = static_cast<uint32_t>(size);

  // First pass: deflate into memory while it fits, otherwise only count.
  std::string packed;
  uint64_t packedSize = 0;
  bool buffered = level_ > 0;
  uint32_t crc = 0;
  uint64_t read = 0;
  std::string why;
  if (level_ > 0) {
    bool ok = DeflateFile(data, level_, &crc, &read, &why, [&](const uint8_t* p, size_t n) {
      packedSize += n;
      if (buffered && packed.size() + n <= kMaxBuffered) {
        packed.append(reinterpret_cast<const char*>(p), n);
      } else {
        buffered = false;
        std::string().swap(packed);
      }
      return true;
    });
    if (!ok) return Fail(why);
  } else {
    std::vector<uint8_t> in(kChunk);
    crc = crc32(0, nullptr, 0);
    size_t got = 0;
    do {
      if (!data.ReadAt(read, in.data(), in.size(), &got)) return Fail("cannot read the file");
      crc = crc32(crc, in.data(), static_cast<uInt>(got));
      read += got;
    } while (got > 0 && read < size);
  }
  if (read != size) return Fail("the file changed while it was packed");

  const bool deflate = level_ > 0 && packedSize < size;
  f.method = deflate ? zip::kMethodDeflated : zip::kMethodStored;
  f.versionNeeded = deflate ? zip::kVersionDeflated : zip::kVersionStored;
  f.crc = crc;
  f.packedSize = static_cast<uint32_t>(deflate ? packedSize : size);
  std::string header;
  zip::AppendLocalHeader(&header, f, member.name);
  if (!Emit(header.data(), header.size())) return false;

  if (deflate && buffered) {
    if (!Emit(packed.data(), packed.size())) return false;
  } else if (deflate) {
    // Second pass: the sizes are known now; deflate again straight out.
    uint32_t crc2 = 0;
    uint64_t read2 = 0, written = 0;
    bool ok = DeflateFile(data, level_, &crc2, &read2, &why, [&](const uint8_t* p, size_t n) {
      written += n;
      return Emit(p, n);
    });
    if (!ok) return Fail(why.empty() ? error_ : why);
    if (crc2 != crc || read2 != size || written != packedSize) {
      return Fail("the file changed while it was packed");
    }
  } else {
    std::vector<uint8_t> in(kChunk);
    uint64_t pos = 0;
    uint32_t crc2 = crc32(0, nullptr, 0);
    while (pos < size) {
      size_t got = 0;
      if (!data.ReadAt(pos, in.data(), in.size(), &got)) return Fail("cannot read the file");
      if (got == 0) break;
      got = static_cast<size_t>(std::min<uint64_t>(got, size - pos));
      crc2 = crc32(crc2, in.data(), static_cast<uInt>(got));
      if (!Emit(in.data(), got)) return false;
      pos += got;
    }
    if (pos != size || crc2 != crc) return Fail("the file changed while it was packed");
  }
  return EndMember(member, f);
}

bool ZipWriter::Finish() {
  if (!error_.empty()) return false;
  if (finished_) return Fail("the archive is already closed");
  finished_ = true;
  if (offset_ > kMax32) return Fail("the archive grows beyond 4 GB");
  const uint64_t directoryOffset = offset_;
  std::string block;
  for (const Entry& e : entries_) {
    zip::AppendCentralHeader(&block, e.fields, e.name);
    if (block.size() >= kChunk) {
      if (!Emit(block.data(), block.size())) return false;
      block.clear();
    }
  }
  if (!Emit(block.data(), block.size())) return false;
  const uint64_t directorySize = offset_ - directoryOffset;
  if (offset_ > kMax32) return Fail("the archive grows beyond 4 GB");
  block.clear();
  zip::AppendEndRecord(&block, static_cast<uint16_t>(entries_.size()),
                       static_cast<uint32_t>(directorySize),
                       static_cast<uint32_t>(directoryOffset));
  return Emit(block.data(), block.size());
}

bool ParseDosDateTime(std::string_view text, uint32_t* dos) {
  int v[6] = {0, 0, 0, 0, 0, 0};
  const char seps[] = {'-', '-', ' ', ':', ':'};
  size_t pos = 0;
  int fields = 0;
  for (int i = 0; i < 6; ++i) {
    if (i > 0) {
      if (pos == text.size() && i == 3) break;  // date only
      const char sep = seps[i - 1];
      if (pos >= text.size() || !(text[pos] == sep || (i == 3 && text[pos] == 'T'))) return false;
      ++pos;
    }
    size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 4) {
      v[i] = v[i] * 10 + (text[pos] - '0');
      ++pos;
    }
    if (pos == start) return false;
    fields = i + 1;
  }
  if (pos != text.size() || (fields != 3 && fields != 6)) return false;
  const int y = v[0], mo = v[1], d = v[2], h = v[3], mi = v[4], s = v[5];
  if (y < 1980 || y > 2107 || mo > 15 || d > 31 || h > 31 || mi > 63 || s > 59) return false;
  const uint32_t date = uint32_t(y - 1980) << 9 | uint32_t(mo) << 5 | uint32_t(d);
  const uint32_t time = uint32_t(h) << 11 | uint32_t(mi) << 5 | uint32_t(s / 2);
  if (!zip::IsValidDosDateTime(date << 16 | time)) return false;
  *dos = date << 16 | time;
  return true;
}

}  // namespace package
