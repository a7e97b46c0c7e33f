#include "engine/package/package_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "base/strings.h"
#include "base/text.h"
#include "engine/package/mask.h"
#include "engine/package/member_path.h"
#include "engine/package/member_io.h"
#include "engine/package/zip_format.h"

namespace package {

namespace {

constexpr size_t kMaxName = 259;
constexpr uint64_t kMax32 = 0xFFFFFFFFu;

uint32_t Clamp32(uint64_t v) { return static_cast<uint32_t>(std::min(v, kMax32)); }

// 100 minus the packed share in percent, taken to the nearest integer
// (halves to even); kept within 0..100 (a member that grew by packing
// reports 0, not a wrapped byte).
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

// One member as the central directory describes it.
struct DirectoryMember {
  std::string name;  // Windows-1251, "\" separators, at most 259 characters
  std::string rawName;  // as stored in the central header
  uint16_t flags = 0, method = 0;
  uint32_t dateTime = 0, crc = 0, packedSize = 0, size = 0, attributes = 0, localOffset = 0;
  bool IsFolder() const { return !name.empty() && name.back() == '\\'; }
};

// Reads a byte range sequentially through a bounded buffer.
class RangeReader {
 public:
  RangeReader(base::ReadableFile& file, uint64_t offset, uint64_t length)
      : file_(file), pos_(offset), end_(offset + length) {}
  // The next n bytes, or null: *error then says kDamagedArchive (past the
  // range) or kPackageFileError (read failure).
  const uint8_t* Take(size_t n, int32_t* error) {
    if (n > end_ - pos_) {
      *error = kDamagedArchive;
      return nullptr;
    }
    if (have_ - used_ < n) {
      if (have_ > used_) std::memmove(buffer_.data(), buffer_.data() + used_, have_ - used_);
      have_ -= used_;
      used_ = 0;
      const size_t want = static_cast<size_t>(std::min<uint64_t>(std::max(n, kBlock), end_ - pos_));
      if (buffer_.size() < want) buffer_.resize(want);
      size_t got = 0;
      if (!file_.ReadAt(pos_ + have_, buffer_.data() + have_, want - have_, &got)) {
        *error = kPackageFileError;
        return nullptr;
      }
      have_ += got;
      if (have_ < n) {
        *error = kDamagedArchive;  // the file is shorter than its directory says
        return nullptr;
      }
    }
    const uint8_t* p = buffer_.data() + used_;
    used_ += n;
    pos_ += n;
    return p;
  }
  bool AtEnd() const { return pos_ == end_; }

 private:
  static constexpr size_t kBlock = 64 * 1024;
  base::ReadableFile& file_;
  uint64_t pos_, end_;  // pos_: the file offset of buffer_[used_]
  std::vector<uint8_t> buffer_;
  size_t have_ = 0, used_ = 0;
};

}  // namespace

const char* DescribeCode(int32_t code) {
  switch (code) {
    case kOk: return "ok";
    case kCrcError: return "CRC or size mismatch";
    case kWriteError: return "write error";
    case kReadError: return "read error";
    case kDamagedArchive: return "damaged archive";
    case kAborted: return "aborted";
    case kUnsupportedMethod: return "unsupported compression method";
    case kEncrypted: return "encrypted member";
    case kBusy: return "reader busy";
    case kDamagedHeader: return "damaged local header";
    case kPackageFileError: return "package file error";
    case kNotPackage: return "not a package";
    case kFatal: return "fatal member error";
    case kBadArguments: return "bad arguments";
    default: return code > 0 ? "count" : "unknown code";
  }
}

std::unique_ptr<TFileInfo> TFileInfo::FromEntry(const ZipEntryInfo& entry) {
  auto info = std::make_unique<TFileInfo>();
  info->Code = entry.Code;
  info->FileName = entry.Name;
  info->Method = entry.Method;
  info->Ratio = entry.Ratio;
  info->Size = entry.Size;
  info->PackedSize = entry.PackedSize;
  return info;
}

// --- The central directory ---------------------------------------------------

struct PackageReader::Directory {
  std::vector<DirectoryMember> members;
  uint64_t totalSize = 0, totalPacked = 0;
  // What identifies the package file the directory was read from.
  uint64_t file_size = 0;
  base::FileTime modified = 0;
  uint64_t endOffset = 0;
  std::string endRecord;
  uint64_t directoryOffset = 0;
  // Members by MaskKey of their name, in directory order.
  std::unordered_map<std::string, std::vector<uint32_t>> byKey;

