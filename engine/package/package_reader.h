// The package reader: recognises the ZIP package "_setup.dat", totals it,
// lists its members and extracts chosen members into folders, reporting
// through notification callbacks. The wizard's free-space check and the
// copy run call it.
//
// Platform-free: files through base::Env, the window side (progress
// messages, message pumping, the held abort key) through ExtractHost, which
// package_window_win.h implements with Win32. Paths and names are
// Windows-1251; results are the codes below. The reader never shows
// messages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/env.h"

namespace package {

// Results of the operations and of one member.
enum ResultCode : int32_t {
  kOk = 0,
  kCrcError = -1,          // decoded data disagrees with the directory (CRC-32 or size)
  kWriteError = -2,        // the destination cannot be created or written, or would leave the folder
  kReadError = -3,         // the package cannot be read while decoding
  kDamagedArchive = -4,    // directory or member data damaged
  kAborted = -5,           // the window answered 0xFFFF, or the abort key is held
  kUnsupportedMethod = -6,
  kEncrypted = -7,
  kBusy = -8,              // another extraction is running
  kDamagedHeader = -9,     // a member's local header is damaged
  kPackageFileError = -11, // the package cannot be read while its directory is read
  kNotPackage = -12,
  kFatal = -100,           // ExtractMember after a fatal member error
  kBadArguments = -500,
};

// Notification codes passed to the ExtractMember notify callback.
enum NotifyCode : int32_t {
  kNotifyMemberBegin = -1000,    // a member is about to be handled; Name is its destination
  kNotifyMemberSkipped = -1001,  // the before-extract callback said no
  kNotifyMemberDone = -1002,     // written or skipped
  kNotifyMemberFailed = -1003,   // Code of the entry passed with a failing member's result
  kNotifyPackageTotals = -1004,  // first: totals of the whole package
  kNotifySummary = -1005,        // last: totals of the matching members
};

// `Method` of the completion notification of a member the before-extract
// callback kept from being written.
inline constexpr uint16_t kMethodSkipped = 9;

// A short English description of a code, for tools and test output.
const char* DescribeCode(int32_t code);

// The record handed to callbacks; valid during the callback.
struct ZipEntryInfo {
  // Enumeration: the member path. Extraction: the full destination path.
  // Summary record: the package path. Cut to 259 characters.
  char Name[260];
  uint32_t DateTime;    // DOS date (high word) and time; 0xFFFFFFFF in a summary
  uint32_t Size;        // uncompressed; the total in a summary
  uint32_t PackedSize;  // compressed; the total in a summary
  uint32_t Attributes;  // DOS attribute byte (0 unless made on MS-DOS); 0xFFFFFFFF in a summary
  uint16_t Method;      // 0 in a summary; kMethodSkipped for a skipped member
  uint8_t Ratio;        // 100 - PackedSize * 100 / Size, rounded, 0..100; 0 when Size is 0
  int32_t Code;         // the notification code of the call

  std::string NameString() const { return std::string(Name); }
};

// The copy run's record of one member (created per enumerated member).
struct TFileInfo {
  int32_t Code = 0;      // notification code at enumeration (0)
  std::string FileName;  // member path as read
  int32_t Method = 0;
  int32_t Ratio = 0;
  int64_t Size = 0;
  int64_t PackedSize = 0;
  uint8_t Group = 0;     // 0 none, 1 common section, 2 user section (set by the copy run)

  static std::unique_ptr<TFileInfo> FromEntry(const ZipEntryInfo& entry);
};

// A list of TFileInfo that owns its entries.
class TFileList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TFileInfo* Items(int i) const { return items_[static_cast<size_t>(i)].get(); }
  void Add(std::unique_ptr<TFileInfo> item) { items_.push_back(std::move(item)); }
  // Destroys the entry and closes the gap.
  void Delete(int i) { items_.erase(items_.begin() + i); }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TFileInfo>> items_;
};

// Called for each matching member with code 0, then once with the count and
// the summary record.
using EnumerateCallback = std::function<void(int32_t code, const ZipEntryInfo& entry)>;
// The notification callback of ExtractMember.
using NotifyCallback = std::function<void(int32_t code, ZipEntryInfo& entry)>;
// Asked when a member's destination file exists: true lets it be replaced.
using BeforeExtractCallback = std::function<bool(ZipEntryInfo& entry)>;
// The modification time a file written for a member takes (asked once its
// content is complete), or nullopt to leave it the time of its writing.
using FileTimeRule = std::function<std::optional<base::FileTime>(const ZipEntryInfo& entry)>;
// Content decoded ahead of its extraction (see PrepareMember), taken for a
// file member's destination before anything else is done with it. True
// when the complete, checked content waits in *file beside it, to take its
// place if the before-extract question lets it (else it is removed).
using PreparedLookup = std::function<bool(const std::string& target, std::string* file)>;

