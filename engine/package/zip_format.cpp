#include "engine/package/zip_format.h"

namespace package::zip {

void AppendLocalHeader(std::string* out, const MemberFields& f, const std::string& name) {
  Append32(out, kLocalHeaderSignature);
  Append16(out, f.version_needed);
  Append16(out, f.flags);
  Append16(out, f.method);
  Append32(out, f.date_time);
  Append32(out, f.crc);
  Append32(out, f.packed_size);
  Append32(out, f.size);
  Append16(out, static_cast<uint16_t>(name.size()));
  Append16(out, 0);
  out->append(name);
}

void AppendCentralHeader(std::string* out, const MemberFields& f, const std::string& name) {
  Append32(out, kCentralHeaderSignature);
  Append16(out, f.version_made_by);
  Append16(out, f.version_needed);
  Append16(out, f.flags);
  Append16(out, f.method);
  Append32(out, f.date_time);
  Append32(out, f.crc);
  Append32(out, f.packed_size);
  Append32(out, f.size);
  Append16(out, static_cast<uint16_t>(name.size()));
  Append16(out, 0);  // extra
  Append16(out, 0);  // comment
  Append16(out, 0);  // disk start
  Append16(out, 0);  // internal attributes
  Append32(out, f.external_attributes);
  Append32(out, f.local_header_offset);
  out->append(name);
}

void AppendEndRecord(std::string* out, uint16_t entries, uint32_t directory_size,
                     uint32_t directory_offset) {
  Append32(out, kEndRecordSignature);
  Append16(out, 0);
  Append16(out, 0);
  Append16(out, entries);
  Append16(out, entries);
  Append32(out, directory_size);
  Append32(out, directory_offset);
  Append16(out, 0);
}

bool ParseLocalHeader(const uint8_t* p, MemberFields* f, uint16_t* name_length,
                      uint16_t* extra_length) {
  if (Get32(p + local::kSignature) != kLocalHeaderSignature) return false;
  f->version_needed = Get16(p + local::kVersionNeeded);
  f->flags = Get16(p + local::kFlags);
  f->method = Get16(p + local::kMethod);
  f->date_time = Get32(p + local::kDateTime);
  f->crc = Get32(p + local::kCrc);
  f->packed_size = Get32(p + local::kPackedSize);
  f->size = Get32(p + local::kSize32);
  *name_length = Get16(p + local::kNameLength);
  *extra_length = Get16(p + local::kExtraLength);
  return true;
}

bool ParseCentralHeader(const uint8_t* p, MemberFields* f, uint16_t* name_length,
                        uint16_t* extra_length, uint16_t* comment_length) {
  if (Get32(p + central::kSignature) != kCentralHeaderSignature) return false;
  f->version_made_by = Get16(p + central::kVersionMadeBy);
  f->version_needed = Get16(p + central::kVersionNeeded);
  f->flags = Get16(p + central::kFlags);
  f->method = Get16(p + central::kMethod);
  f->date_time = Get32(p + central::kDateTime);
  f->crc = Get32(p + central::kCrc);
  f->packed_size = Get32(p + central::kPackedSize);
  f->size = Get32(p + central::kSize32);
  f->external_attributes = Get32(p + central::kExternalAttributes);
  f->local_header_offset = Get32(p + central::kLocalHeaderOffset);
  *name_length = Get16(p + central::kNameLength);
  *extra_length = Get16(p + central::kExtraLength);
  *comment_length = Get16(p + central::kCommentLength);
  return true;
}

bool ParseEndRecord(const uint8_t* p, EndRecord* r) {
  if (Get32(p + end::kSignature) != kEndRecordSignature) return false;
  r->disk_number = Get16(p + end::kDiskNumber);
  r->directory_disk = Get16(p + end::kDirectoryDisk);
  r->entries_on_disk = Get16(p + end::kEntriesOnDisk);
  r->entries = Get16(p + end::kEntries);
  r->directory_size = Get32(p + end::kDirectorySize);
  r->directory_offset = Get32(p + end::kDirectoryOffset);
  r->comment_length = Get16(p + end::kCommentLength);
  return true;
}

}  // namespace package::zip
