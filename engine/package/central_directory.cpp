#include "engine/package/central_directory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/text.h"
#include "engine/package/mask.h"

namespace package {

namespace {

constexpr uint64_t kMax32 = 0xFFFFFFFFu;

// Finds the end record: the last signature whose record and comment fit the
// file exactly, else the last one that fits at all.
int32_t FindEndRecord(base::ReadableFile& file, uint64_t size, uint64_t* offset, std::string* record) {
  const uint64_t tail = std::min<uint64_t>(size, zip::end::kSize + zip::end::kMaxCommentLength);
  if (tail < zip::end::kSize) return kDamagedArchive;
  std::vector<uint8_t> buf(static_cast<size_t>(tail));
  size_t got = 0;
  if (!file.ReadAt(size - tail, buf.data(), buf.size(), &got)) return kPackageFileError;
  if (got != buf.size()) return kPackageFileError;
  int64_t loose = -1;
  for (int64_t i = static_cast<int64_t>(tail - zip::end::kSize); i >= 0; --i) {
    const uint8_t* p = buf.data() + i;
    if (zip::Get32(p) != zip::kEndRecordSignature) continue;
    const uint64_t end = uint64_t(i) + zip::end::kSize + zip::Get16(p + zip::end::kCommentLength);
    if (end == tail) {
      loose = i;
      break;
    }
    if (end < tail && loose < 0) loose = i;
  }
  if (loose < 0) return kDamagedArchive;
  *offset = size - tail + uint64_t(loose);
  record->assign(reinterpret_cast<const char*>(buf.data()) + loose, zip::end::kSize);
  return kOk;
}

// True when a central header leaves a size or its offset to a ZIP64 extra
// field (id 1): the field holds the 0xFFFFFFFF mark and such a block is
// present.
bool UsesZip64Extra(const zip::MemberFields& f, const uint8_t* extra, size_t length) {
  if (f.size != kMax32 && f.packedSize != kMax32 && f.localHeaderOffset != kMax32) return false;
  for (size_t at = 0; at + 4 <= length; at += 4 + zip::Get16(extra + at + 2)) {
    if (zip::Get16(extra + at) == zip::kZip64ExtraId) return true;
  }
  return false;
}

}  // namespace

uint32_t Clamp32(uint64_t v) { return static_cast<uint32_t>(std::min(v, kMax32)); }

// A member that grew by packing reports 0, not a wrapped byte.
uint8_t RatioOf(uint64_t size, uint64_t packed) {
  if (size == 0) return 0;
  const double share = std::nearbyint(double(packed) * 100.0 / double(size));
  return static_cast<uint8_t>(std::clamp(100.0 - share, 0.0, 100.0));
}

void SetName(ZipEntryInfo* e, const std::string& name) {
  const size_t n = std::min(name.size(), kMaxName);
  std::memcpy(e->Name, name.data(), n);
  e->Name[n] = '\0';
}

void FillSummary(ZipEntryInfo* e, const std::string& path, uint64_t size, uint64_t packed) {
  SetName(e, path);
  e->DateTime = 0xFFFFFFFFu;
  e->Attributes = 0xFFFFFFFFu;
  e->Method = 0;
  e->Size = Clamp32(size);
  e->PackedSize = Clamp32(packed);
  e->Ratio = RatioOf(size, packed);
  e->Code = 0;
}

bool Decodable(uint16_t method) {
  return method == zip::kMethodStored || method == zip::kMethodShrunk ||
         method == zip::kMethodImploded || method == zip::kMethodDeflated;
}

void PackageReader::Directory::Fill(ZipEntryInfo* e, const std::string& name,
                                    const DirectoryMember& m) const {
  SetName(e, name);
  e->DateTime = m.dateTime;
  e->Size = m.size;
  e->PackedSize = m.packedSize;
  e->Attributes = m.attributes;
  e->Method = m.method;
  e->Ratio = RatioOf(m.size, m.packedSize);
  e->Code = 0;
}

std::vector<uint32_t> PackageReader::Directory::Match(const std::string& mask) const {
  if (!HasWildcards(mask)) {
    auto it = byKey.find(MaskKey(mask));
    return it == byKey.end() ? std::vector<uint32_t>() : it->second;
  }
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < members.size(); ++i) {
    if (MatchesMask(members[i].name, mask)) out.push_back(i);
  }
  return out;
}

