// Writes ZIP archives in the form the package reader expects (see
// zip_format.md): members stored or deflated with zlib, a central directory
// and the end record, no ZIP64. Used by the distribution builder, the
// benchmarks and the tests. The caller chooses the name bytes (code page and
// separator), the DOS time and the attributes of each member.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/env.h"
#include "engine/package/zip_format.h"

namespace package {

struct ZipMember {
  std::string name;               // as stored; a folder's name ends in the separator
  uint32_t dateTime = 0;         // DOS date and time
  uint32_t externalAttributes = 0;  // with host MS-DOS: the DOS attribute byte
  uint8_t host = zip::kHostMsDos;
};

class ZipWriter {
 public:
  // Level 0 stores every member; 1..9 deflate at that zlib level, and a
  // member whose deflated form is not smaller than itself is stored.
  ZipWriter(base::WritableFile& out, int level);
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Each Add and Finish returns false on failure with the reason in Error();
  // the archive is unusable after a failure.
  bool AddFolder(const ZipMember& member);
  // Reads the whole file; a member whose deflated form does not fit the
  // in-memory limit is read twice (once to learn its sizes).
  bool AddFile(const ZipMember& member, base::ReadableFile& data);
  bool AddBytes(const ZipMember& member, std::string_view data);
  // Writes the central directory and the end record (the file stays open).
  bool Finish();

  const std::string& Error() const { return error_; }
  uint64_t BytesWritten() const { return offset_; }
  size_t Count() const { return entries_.size(); }

  // Deflated forms up to this size are kept in memory; larger ones are
  // compressed twice instead of held.
  static constexpr size_t kMaxBuffered = 32u << 20;

 private:
  struct Entry {
    zip::MemberFields fields;
    std::string name;
  };
  bool Fail(std::string why);
  bool Emit(const void* data, size_t n);
  bool BeginMember(const ZipMember& member, zip::MemberFields* f);
  bool EndMember(const ZipMember& member, zip::MemberFields f);

  base::WritableFile& out_;
  int level_;
  uint64_t offset_ = 0;
  std::vector<Entry> entries_;
  std::string error_;
  bool finished_ = false;
};

// The DOS date and time of a local time given as "YYYY-MM-DD HH:MM:SS" (or
// only the date); false when the text is not such a time between 1980 and
// 2107.
bool ParseDosDateTime(std::string_view text, uint32_t* dos);

}  // namespace package
