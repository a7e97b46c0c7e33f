#include "engine/package/zip_format.h"

namespace package::zip {

void AppendLocalHeader(std::string* out, const MemberFields& f, const std::string& name) {
  Append32(out, kLocalHeaderSignature);
  Append16(out, f.versionNeeded);
  Append16(out, f.flags);
  Append16(out, f.method);
  Append32(out, f.dateTime);
  Append32(out, f.crc);
  Append32(out, f.packedSize);
  Append32(out, f.size);
  Append16(out, static_cast<uint16_t>(name.size()));
  Append16(out, 0);
  out->append(name);
}

void AppendCentralHeader(std::string* out, const MemberFields& f, const std::string& name) {
  Append32(out, kCentralHeaderSignature);
  Append16(out, f.versionMadeBy);
  Append16(out, f.versionNeeded);
  Append16(out, f.flags);
  Append16(out, f.method);
  Append32(out, f.dateTime);
  Append32(out, f.crc);
  Append32(out, f.packedSize);
  Append32(out, f.size);
  Append16(out, static_cast<uint16_t>(name.size()));
  Append16(out, 0);  // extra
  Append16(out, 0);  // comment
  Append16(out, 0);  // disk start
  Append16(out, 0);  // internal attributes
  Append32(out, f.externalAttributes);
  Append32(out, f.localHeaderOffset);
  out->append(name);
}

void AppendEndRecord(std::string* out, uint16_t entries, uint32_t directorySize,
                     uint32_t directoryOffset) {
  Append32(out, kEndRecordSignature);
  Append16(out, 0);
  Append16(out, 0);
  Append16(out, entries);
  Append16(out, entries);
  Append32(out, directorySize);
  Append32(out, directoryOffset);
  Append16(out, 0);
}

bool ParseLocalHeader(const uint8_t* p, MemberFields* f, uint16_t* nameLength,
                      uint16_t* extraLength) {
  if (Get32(p + local::kSignature) != kLocalHeaderSignature) return false;
  f->versionNeeded = Get16(p + local::kVersionNeeded);
  f->flags = Get16(p + local::kFlags);
  f->method = Get16(p + local::kMethod);
  f->dateTime = Get32(p + local::kDateTime);
  f->crc = Get32(p + local::kCrc);
  f->packedSize = Get32(p + local::kPackedSize);
  f->size = Get32(p + local::kSize32);
  *nameLength = Get16(p + local::kNameLength);
  *extraLength = Get16(p + local::kExtraLength);
  return true;
}

bool ParseCentralHeader(const uint8_t* p, MemberFields* f, uint16_t* nameLength,
                        uint16_t* extraLength, uint16_t* commentLength) {
  if (Get32(p + central::kSignature) != kCentralHeaderSignature) return false;
  f->versionMadeBy = Get16(p + central::kVersionMadeBy);
  f->versionNeeded = Get16(p + central::kVersionNeeded);
  f->flags = Get16(p + central::kFlags);
  f->method = Get16(p + central::kMethod);
  f->dateTime = Get32(p + central::kDateTime);
  f->crc = Get32(p + central::kCrc);
  f->packedSize = Get32(p + central::kPackedSize);
  f->size = Get32(p + central::kSize32);
  f->externalAttributes = Get32(p + central::kExternalAttributes);
  f->localHeaderOffset = Get32(p + central::kLocalHeaderOffset);
  *nameLength = Get16(p + central::kNameLength);
  *extraLength = Get16(p + central::kExtraLength);
  *commentLength = Get16(p + central::kCommentLength);
  return true;
}

bool IsValidDosDateTime(uint32_t dos) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const unsigned date = dos >> 16, time = dos & 0xFFFF;
  const unsigned year = 1980 + (date >> 9), month = (date >> 5) & 15, day = date & 31;
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return false;
  return (time >> 11) <= 23 && ((time >> 5) & 63) <= 59 && (time & 31) <= 29;
}

bool ParseEndRecord(const uint8_t* p, EndRecord* r) {
  if (Get32(p + end::kSignature) != kEndRecordSignature) return false;
  r->diskNumber = Get16(p + end::kDiskNumber);
  r->directoryDisk = Get16(p + end::kDirectoryDisk);
  r->entriesOnDisk = Get16(p + end::kEntriesOnDisk);
  r->entries = Get16(p + end::kEntries);
  r->directorySize = Get32(p + end::kDirectorySize);
  r->directoryOffset = Get32(p + end::kDirectoryOffset);
  r->commentLength = Get16(p + end::kCommentLength);
  return true;
}

}  // namespace package::zip