  void Fill(ZipEntryInfo* e, const std::string& name, const DirectoryMember& m) const {
    SetName(e, name);
    e->DateTime = m.dateTime;
    e->Size = m.size;
    e->PackedSize = m.packedSize;
    e->Attributes = m.attributes;
    e->Method = m.method;
    e->Ratio = RatioOf(m.size, m.packedSize);
    e->Code = 0;
  }

  // The members a mask selects, in directory order. A mask without
  // wildcards is looked up, so one call per member stays cheap.
  std::vector<uint32_t> Match(const std::string& mask) const {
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
};

namespace {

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

struct PackageReader::OpenPackage {
  std::shared_ptr<base::ReadableFile> file;
  std::shared_ptr<const Directory> dir;
};

namespace {

// The package test: "." in the path, no ".exe", and the local header
// signature at the start of a file that opens.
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

}  // namespace

PackageReader::PackageReader(base::Env& env) : env_(env) {}
PackageReader::~PackageReader() = default;

void PackageReader::ForgetCache() {
  cache_.reset();
  cacheFile_.reset();
  cachePath_.clear();
}

void PackageReader::ShareDirectoryOf(const PackageReader& other) {
  ForgetCache();
  cache_ = other.cache_;
  cachePath_ = other.cachePath_;
}

int64_t PackageReader::NowMs() { return env_.NowUtc() / 10000; }

bool PackageReader::IsPackage(const std::string& path) { return OpenIfPackage(env_, path) != nullptr; }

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
    if (env_.GetFileSize(path, &size) && size == cache_->file_size &&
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

  if (cache_ && cachePath_ == path && cache_->file_size == size && cache_->modified == modified &&
      sameEndRecord(file)) {
    out->dir = cache_;
    cacheFile_ = out->file;
    return kOk;
  }
  ForgetCache();

  auto dir = std::make_shared<Directory>();
  dir->file_size = size;
  dir->modified = modified;
  if (int32_t r = FindEndRecord(file, size, &dir->endOffset, &dir->endRecord)) return r;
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
  RangeReader reader(file, end.directoryOffset, end.directorySize);
  dir->members.reserve(end.entries);
  for (uint32_t i = 0; i < end.entries; ++i) {
    int32_t error = kOk;
    const uint8_t* p = reader.Take(zip::central::kSize, &error);
    if (!p) return error;
    zip::MemberFields f;
    uint16_t nameLength, extraLength, commentLength;
    if (!zip::ParseCentralHeader(p, &f, &nameLength, &extraLength, &commentLength)) {
      return kDamagedArchive;
    }
    const uint8_t* rest = reader.Take(size_t(nameLength) + extraLength + commentLength, &error);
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
  if (!reader.AtEnd()) return kDamagedArchive;
  cache_ = dir;
  cacheFile_ = out->file;
  cachePath_ = path;
  out->dir = std::move(dir);
  return kOk;
}

int64_t PackageReader::PackageTotals(const std::string& path, int64_t* packed) {
  *packed = 0;
  OpenPackage pkg;
  if (Open(path, &pkg) == kOk) {
    *packed = static_cast<int64_t>(pkg.dir->totalPacked);
    return static_cast<int64_t>(pkg.dir->totalSize);
  }
  uint64_t size = 0;
  auto file = env_.OpenRead(path);
  if (file) size = file->Size();
  *packed = static_cast<int64_t>(size);
  return static_cast<int64_t>(size);
}

int32_t PackageReader::EnumerateMembers(const std::string& path, const std::string& mask,
                                        const EnumerateCallback& callback) {
  if (path.empty() || !callback) return kBadArguments;
  OpenPackage pkg;
  if (int32_t r = Open(path, &pkg)) return r;
  const Directory& dir = *pkg.dir;
  ZipEntryInfo entry{};
  uint64_t size = 0, packed = 0;
  int32_t count = 0;
  for (uint32_t i : dir.Match(mask)) {
    const DirectoryMember& m = dir.members[i];
    dir.Fill(&entry, m.name, m);
    size += m.size;
    packed += m.packedSize;
    ++count;
    callback(0, entry);
  }
  FillSummary(&entry, path, size, packed);
  callback(count, entry);
  return count;
}

// --- Decoding one member -----------------------------------------------------

// The reader's buffers for one call. A call nested in another (possible
// after the dead-extraction rule) finds none spare and makes its own.
class BorrowedBuffers {
 public:
  explicit BorrowedBuffers(std::unique_ptr<DecodeBuffers>& spare)
      : spare_(spare), own_(spare ? std::move(spare) : std::make_unique<DecodeBuffers>()) {}
  ~BorrowedBuffers() { spare_ = std::move(own_); }
  DecodeBuffers& operator*() { return *own_; }

 private:
  std::unique_ptr<DecodeBuffers>& spare_;
  std::unique_ptr<DecodeBuffers> own_;
};

namespace {

// How much of a member's packed data is consumed, in percent.
int PercentOf(uint64_t consumed, uint64_t packed) {
  return packed == 0 ? 100 : static_cast<int>(std::min<uint64_t>(100, consumed * 100 / packed));
}

// The methods the reader decodes.
bool Decodable(uint16_t method) {
  return method == zip::kMethodStored || method == zip::kMethodShrunk ||
         method == zip::kMethodImploded || method == zip::kMethodDeflated;
}

// Checks what can be checked before anything is written: encryption, the
// method and the local header; gives the offset of the member's data.
int32_t LocateData(base::ReadableFile& file, const DirectoryMember& m, uint64_t* data) {
  if (m.flags & zip::kFlagEncrypted) return kEncrypted;
  if (!Decodable(m.method)) return kUnsupportedMethod;
  const uint64_t size = file.Size();
  if (uint64_t(m.localOffset) + zip::local::kSize > size) return kDamagedHeader;
  uint8_t header[zip::local::kSize];
  size_t got = 0;
  if (!file.ReadAt(m.localOffset, header, sizeof header, &got)) return kReadError;
  zip::MemberFields f;
  uint16_t nameLength, extraLength;
  if (got != sizeof header || !zip::ParseLocalHeader(header, &f, &nameLength, &extraLength)) {
    return kDamagedHeader;
  }
  *data = uint64_t(m.localOffset) + zip::local::kSize + nameLength + extraLength;
  if (*data + m.packedSize > size) return kDamagedArchive;
  return kOk;
}

// Decodes the member's data at `data` into out (null: decode only) and
// checks its size and CRC-32.
int32_t Decode(base::ReadableFile& file, uint64_t data, const DirectoryMember& m,
               base::WritableFile* out, MemberInput::RefillHook hook, DecodeBuffers& buffers) {
  MemberInput in(file, data, m.packedSize, std::move(hook), buffers.block);
  MemberOutput o(out, m.size, buffers.gather);
  int32_t r = kOk;
  switch (m.method) {
    case zip::kMethodStored: r = CopyStored(in, o); break;
    case zip::kMethodShrunk: r = Unshrink(in, o, m.size); break;
    case zip::kMethodImploded: r = Explode(in, o, m.size, m.flags); break;
    default: r = Inflate(in, o, buffers.window); break;
  }
  if (r != kOk) return r;
  if (!o.Flush()) return o.Error();
  if (o.Produced() != m.size || o.Crc() != m.crc) return kCrcError;
  return kOk;
}

}  // namespace

int32_t PackageReader::TestMembers(const std::string& path, const std::string& mask,
                                   const EnumerateCallback& callback) {
  if (path.empty() || !callback) return kBadArguments;
  OpenPackage pkg;
  if (int32_t r = Open(path, &pkg)) return r;
  const Directory& dir = *pkg.dir;
  BorrowedBuffers buffers(spareBuffers_);
  ZipEntryInfo entry{};
  uint64_t size = 0, packed = 0;
  int32_t failed = 0;
  for (uint32_t i : dir.Match(mask)) {
    const DirectoryMember& m = dir.members[i];
    dir.Fill(&entry, m.name, m);
    size += m.size;
    packed += m.packedSize;
    int32_t r = kOk;
    uint64_t data = 0;
    if (!m.IsFolder()) {
      r = LocateData(*pkg.file, m, &data);
      if (r == kOk) r = Decode(*pkg.file, data, m, nullptr, nullptr, *buffers);
    }
    if (r != kOk) ++failed;
    entry.Code = r;
    callback(r, entry);
  }
  FillSummary(&entry, path, size, packed);
  callback(failed, entry);
  return failed;
}

// --- The structure check ------------------------------------------------------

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

// Reads the local headers in file order: a block at a time, so that the
// headers of small members that lie close together cost one read (and a
// slow medium sees few, forward-only reads).
class HeaderBlocks {
 public:
  explicit HeaderBlocks(base::ReadableFile& file) : file_(file) {}
  // The n bytes at `offset`, or null (*error: kReadError, or kDamagedHeader
  // for a file shorter than that).
  const uint8_t* At(uint64_t offset, size_t n, uint64_t limit, int32_t* error) {
    if (offset < start_ || offset + n > start_ + have_) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(std::max(n, kBlock), limit - offset));
      block_.resize(want);
      start_ = offset;
      have_ = 0;
      if (!file_.ReadAt(offset, block_.data(), want, &have_)) {
        *error = kReadError;
        return nullptr;
      }
      if (have_ < n) {
        *error = kDamagedHeader;
        return nullptr;
      }
    }
    return block_.data() + (offset - start_);
  }

