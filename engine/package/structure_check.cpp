// PackageReader::CheckStructure: a whole package checked without decoding,
// so that a package the operations would refuse part of the way through an
// installation is refused before anything is written.
#include <algorithm>
#include <unordered_map>

#include "engine/package/central_directory.h"
#include "engine/package/member_path.h"

namespace package {

namespace {

// What the member's name means on disk, checked alone: kOk, kWriteError
// (it would leave its folder), kEncrypted, kUnsupportedMethod.
int32_t CheckMemberAlone(const DirectoryMember& m) {
  // The name is written under a folder whole (the descriptors) or without
  // its first level (the copy run's "..\"); a safe name stays safe
  // without its first level, and a file's name keeps its last element.
  if (m.name.empty() || !IsSafeMemberPath(m.name)) return kWriteError;
  if (m.IsFolder()) return kOk;
  if (m.flags & zip::kFlagEncrypted) return kEncrypted;
  if (!Decodable(m.method)) return kUnsupportedMethod;
  return kOk;
}

// The member's local header at its offset against its central header;
// *dataEnd: where its data ends. The blocks' limit is the directory.
int32_t CheckLocalHeader(BlockReader& blocks, const DirectoryMember& m, uint64_t* dataEnd) {
  if (uint64_t(m.localOffset) + zip::local::kSize + m.rawName.size() > blocks.Limit()) {
    return kDamagedHeader;
  }
  LocalHeader h;
  if (int32_t r = ReadLocalHeader(blocks, m, &h)) return r;
  const zip::MemberFields& f = h.fields;
  if (h.nameLength != m.rawName.size() || h.name != m.rawName || f.method != m.method ||
      (f.flags & zip::kFlagEncrypted) != (m.flags & zip::kFlagEncrypted)) {
    return kDamagedHeader;
  }
  // With a data descriptor the local fields may be zero; the descriptor
  // after the data holds them.
  if (!(f.flags & zip::kFlagDataDescriptor) &&
      (f.crc != m.crc || f.packedSize != m.packedSize || f.size != m.size)) {
    return kDamagedHeader;
  }
  *dataEnd = h.data + m.packedSize;
  return *dataEnd > blocks.Limit() ? kDamagedArchive : kOk;
}

}  // namespace

PackageReader::StructureCheck PackageReader::CheckStructure(const std::string& path) {
  if (path.empty()) return {kBadArguments, {}};
  OpenPackage pkg;
  if (int32_t r = Open(path, &pkg)) return {r, {}};
  const Directory& dir = *pkg.dir;
  const std::vector<DirectoryMember>& members = dir.members;

  // Names and methods, in directory order.
  std::unordered_map<std::string, bool> names;  // key -> a file (not a folder) has it
  names.reserve(members.size());
  for (const DirectoryMember& m : members) {
    if (int32_t r = CheckMemberAlone(m)) return {r, m.name};
    if (!names.emplace(WindowsNameKey(m.name), !m.IsFolder()).second) return {kDamagedArchive, m.name};
  }
  // A file named like a folder that another member lies in.
  for (const DirectoryMember& m : members) {
    const std::string key = WindowsNameKey(m.name);
    for (size_t at = key.find('\\'); at != std::string::npos; at = key.find('\\', at + 1)) {
      auto it = names.find(key.substr(0, at));
      if (it != names.end() && it->second) return {kDamagedArchive, m.name};
    }
  }

  // The local headers, in file order: each after the previous member's
  // data, all before the directory.
  std::vector<uint32_t> order(members.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return members[a].localOffset < members[b].localOffset;
  });
  BlockReader blocks(*pkg.file, dir.directoryOffset);
  uint64_t previousEnd = 0;
  for (uint32_t i : order) {
    const DirectoryMember& m = members[i];
    if (m.localOffset < previousEnd) return {kDamagedArchive, m.name};
    if (int32_t r = CheckLocalHeader(blocks, m, &previousEnd)) return {r, m.name};
  }
  return {kOk, {}};
}

}  // namespace package