std::unique_ptr<base::ReadableFile> OpenIfPackage(base::Env& env, const std::string& path) {
  if (path.find('.') == std::string::npos || path.find(".exe") != std::string::npos) return nullptr;
  auto file = env.OpenRead(path);
  if (!file) return nullptr;
  uint8_t sig[4];
  size_t got = 0;
  if (!file->ReadAt(0, sig, 4, &got) || got != 4 || zip::Get32(sig) != zip::kLocalHeaderSignature) {
    return nullptr;
  }
  return file;
}

int32_t ReadDirectory(base::ReadableFile& file, PackageReader::Directory* dir) {
  if (int32_t r = FindEndRecord(file, file.Size(), &dir->endOffset, &dir->endRecord)) return r;
  zip::EndRecord end;
  zip::ParseEndRecord(reinterpret_cast<const uint8_t*>(dir->endRecord.data()), &end);
  // The directory must end where the end record begins: anything between
  // them is either ZIP64 records (not read, see zip_format.md) or members
  // the count leaves out.
  if (end.diskNumber != 0 || end.directoryDisk != 0 || end.entriesOnDisk != end.entries ||
      uint64_t(end.directoryOffset) + end.directorySize != dir->endOffset ||
      uint64_t(end.entries) * zip::central::kSize > end.directorySize) {
    return kDamagedArchive;
  }
  dir->directoryOffset = end.directoryOffset;
  BlockReader reader(file, dir->endOffset);
  uint64_t at = end.directoryOffset;
  // The next n bytes of the directory, or null with *error set.
  auto take = [&](size_t n, int32_t* error) -> const uint8_t* {
    BlockReader::Fault fault = BlockReader::Fault::kNone;
    const uint8_t* p = reader.At(at, n, &fault);
    if (!p) {
      // Past the directory, or a file shorter than its directory says.
      *error = fault == BlockReader::Fault::kFailed ? kPackageFileError : kDamagedArchive;
      return nullptr;
    }
    at += n;
    return p;
  };
  dir->members.reserve(end.entries);
  for (uint32_t i = 0; i < end.entries; ++i) {
    int32_t error = kOk;
    const uint8_t* p = take(zip::central::kSize, &error);
    if (!p) return error;
    zip::MemberFields f;
    uint16_t nameLength, extraLength, commentLength;
    if (!zip::ParseCentralHeader(p, &f, &nameLength, &extraLength, &commentLength)) {
      return kDamagedArchive;
    }
    const uint8_t* rest = take(size_t(nameLength) + extraLength + commentLength, &error);
    if (!rest) return error;
    if (UsesZip64Extra(f, rest + nameLength, extraLength)) return kDamagedArchive;
    const std::string_view raw(reinterpret_cast<const char*>(rest), nameLength);
    DirectoryMember m;
    m.rawName.assign(raw);
    m.name = (f.flags & zip::kFlagUtf8Name) ? base::Utf8ToAnsi(raw) : base::OemToAnsi(raw);
    std::replace(m.name.begin(), m.name.end(), '/', '\\');
    if (m.name.size() > kMaxName) m.name.resize(kMaxName);
    m.flags = f.flags;
    m.method = f.method;
    m.dateTime = f.dateTime;
    m.crc = f.crc;
    m.packedSize = f.packedSize;
    m.size = f.size;
    m.attributes = f.Host() == zip::kHostMsDos ? (f.externalAttributes & 0xFF) : 0;
    m.localOffset = f.localHeaderOffset;
    dir->totalSize += m.size;
    dir->totalPacked += m.packedSize;
    dir->byKey[MaskKey(m.name)].push_back(i);
    dir->members.push_back(std::move(m));
  }
  // Headers past the counted ones: a count that lies (or wrapped).
  if (at != dir->endOffset) return kDamagedArchive;
  return kOk;
}