 private:
  static constexpr size_t kBlock = 64 * 1024;
  base::ReadableFile& file_;
  std::vector<uint8_t> block_;
  uint64_t start_ = 0;
  size_t have_ = 0;
};

// The member's local header at its offset against its central header;
// *dataEnd: where its data ends.
int32_t CheckLocalHeader(HeaderBlocks& blocks, const DirectoryMember& m, uint64_t limit,
                         uint64_t* dataEnd) {
  const size_t want = zip::local::kSize + m.rawName.size();
  if (uint64_t(m.localOffset) + want > limit) return kDamagedHeader;
  int32_t error = kOk;
  const uint8_t* header = blocks.At(m.localOffset, want, limit, &error);
  if (!header) return error;
  zip::MemberFields f;
  uint16_t nameLength, extraLength;
  if (!zip::ParseLocalHeader(header, &f, &nameLength, &extraLength)) return kDamagedHeader;
  if (nameLength != m.rawName.size() ||
      std::memcmp(header + zip::local::kSize, m.rawName.data(), nameLength) != 0 ||
      f.method != m.method || (f.flags & zip::kFlagEncrypted) != (m.flags & zip::kFlagEncrypted)) {
    return kDamagedHeader;
  }
  // With a data descriptor the local fields may be zero; the descriptor
  // after the data holds them.
  if (!(f.flags & zip::kFlagDataDescriptor) &&
      (f.crc != m.crc || f.packedSize != m.packedSize || f.size != m.size)) {
    return kDamagedHeader;
  }
  *dataEnd = uint64_t(m.localOffset) + want + extraLength + m.packedSize;
  return *dataEnd > limit ? kDamagedArchive : kOk;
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
  HeaderBlocks blocks(*pkg.file);
  uint64_t previousEnd = 0;
  for (uint32_t i : order) {
    const DirectoryMember& m = members[i];
    if (m.localOffset < previousEnd) return {kDamagedArchive, m.name};
    if (int32_t r = CheckLocalHeader(blocks, m, dir.directoryOffset, &previousEnd)) {
      return {r, m.name};
    }
  }
  return {kOk, {}};
}

// --- Extraction --------------------------------------------------------------

// One ExtractMember call: holds the reader's "extraction in progress" mark
// and does the message dispatching and progress of its members.
class ExtractRun {
 public:
  ExtractRun(PackageReader& reader, ExtractHost* host) : reader_(reader), host_(host) {}
  ~ExtractRun() {
    if (reader_.activeToken_ == token_) reader_.activeToken_ = 0;
  }

