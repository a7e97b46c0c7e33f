// The ZIP records the package reader reads and the distribution builder
// writes: signatures, field offsets, flag and method values, and the
// little-endian coding helpers. One header for both sides, so that what is
// written is what is read. The layouts and this program's conventions on top
// of them (OEM names, "\" separators, the DOS attribute byte) are described
// in zip_format.md beside this file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace package::zip {

// --- Little-endian coding -------------------------------------------------

inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t Get64(const uint8_t* p) { return uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32; }
inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Append16(std::string* out, uint16_t v) {
  uint8_t b[2];
  Put16(b, v);
  out->append(reinterpret_cast<const char*>(b), 2);
}
inline void Append32(std::string* out, uint32_t v) {
  uint8_t b[4];
  Put32(b, v);
  out->append(reinterpret_cast<const char*>(b), 4);
}

// --- Values ----------------------------------------------------------------

inline constexpr uint32_t kLocalHeaderSignature = 0x04034B50;     // "PK\3\4"
inline constexpr uint32_t kCentralHeaderSignature = 0x02014B50;   // "PK\1\2"
inline constexpr uint32_t kEndRecordSignature = 0x06054B50;       // "PK\5\6"
inline constexpr uint32_t kDataDescriptorSignature = 0x08074B50;  // "PK\7\8"

// The id of the ZIP64 extended information extra field, which carries
// 64-bit sizes and offsets in place of fields set to 0xFFFFFFFF. The
// reader refuses packages whose directory uses it, and reads the sizes a
// local header leaves to it (zip_format.md).
inline constexpr uint16_t kZip64ExtraId = 0x0001;

// General-purpose flag bits.
inline constexpr uint16_t kFlagEncrypted = 0x0001;
inline constexpr uint16_t kFlagImplode8K = 0x0002;     // method 6: 8K window (else 4K)
inline constexpr uint16_t kFlagImplode3Trees = 0x0004; // method 6: literal tree present
inline constexpr uint16_t kFlagDataDescriptor = 0x0008;
inline constexpr uint16_t kFlagUtf8Name = 0x0800;

// Compression methods.
inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodShrunk = 1;
inline constexpr uint16_t kMethodImploded = 6;
inline constexpr uint16_t kMethodDeflated = 8;

// The high byte of "version made by": the host system whose attributes the
// external attribute field carries. 0 is MS-DOS (FAT): its low byte is then
// the DOS attribute byte.
inline constexpr uint8_t kHostMsDos = 0;
inline constexpr uint8_t kHostUnix = 3;

// "Version needed to extract" written by the builder: 1.0 for stored
// members, 2.0 for deflated members and folders.
inline constexpr uint16_t kVersionStored = 10;
inline constexpr uint16_t kVersionDeflated = 20;

// --- Local file header: 30 bytes, then the name and the extra field,
// then the member's data. ---------------------------------------------------
namespace local {
inline constexpr size_t kSize = 30;
inline constexpr size_t kSignature = 0;       // u32 kLocalHeaderSignature
inline constexpr size_t kVersionNeeded = 4;   // u16
inline constexpr size_t kFlags = 6;           // u16
inline constexpr size_t kMethod = 8;          // u16
inline constexpr size_t kDateTime = 10;       // u32: DOS time (low word), date (high word)
inline constexpr size_t kCrc = 14;            // u32
inline constexpr size_t kPackedSize = 18;     // u32
inline constexpr size_t kSize32 = 22;         // u32 uncompressed size
inline constexpr size_t kNameLength = 26;     // u16
inline constexpr size_t kExtraLength = 28;    // u16
}  // namespace local

