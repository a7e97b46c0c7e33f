// The package's central directory as the reader's operations share it: the
// parsed members and their lookup by name, the block reader the directory
// and the local headers are read through, and a member's local header.
// Internal to the package reader (central_directory.cpp reads the
// directory, structure_check.cpp checks a package whole, extraction.cpp
// decodes members).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/env.h"
#include "engine/package/package_reader.h"
#include "engine/package/zip_format.h"

namespace package {

inline constexpr size_t kMaxName = 259;

// The value cut to 32 bits (0xFFFFFFFF for anything larger).
uint32_t Clamp32(uint64_t v);
// 100 minus the packed share in percent, taken to the nearest integer
// (halves to even); kept within 0..100.
uint8_t RatioOf(uint64_t size, uint64_t packed);
// Name into the entry, cut to kMaxName characters.
void SetName(ZipEntryInfo* e, const std::string& name);
// A summary record: the package path and the totals.
void FillSummary(ZipEntryInfo* e, const std::string& path, uint64_t size, uint64_t packed);
// The methods the reader decodes.
bool Decodable(uint16_t method);

// One member as the central directory describes it.
struct DirectoryMember {
  std::string name;     // Windows-1251, "\" separators, at most 259 characters
  std::string rawName;  // as stored in the central header
  uint16_t flags = 0, method = 0;
  uint32_t dateTime = 0, crc = 0, packedSize = 0, size = 0, attributes = 0, localOffset = 0;
  bool IsFolder() const { return !name.empty() && name.back() == '\\'; }
};

struct PackageReader::Directory {
  std::vector<DirectoryMember> members;
  uint64_t totalSize = 0, totalPacked = 0;
  // What identifies the package file the directory was read from.
  uint64_t fileSize = 0;
  base::FileTime modified = 0;
  uint64_t endOffset = 0;
  std::string endRecord;
  uint64_t directoryOffset = 0;
  // Members by MaskKey of their name, in directory order.
  std::unordered_map<std::string, std::vector<uint32_t>> byKey;

  // The entry of member m under `name`.
  void Fill(ZipEntryInfo* e, const std::string& name, const DirectoryMember& m) const;
  // The members a mask selects, in directory order. A mask without
  // wildcards is looked up, so one call per member stays cheap.
  std::vector<uint32_t> Match(const std::string& mask) const;
};

struct PackageReader::OpenPackage {
  std::shared_ptr<base::ReadableFile> file;
  std::shared_ptr<const Directory> dir;
};

// The package test: "." in the path, no ".exe", and the local header
// signature at the start of a file that opens.
std::unique_ptr<base::ReadableFile> OpenIfPackage(base::Env& env, const std::string& path);

// Reads the end record and the central directory of `file` into *dir
// (everything but what identifies the file). kOk, kDamagedArchive or
// kPackageFileError.
int32_t ReadDirectory(base::ReadableFile& file, PackageReader::Directory* dir);

// Reads byte ranges of a file below a limit, going forward, through one
// block: ranges that lie close together share a read (and a slow medium
// sees few, forward-only reads). What a range shares with the block read
// before is kept, not read again.
class BlockReader {
 public:
  enum class Fault { kNone, kShort, kFailed };
  static constexpr size_t kBlock = 64 * 1024;

  // Reads are `block` bytes at least (less only at the limit), into
  // `storage` when given (it must outlive the reader; the bytes stay there
  // after it), else into memory of its own.
  BlockReader(base::ReadableFile& file, uint64_t limit, size_t block = kBlock,
              std::vector<uint8_t>* storage = nullptr)
      : file_(file), limit_(limit), blockSize_(block), block_(storage ? *storage : own_) {}
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;
  // The n bytes at `offset`, valid until the next call; or null with
  // *fault kShort (the range passes the limit or the end of the file) or
  // kFailed (the file cannot be read).
  const uint8_t* At(uint64_t offset, size_t n, Fault* fault);
  uint64_t Limit() const { return limit_; }

 private:
  base::ReadableFile& file_;
  uint64_t limit_;
  size_t blockSize_;
  std::vector<uint8_t> own_;
  std::vector<uint8_t>& block_;
  uint64_t start_ = 0;  // the file offset of block_[0]
  size_t have_ = 0;
};

// A member's local header.
struct LocalHeader {
  zip::MemberFields fields;
  uint16_t nameLength = 0, extraLength = 0;
  // The name, and the extra field after it, each read when it lies below
  // the reader's limit (else empty); valid until the block reader's next
  // call.
  bool hasName = false, hasExtra = false;
  std::string_view name, extra;
  uint64_t data = 0;  // where the member's data begins
};

// Reads member m's local header through `blocks`: kOk; kDamagedHeader for
// a fixed part past the limit or the file, or a wrong signature;
// kReadError when the file cannot be read.
int32_t ReadLocalHeader(BlockReader& blocks, const DirectoryMember& m, LocalHeader* out);

}  // namespace package