  // False when another extraction is running and still dispatching
  // messages.
  bool Begin() {
    const int64_t now = reader_.NowMs();
    if (reader_.activeToken_ != 0 && now - reader_.lastDispatchMs_ <= kDeadExtractionMs) {
      return false;
    }
    token_ = ++reader_.nextToken_;
    Claim(now);
    return true;
  }

  // Dispatches pending messages. Calls nested in the dispatching have
  // ended by the time it returns, so the mark is this run's again.
  void Dispatch() {
    Claim(reader_.NowMs());
    if (host_) host_->DispatchMessages();
    Claim(reader_.NowMs());
  }

  // The refill step of one member: progress, abort, messages.
  MemberInput::RefillHook Hook(uint32_t packed) {
    lastPercent_ = -1;
    return [this, packed](uint64_t consumed) -> int32_t {
      const int percent = PercentOf(consumed, packed);
      if (host_) {
        if (percent != lastPercent_) {
          lastPercent_ = percent;
          if (!host_->SendProgress(percent)) return kAborted;
        }
        if (host_->AbortRequested()) return kAborted;
      }
      Dispatch();
      return kOk;
    };
  }

  // The final 100 of a complete member; its answer no longer matters.
  void Complete() {
    if (host_) host_->SendProgress(100);
  }