// A transaction that takes part in writing file members (the copy run's,
// engine/copy/transaction.h). With one, ExtractMember writes a member in
// place: the keeper first moves a file that is there aside, and puts it
// back when the member fails.
class TargetKeeper {
 public:
  virtual ~TargetKeeper() = default;
  // Before a file member is written at `target` (a file is there when
  // `exists`, and the before-extract callback let it be replaced). False:
  // the member fails with kWriteError, and nothing was changed.
  virtual bool BeforeWrite(const std::string& target, bool exists) = 0;
  // The member failed after BeforeWrite; its partial file is gone.
  virtual void WriteFailed(const std::string& target) = 0;
};

// The window side of an extraction. The reader calls it while it decodes:
// at every 4096-byte refill of its input and once before each member.
class ExtractHost {
 public:
  virtual ~ExtractHost() = default;
  // Dispatches the thread's pending window messages (they may call the
  // reader again; see kBusy).
  virtual void DispatchMessages() = 0;
  // Reports a member's percent of compressed bytes read, when it changed,
  // and 100 when the member is complete. False stops decoding (kAborted).
  virtual bool SendProgress(int percent) = 0;
  // Polled at every refill: true stops decoding (kAborted).
  virtual bool AbortRequested() = 0;
};

// An extraction that has not dispatched messages for longer than this is
// taken for dead, and a new one may start.
inline constexpr int64_t kDeadExtractionMs = 30000;

struct DecodeBuffers;

// The package reader. Files go through the Env it is made with; its
// callers (the copy run, the tools) hold one reader each.
class PackageReader {
 public:
  explicit PackageReader(base::Env& env);
  ~PackageReader();
  PackageReader(const PackageReader&) = delete;
  PackageReader& operator=(const PackageReader&) = delete;

  // The path contains "." and not ".exe" (case-sensitive), the file opens
  // and begins with 50 4B 03 04.
  bool IsPackage(const std::string& path);

  // The unpacked total of all members, the packed total in *packed. A file
  // that opens but is no package (or whose directory is damaged) gives its
  // size for both; a file that does not open gives 0.
  int64_t PackageTotals(const std::string& path, int64_t* packed);

  // Calls back for each member whose name matches the DOS mask ("*" and
  // "?", name and extension matched separately, letter case ignored; "*.*"
  // matches every member), then with the count and the summary. Returns the
  // count, kBadArguments (empty path, no callback), kNotPackage, or
  // kDamagedArchive / kPackageFileError for a directory that cannot be read.
  int32_t EnumerateMembers(const std::string& path, const std::string& mask,
                           const EnumerateCallback& callback);

  // Extracts the members matching `spec` into `destination`:
  //  - a spec beginning "..\" matches without those three characters, and
  //    the first folder level of each member's path is dropped;
  //  - destination file = destination + "\" (when missing) + member path;
  //  - notify(kNotifyPackageTotals), then per member kNotifyMemberBegin,
  //    kNotifyMemberSkipped when the before-extract callback says no to an
  //    existing file, and kNotifyMemberDone; finally kNotifySummary.
  //  - A member failing with kCrcError, kWriteError, kUnsupportedMethod or
  //    kEncrypted is notified with its result (entry Code
  //    kNotifyMemberFailed) and ends the loop; the count is returned.
  //  - kReadError, kDamagedArchive, kAborted, kDamagedHeader: notify(kFatal)
  //    with the entry's Code set to that result, return kFatal.
  // A name that would leave the destination (".." component, leading "\",
  // drive, network path) fails with kWriteError and nothing is created.
  // A failing member leaves no partial file behind.
  // Returns the count of members done (skipped ones included),
  // kBadArguments (empty path or destination), kNotPackage, kBusy, kFatal,
  // or kDamagedArchive / kPackageFileError for an unreadable directory.
  // notify, before and host may be empty / null.
  int32_t ExtractMember(const std::string& path, const std::string& destination,
                        const std::string& spec, const NotifyCallback& notify,
                        const BeforeExtractCallback& before, ExtractHost* host);