// Opens the package and gives its directory: the cached one when the file
// is the same and unchanged (same path, size, time and end record), else a
// fresh parse.
int32_t PackageReader::Open(const std::string& path, OpenPackage* out) {
  // The end record where the cached directory found it.
  auto sameEndRecord = [this](base::ReadableFile& f) {
    std::string record(zip::end::kSize, '\0');
    size_t got = 0;
    return f.ReadAt(cache_->endOffset, record.data(), record.size(), &got) &&
           got == record.size() && record == cache_->endRecord;
  };
  // The package of the last call is still open: when the file under the
  // path is the same (size, time, end record), one call per member costs
  // no new open.
  if (cache_ && cacheFile_ && cachePath_ == path) {
    uint64_t size = 0;
    base::FileTime modified = 0;
    if (env_.GetFileSize(path, &size) && size == cache_->fileSize &&
        env_.GetModifiedTime(path, &modified) && modified == cache_->modified &&
        sameEndRecord(*cacheFile_)) {
      out->file = cacheFile_;
      out->dir = cache_;
      return kOk;
    }
  }
  out->file = OpenIfPackage(env_, path);
  if (!out->file) return kNotPackage;
  base::ReadableFile& file = *out->file;
  const uint64_t size = file.Size();
  base::FileTime modified = 0;
  env_.GetModifiedTime(path, &modified);

  if (cache_ && cachePath_ == path && cache_->fileSize == size && cache_->modified == modified &&
      sameEndRecord(file)) {
    out->dir = cache_;
    cacheFile_ = out->file;
    return kOk;
  }
  ForgetCache();

  auto dir = std::make_shared<Directory>();
  dir->fileSize = size;
  dir->modified = modified;
  if (int32_t r = ReadDirectory(file, dir.get())) return r;
  cache_ = dir;
  cacheFile_ = out->file;
  cachePath_ = path;
  out->dir = std::move(dir);
  return kOk;
}

const uint8_t* BlockReader::At(uint64_t offset, size_t n, Fault* fault) {
  if (offset > limit_ || n > limit_ - offset) {
    *fault = Fault::kShort;
    return nullptr;
  }
  if (offset >= start_ && offset - start_ <= have_ && n <= have_ - (offset - start_)) {
    return block_.data() + (offset - start_);
  }
  // What the block holds of the range moves to its front.
  size_t keep = 0;
  if (offset >= start_ && offset - start_ < have_) {
    keep = have_ - static_cast<size_t>(offset - start_);
    std::memmove(block_.data(), block_.data() + (offset - start_), keep);
  }
  const size_t want = static_cast<size_t>(std::min<uint64_t>(std::max(n, blockSize_), limit_ - offset));
  if (block_.size() < want) block_.resize(want);
  start_ = offset;
  have_ = keep;
  size_t got = 0;
  if (!file_.ReadAt(offset + keep, block_.data() + keep, want - keep, &got)) {
    have_ = 0;
    *fault = Fault::kFailed;
    return nullptr;
  }
  have_ += got;
  if (have_ < n) {
    *fault = Fault::kShort;
    return nullptr;
  }
  return block_.data();
}

int32_t ReadLocalHeader(BlockReader& blocks, const DirectoryMember& m, LocalHeader* out) {
  BlockReader::Fault fault = BlockReader::Fault::kNone;
  auto failure = [&] { return fault == BlockReader::Fault::kFailed ? kReadError : kDamagedHeader; };
  const uint8_t* p = blocks.At(m.localOffset, zip::local::kSize, &fault);
  if (!p) return failure();
  if (!zip::ParseLocalHeader(p, &out->fields, &out->nameLength, &out->extraLength)) {
    return kDamagedHeader;
  }
  const uint64_t nameEnd = uint64_t(m.localOffset) + zip::local::kSize + out->nameLength;
  out->data = nameEnd + out->extraLength;
  out->hasName = nameEnd <= blocks.Limit();
  out->hasExtra = out->data <= blocks.Limit();
  out->name = {};
  out->extra = {};
  if (!out->hasName) return kOk;
  const size_t length = static_cast<size_t>((out->hasExtra ? out->data : nameEnd) - m.localOffset);
  p = blocks.At(m.localOffset, length, &fault);
  if (!p) return failure();
  out->name = std::string_view(reinterpret_cast<const char*>(p) + zip::local::kSize, out->nameLength);
  if (out->hasExtra) {
    out->extra = std::string_view(out->name.data() + out->nameLength, out->extraLength);
  }
  return kOk;
}

}  // namespace package