 private:
  void Claim(int64_t now) {
    reader_.activeToken_ = token_;
    reader_.lastDispatchMs_ = now;
  }

  PackageReader& reader_;
  ExtractHost* host_;
  uint64_t token_ = 0;
  int lastPercent_ = -1;
};

namespace {

// The scratch file a member is written to beside its target: the same name
// each time (so a run killed halfway leaves one that the next one clears),
// passing over names of the package's own members.
std::string ScratchFor(base::Env& env, const PackageReader::Directory& dir, const DirectoryMember& m,
                       const std::string& target) {
  return base::ScratchNameBeside(env, target, [&](const std::string& suffix) {
    return dir.byKey.count(MaskKey(m.name + suffix)) != 0;
  });
}

// Decodes a member into `written` (a new file), gives it the time rule's
// time (a time that cannot be set leaves the file its own) and closes it;
// a failure removes it.
int32_t DecodeToFile(base::Env& env, base::ReadableFile& file, uint64_t data, const DirectoryMember& m,
                     const std::string& written, const ZipEntryInfo& entry,
                     const FileTimeRule& timeRule, MemberInput::RefillHook hook,
                     DecodeBuffers& buffers) {
  std::unique_ptr<base::WritableFile> out = env.OpenWrite(written);
  if (!out) return kWriteError;
  int32_t r = Decode(file, data, m, out.get(), std::move(hook), buffers);
  if (r == kOk && timeRule) {
    if (const std::optional<base::FileTime> time = timeRule(entry)) out->SetModifiedTime(*time);
  }
  if (r == kOk && !out->Close()) r = kWriteError;
  out.reset();
  if (r != kOk) env.RemoveFile(written);
  return r;
}

// Decodes a member into `target`. Only complete and checked content ever
// lies under the target's name: the member is written beside it under its
// scratch name, which then takes its place (replacing a file that is
// there). Whatever fails, an old file stays as it was and no partial or
// scratch file is left; a process killed halfway leaves at most the scratch
// file, which the next extraction of the member clears.
int32_t WriteMember(base::Env& env, base::ReadableFile& file, const PackageReader::Directory& dir,
                    uint64_t data, const DirectoryMember& m, const std::string& target,
                    bool exists, const ZipEntryInfo& entry, const FileTimeRule& timeRule,
                    ExtractRun& run, DecodeBuffers& buffers) {
  if (!exists && !base::ForceDirectories(env, base::ExtractFilePath(target))) return kWriteError;
  const std::string written = ScratchFor(env, dir, m, target);
  int32_t r = DecodeToFile(env, file, data, m, written, entry, timeRule, run.Hook(m.packedSize),
                           buffers);
  if (r == kOk && !env.MoveOver(written, target)) {
    env.RemoveFile(written);
    r = kWriteError;
  }
  if (r == kOk) run.Complete();
  return r;
}

}  // namespace

int32_t PackageReader::PrepareMember(const std::string& path, const std::string& name,
                                     const std::string& target,
                                     const std::function<bool(int percent)>& keepGoing,
                                     std::string* written) {
  written->clear();
  OpenPackage pkg;
  if (int32_t r = Open(path, &pkg)) return r;
  const Directory& dir = *pkg.dir;
  const DirectoryMember* m = nullptr;
  for (uint32_t i : dir.Match(name)) {
    if (!dir.members[i].IsFolder() && base::AnsiSameText(dir.members[i].name, name)) {
      m = &dir.members[i];
      break;
    }
  }
  if (!m) return kBadArguments;
  uint64_t data = 0;
  if (int32_t r = LocateData(*pkg.file, *m, &data)) return r;
  BorrowedBuffers buffers(spareBuffers_);
  const uint64_t packed = m->packedSize;
  const MemberInput::RefillHook hook = [&keepGoing, packed](uint64_t consumed) -> int32_t {
    return keepGoing && !keepGoing(PercentOf(consumed, packed)) ? kAborted : kOk;
  };
  ZipEntryInfo entry{};
  dir.Fill(&entry, target, *m);
  const std::string file = ScratchFor(env_, dir, *m, target);
  const int32_t r = DecodeToFile(env_, *pkg.file, data, *m, file, entry, fileTimeRule_, hook, *buffers);
  if (r == kOk) *written = file;
  return r;
}

int32_t PackageReader::ExtractMember(const std::string& path, const std::string& destination,
                                     const std::string& spec, const NotifyCallback& notify,
                                     const BeforeExtractCallback& before, ExtractHost* host) {
  if (path.empty() || destination.empty()) return kBadArguments;
  ExtractRun run(*this, host);
  if (!run.Begin()) return kBusy;
  OpenPackage pkg;
  if (int32_t r = Open(path, &pkg)) return r;
  const Directory& dir = *pkg.dir;
  base::ReadableFile& file = *pkg.file;
  BorrowedBuffers buffers(spareBuffers_);

  auto tell = [&](int32_t code, ZipEntryInfo& e) {
    if (notify) notify(code, e);
  };
  ZipEntryInfo entry{};
  FillSummary(&entry, path, dir.totalSize, dir.totalPacked);
  entry.Code = kNotifyPackageTotals;
  tell(kNotifyPackageTotals, entry);

  const bool dropFirst = spec.compare(0, 3, "..\\") == 0;
  const std::vector<uint32_t> matches = dir.Match(dropFirst ? spec.substr(3) : spec);
  uint64_t matchedSize = 0, matchedPacked = 0;
  for (uint32_t i : matches) {
    matchedSize += dir.members[i].size;
    matchedPacked += dir.members[i].packedSize;
  }
  const std::string folder = base::IncludeTrailingBackslash(destination);

  int32_t count = 0;
  for (uint32_t i : matches) {
    const DirectoryMember& m = dir.members[i];
    run.Dispatch();
    const std::string_view rel = dropFirst ? WithoutFirstLevel(m.name) : std::string_view(m.name);
    const std::string target = folder + std::string(rel);
    dir.Fill(&entry, target, m);
    entry.Code = kNotifyMemberBegin;
    tell(kNotifyMemberBegin, entry);

    int32_t r = kOk;
    bool skipped = false;
    if (!IsSafeMemberPath(rel) || (rel.empty() && !m.IsFolder())) {
      r = kWriteError;  // nothing outside the destination is touched
    } else if (m.IsFolder()) {
      if (!base::ForceDirectories(env_, target)) r = kWriteError;
    } else {
      std::string prepared;
      const bool ready = preparedLookup_ && preparedLookup_(target, &prepared);
      // One look at the destination serves the before-extract question and
      // the way the file is written.
      uint32_t attributes = 0;
      if (const bool exists = env_.GetAttributes(target, &attributes);
                 before && exists && !(attributes & base::kAttrDirectory) && !before(entry)) {
        skipped = true;
        if (ready) env_.RemoveFile(prepared);
      } else if (ready) {
        // Checked content beside the destination takes its place.
        if (!env_.MoveOver(prepared, target)) {
          env_.RemoveFile(prepared);
          r = kWriteError;
        } else {
          run.Complete();
        }
      } else {
        uint64_t data = 0;
        r = LocateData(file, m, &data);
        if (r == kOk) {
          r = WriteMember(env_, file, dir, data, m, target, exists, entry, fileTimeRule_, run,
                          *buffers);
        }
      }
    }

    if (skipped) {
      entry.Method = kMethodSkipped;
      entry.Code = kNotifyMemberSkipped;
      tell(kNotifyMemberSkipped, entry);
    }
    if (r == kOk) {
      ++count;
      entry.Code = kNotifyMemberDone;
      tell(kNotifyMemberDone, entry);
      continue;
    }
    if (r == kCrcError || r == kWriteError || r == kUnsupportedMethod || r == kEncrypted) {
      entry.Code = kNotifyMemberFailed;
      tell(r, entry);
      break;
    }
    // Read errors, damage and abort: the package is given up at once.
    entry.Code = r;
    tell(kFatal, entry);
    return kFatal;
  }
  FillSummary(&entry, path, matchedSize, matchedPacked);
  entry.Code = kNotifySummary;
  tell(kNotifySummary, entry);
  return count;
}

}  // namespace package