// --- Central directory header: 46 bytes, then the name, the extra field and
// the comment. ----------------------------------------------------------------
namespace central {
inline constexpr size_t kSize = 46;
inline constexpr size_t kSignature = 0;           // u32 kCentralHeaderSignature
inline constexpr size_t kVersionMadeBy = 4;       // u16: version (low byte), host (high byte)
inline constexpr size_t kVersionNeeded = 6;       // u16
inline constexpr size_t kFlags = 8;               // u16
inline constexpr size_t kMethod = 10;             // u16
inline constexpr size_t kDateTime = 12;           // u32: DOS time (low word), date (high word)
inline constexpr size_t kCrc = 16;                // u32
inline constexpr size_t kPackedSize = 20;         // u32
inline constexpr size_t kSize32 = 24;             // u32 uncompressed size
inline constexpr size_t kNameLength = 28;         // u16
inline constexpr size_t kExtraLength = 30;        // u16
inline constexpr size_t kCommentLength = 32;      // u16
inline constexpr size_t kDiskStart = 34;          // u16
inline constexpr size_t kInternalAttributes = 36; // u16
inline constexpr size_t kExternalAttributes = 38; // u32: DOS attribute byte in the low byte
inline constexpr size_t kLocalHeaderOffset = 42;  // u32
}  // namespace central

// --- End of central directory record: 22 bytes, then a comment of up to
// 65535 bytes; the last record of the file. -----------------------------------
namespace end {
inline constexpr size_t kSize = 22;
inline constexpr size_t kMaxCommentLength = 0xFFFF;
inline constexpr size_t kSignature = 0;        // u32 kEndRecordSignature
inline constexpr size_t kDiskNumber = 4;       // u16
inline constexpr size_t kDirectoryDisk = 6;    // u16
inline constexpr size_t kEntriesOnDisk = 8;    // u16
inline constexpr size_t kEntries = 10;         // u16
inline constexpr size_t kDirectorySize = 12;   // u32
inline constexpr size_t kDirectoryOffset = 16; // u32
inline constexpr size_t kCommentLength = 20;   // u16
}  // namespace end

// --- DOS date and time ------------------------------------------------------

// True when a DOS date and time (date in the high word) names a real local
// time: month 1-12, a day the month has, hour 0-23, minute 0-59, seconds
// (the field counts two-second steps) 0-58. Years run from 1980 to 2107.
bool IsValidDosDateTime(uint32_t dos);

// --- Records as values -------------------------------------------------------

// The fields both headers of a member share.
struct MemberFields {
  uint16_t versionMadeBy = 0;  // central only
  uint16_t versionNeeded = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t dateTime = 0;  // DOS: time in the low word, date in the high word
  uint32_t crc = 0;
  uint32_t packedSize = 0;
  uint32_t size = 0;
  uint32_t externalAttributes = 0;  // central only
  uint32_t localHeaderOffset = 0;  // central only

  uint8_t Host() const { return static_cast<uint8_t>(versionMadeBy >> 8); }
};

// Encoders: append the fixed part and then the name (no extra field, no
// comment).
void AppendLocalHeader(std::string* out, const MemberFields& f, const std::string& name);
void AppendCentralHeader(std::string* out, const MemberFields& f, const std::string& name);
void AppendEndRecord(std::string* out, uint16_t entries, uint32_t directorySize,
                     uint32_t directoryOffset);

// Decoders of the fixed part (p holds at least kSize bytes); false when the
// signature is wrong. The lengths of the variable parts go to the out
// parameters.
bool ParseLocalHeader(const uint8_t* p, MemberFields* f, uint16_t* nameLength,
                      uint16_t* extraLength);
bool ParseCentralHeader(const uint8_t* p, MemberFields* f, uint16_t* nameLength,
                        uint16_t* extraLength, uint16_t* commentLength);

struct EndRecord {
  uint16_t diskNumber = 0;
  uint16_t directoryDisk = 0;
  uint16_t entriesOnDisk = 0;
  uint16_t entries = 0;
  uint32_t directorySize = 0;
  uint32_t directoryOffset = 0;
  uint16_t commentLength = 0;
};
bool ParseEndRecord(const uint8_t* p, EndRecord* r);

}  // namespace package::zip