  // Decodes every member matching the mask without writing anything and
  // calls back with each member's result (0 or a code) and its entry, then
  // with the count of members that failed and the summary. Returns that
  // count or an operation code as EnumerateMembers does.
  int32_t TestMembers(const std::string& path, const std::string& mask,
                      const EnumerateCallback& callback);

  // The result of CheckStructure: kOk, or the first fault found and the
  // member it concerns (empty when the fault is the package's own).
  struct StructureCheck {
    int32_t code = kOk;
    std::string member;
  };

  // Checks the whole package's structure without decoding anything, so
  // that a damaged package is refused before any member is written: the
  // directory reads (its codes as EnumerateMembers); every name stays in
  // its destination folder, with or without its first folder level, and
  // holds no character a file name cannot hold (kWriteError); no two members name one file on Windows, letter case
  // and trailing dots ignored, and no file is named like a folder another
  // member lies in (kDamagedArchive); every file member is unencrypted
  // (kEncrypted) and in a method the reader decodes (kUnsupportedMethod);
  // each member's local header lies before the directory and agrees with
  // its central header in name, method and encryption, and in CRC-32 and
  // sizes (those of its ZIP64 field where it marks them) unless it leaves
  // them to a data descriptor (kDamagedHeader); its
  // data ends before the directory and no two members' records overlap
  // (kDamagedArchive). Reads the directory (or takes the cached one) and
  // the local headers, in file order, 64 KB at a time.
  StructureCheck CheckStructure(const std::string& path);

  // The times of the files ExtractMember writes (none by default: they keep
  // the time of their writing). Set on the open file, before it is closed.
  void SetFileTimeRule(FileTimeRule rule) { fileTimeRule_ = std::move(rule); }

  // Decodes the file member `name` (its whole name in the package) into
  // a new scratch file beside `target`, named as ExtractMember names the
  // file it writes there (*written: its name), and gives it the time rule's
  // time. A reader code; on failure nothing is left behind. `keepGoing` is
  // told the member's percent at every refill: false stops the decoding
  // (kAborted). Nothing is reported to a window: another thread may use
  // it, with its own reader.
  // With `inPlace`, the file is `target` itself, made new (it must not
  // exist): for a file the keeper has recorded as new.
  int32_t PrepareMember(const std::string& path, const std::string& name, const std::string& target,
                        const std::function<bool(int percent)>& keepGoing, std::string* written,
                        bool inPlace = false);
  // Deflated members up to this size (packed and plain) are decoded whole
  // in memory, two buffers of about this size; larger ones stream through
  // small buffers. 1 MiB by default, at most 16 MiB.
  void SetWholeMemberLimit(uint64_t bytes);
  // Where ExtractMember looks for prepared content (none by default).
  void SetPreparedLookup(PreparedLookup lookup) { preparedLookup_ = std::move(lookup); }
  // The transaction ExtractMember writes through (none by default: a
  // member goes beside its target and then takes its place).
  void SetTargetKeeper(TargetKeeper* keeper) { keeper_ = keeper; }

  // The parsed central directory, and the package file itself, are kept
  // between calls on the same, unchanged package; this drops them.
  void ForgetCache();
  // Takes the parsed directory that `other` keeps (once parsed it never
  // changes, so readers on other threads may use one directory at once):
  // this reader then opens the same, unchanged package with its own file
  // but without a second directory in memory. Called on the thread that
  // uses `other`.
  void ShareDirectoryOf(const PackageReader& other);

  // The parsed central directory (defined and used by the reader's code
  // alone).
  struct Directory;

 private:
  struct OpenPackage;
  int32_t Open(const std::string& path, OpenPackage* out);
  int64_t NowMs();

  base::Env& env_;
  std::shared_ptr<const Directory> cache_;
  std::shared_ptr<base::ReadableFile> cacheFile_;
  FileTimeRule fileTimeRule_;
  PreparedLookup preparedLookup_;
  TargetKeeper* keeper_ = nullptr;
  std::unique_ptr<DecodeBuffers> spareBuffers_;
  uint64_t wholeMemberLimit_;
  // Folders this reader has made or seen exist, as ExtractMember met them.
  std::unordered_set<std::string> knownFolders_;
  std::string cachePath_;
  // The extraction in progress: its token and when it last dispatched
  // messages.
  uint64_t activeToken_ = 0;
  uint64_t nextToken_ = 0;
  int64_t lastDispatchMs_ = 0;

  friend class ExtractRun;
};

}  // namespace package
