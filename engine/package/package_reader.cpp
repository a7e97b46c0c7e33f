/*
 * Implements the package reader's simpler operations. It describes result codes, copies an entry
 * into a TFileInfo, sets the whole-member limit, drops or shares the cached directory, totals a
 * package and enumerates its members. PackageTotals and EnumerateMembers both obtain the parsed
 * directory through Open.
 */
#include "engine/package/package_reader.h"

#include <algorithm>

#include "engine/package/central_directory.h"
#include "engine/package/member_io.h"

namespace package {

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
    // Positive values are member counts returned by the operations, not errors.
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

PackageReader::PackageReader(base::Env& env) : env_(env), wholeMemberLimit_(kWholeMemberLimit) {}
PackageReader::~PackageReader() = default;

void PackageReader::SetWholeMemberLimit(uint64_t bytes) {
  // Requests above kLargestWholeMemberLimit are clamped, so 64 MiB becomes 16 MiB.
  wholeMemberLimit_ = std::min(bytes, kLargestWholeMemberLimit);
}

void PackageReader::ForgetCache() {
  cache_.reset();
  cacheFile_.reset();
  cachePath_.clear();
}

void PackageReader::ShareDirectoryOf(const PackageReader& other) {
  // The cache is dropped first, so this reader keeps no file of the package it had open.
  // cacheFile_ stays empty, and this reader opens its own file.
  ForgetCache();
  cache_ = other.cache_;
  cachePath_ = other.cachePath_;
}

// NowUtc's count is divided by 10000 to give the milliseconds compared against kDeadExtractionMs.
int64_t PackageReader::NowMs() { return env_.NowUtc() / 10000; }

bool PackageReader::IsPackage(const std::string& path) { return OpenIfPackage(env_, path) != nullptr; }

int64_t PackageReader::PackageTotals(const std::string& path, int64_t* packed) {
  *packed = 0;
  OpenPackage pkg;
  if (Open(path, &pkg) == kOk) {
    *packed = static_cast<int64_t>(pkg.dir->totalPacked);
    return static_cast<int64_t>(pkg.dir->totalSize);
  }
  // When Open fails, the file's size stands for both totals; a file that cannot be opened gives 0
  // for both.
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
  // Any nonzero code from Open, such as kNotPackage, is returned unchanged.
  if (int32_t r = Open(path, &pkg)) return r;
  const Directory& dir = *pkg.dir;
  ZipEntryInfo entry{};
  uint64_t size = 0, packed = 0;
  int32_t count = 0;
  for (uint32_t i : dir.Match(mask)) {
    const DirectoryMember& m = dir.members[i];
    // One entry record is refilled for each member, so a callback must copy anything it needs
    // before it returns.
    dir.Fill(&entry, m.name, m);
    // Sizes are summed in 64 bits and handed to FillSummary for the final record.
    size += m.size;
    packed += m.packedSize;
    ++count;
    callback(0, entry);
  }
  FillSummary(&entry, path, size, packed);
  // The last call carries the member count in place of 0, which tells the summary apart from
  // member calls.
  callback(count, entry);
  return count;
}

}  // namespace package
