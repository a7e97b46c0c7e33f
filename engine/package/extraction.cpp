// Decoding members: ExtractMember, PrepareMember and TestMembers, with the
// message dispatching, progress and busy rule of an extraction, and the
// scratch file a member is written to beside its target.
#include <algorithm>
#include <unordered_set>

#include "base/strings.h"
#include "base/text.h"
#include "engine/package/central_directory.h"
#include "engine/package/mask.h"
#include "engine/package/member_io.h"
#include "engine/package/member_path.h"

namespace package {

// The reader's buffers for one call. A call nested in another (possible
// after the dead-extraction rule) finds none spare and makes its own.
class BorrowedBuffers {
 public:
  BorrowedBuffers(std::unique_ptr<DecodeBuffers>& spare, uint64_t wholeLimit)
      : spare_(spare), own_(spare ? std::move(spare) : std::make_unique<DecodeBuffers>()) {
    own_->wholeLimit = wholeLimit;
  }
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

// Whether Decode inflates the member whole in memory.
bool DecodedWhole(const DirectoryMember& m, const DecodeBuffers& buffers) {
  return m.method == zip::kMethodDeflated && m.packedSize <= buffers.wholeLimit &&
         m.size <= buffers.wholeLimit;
}

// Room read beyond a header's name for an extra field, with the data of a
// member decoded whole.
constexpr size_t kExtraRoom = 64;

// Checks what can be checked before anything is written: encryption, the
// method and the local header; gives the offset of the member's data.
// One read takes the header and its name, and its extra field when it
// has none (as this program's packages have none); for a member decoded
// whole it takes the member's data as well, which stays held in `buffers`.
int32_t LocateData(base::ReadableFile& file, const DirectoryMember& m, uint64_t* data,
                   DecodeBuffers& buffers) {
  buffers.held = nullptr;
  buffers.heldLength = 0;
  if (m.flags & zip::kFlagEncrypted) return kEncrypted;
  if (!Decodable(m.method)) return kUnsupportedMethod;
  const uint64_t size = file.Size();
  const bool whole = DecodedWhole(m, buffers);
  const size_t block = zip::local::kSize + m.rawName.size() +
                       (whole ? kExtraRoom + static_cast<size_t>(m.packedSize) : 0);
  BlockReader blocks(file, size, block, &buffers.header);
  LocalHeader h;
  if (int32_t r = ReadLocalHeader(blocks, m, &h)) return r;
  *data = h.data;
  if (*data + m.packedSize > size) return kDamagedArchive;
  if (whole) {
    BlockReader::Fault fault = BlockReader::Fault::kNone;
    // Within what was read (an extra field longer than the room reads on).
    if (const uint8_t* p = blocks.At(h.data, static_cast<size_t>(m.packedSize), &fault)) {
      buffers.held = p;
      buffers.heldOffset = h.data;
      buffers.heldLength = m.packedSize;
    } else if (fault == BlockReader::Fault::kFailed) {
      return kReadError;
    } else {
      return kDamagedArchive;
    }
  }
  return kOk;
}

// Decodes the member's data at `data` into out (null: decode only) and
// checks its size and CRC-32.
int32_t Decode(base::ReadableFile& file, uint64_t data, const DirectoryMember& m,
               base::WritableFile* out, MemberInput::RefillHook hook, DecodeBuffers& buffers) {
  if (DecodedWhole(m, buffers)) {
    uint64_t produced = 0;
    uint32_t crc = 0;
    if (int32_t r = InflateWhole(file, data, m.packedSize, m.size, hook, buffers, out, &produced, &crc)) {
      return r;
    }
    return produced == m.size && crc == m.crc ? kOk : kCrcError;
  }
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
  BorrowedBuffers buffers(spareBuffers_, wholeMemberLimit_);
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
      r = LocateData(*pkg.file, m, &data, *buffers);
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

// Decodes a member into `out` (a new file named `written`), gives it the
// time rule's time (a time that cannot be set leaves the file its own) and
// closes it; a failure removes it.
int32_t DecodeToFile(base::Env& env, base::ReadableFile& file, uint64_t data, const DirectoryMember& m,
                     std::unique_ptr<base::WritableFile> out, const std::string& written,
                     const ZipEntryInfo& entry, const FileTimeRule& timeRule,
                     MemberInput::RefillHook hook, DecodeBuffers& buffers) {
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

// Makes `folder` unless this reader has seen it exist before (a look at
// the disk per member is a round trip to the server under Wine).
bool EnsureFolder(base::Env& env, std::unordered_set<std::string>& known, const std::string& folder) {
  if (known.count(folder)) return true;
  if (!base::ForceDirectories(env, folder)) return false;
  known.insert(folder);
  return true;
}

// A new file for `target` from `create`; when that fails in a folder seen
// before, the folder may have gone since: it is made again, and `create`
// tried once more.
std::unique_ptr<base::WritableFile> CreateInKnownFolder(
    base::Env& env, std::unordered_set<std::string>& known, const std::string& target,
    const std::function<std::unique_ptr<base::WritableFile>()>& create) {
  std::unique_ptr<base::WritableFile> file = create();
  const std::string folder = base::ExtractFilePath(target);
  if (!file && known.erase(folder) && EnsureFolder(env, known, folder)) file = create();
  return file;
}

// Decodes a member into `target`. Only complete and checked content ever
// lies under the target's name: the member is written beside it under a
// scratch name of its own (base::CreateScratchBeside: a new file, never one
// that is there), which then takes its place (replacing a file that is
// there). Whatever fails, an old file stays as it was and no partial or
// scratch file is left.
int32_t WriteMember(base::Env& env, base::ReadableFile& file, uint64_t data,
                    const DirectoryMember& m, const std::string& target, bool exists,
                    const ZipEntryInfo& entry, const FileTimeRule& timeRule, ExtractRun& run,
                    DecodeBuffers& buffers, std::unordered_set<std::string>& knownFolders) {
  if (!exists && !EnsureFolder(env, knownFolders, base::ExtractFilePath(target))) return kWriteError;
  std::string written;
  std::unique_ptr<base::WritableFile> out = CreateInKnownFolder(
      env, knownFolders, target, [&] { return base::CreateScratchBeside(env, target, &written); });
  int32_t r = DecodeToFile(env, file, data, m, std::move(out), written, entry, timeRule,
                           run.Hook(m.packedSize), buffers);
  if (r == kOk && !env.MoveOver(written, target)) {
    env.RemoveFile(written);
    r = kWriteError;
  }
  if (r == kOk) run.Complete();
  return r;
}

// The same through a transaction: the keeper moves an old file aside, and
// the member is written in place (a new file); a failure removes it, and
// the keeper puts the old one back.
int32_t WriteMemberKept(base::Env& env, TargetKeeper& keeper, base::ReadableFile& file,
                        uint64_t data, const DirectoryMember& m, const std::string& target,
                        bool exists, const ZipEntryInfo& entry, const FileTimeRule& timeRule,
                        ExtractRun& run, DecodeBuffers& buffers,
                        std::unordered_set<std::string>& knownFolders) {
  if (!keeper.BeforeWrite(target, exists)) return kWriteError;
  int32_t r = kOk;
  if (!exists && !EnsureFolder(env, knownFolders, base::ExtractFilePath(target))) {
    r = kWriteError;
  } else {
    r = DecodeToFile(env, file, data, m, CreateInKnownFolder(env, knownFolders, target, [&] { return env.CreateNew(target); }), target, entry, timeRule,
                     run.Hook(m.packedSize), buffers);
  }
  if (r != kOk) {
    keeper.WriteFailed(target);
    return r;
  }
  run.Complete();
  return r;
}

}  // namespace

int32_t PackageReader::PrepareMember(const std::string& path, const std::string& name,
                                     const std::string& target,
                                     const std::function<bool(int percent)>& keepGoing,
                                     std::string* written, bool inPlace) {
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
  BorrowedBuffers buffers(spareBuffers_, wholeMemberLimit_);
  if (int32_t r = LocateData(*pkg.file, *m, &data, *buffers)) return r;
  const uint64_t packed = m->packedSize;
  const MemberInput::RefillHook hook = [&keepGoing, packed](uint64_t consumed) -> int32_t {
    return keepGoing && !keepGoing(PercentOf(consumed, packed)) ? kAborted : kOk;
  };
  ZipEntryInfo entry{};
  dir.Fill(&entry, target, *m);
  std::string file = target;
  std::unique_ptr<base::WritableFile> out =
      inPlace ? env_.CreateNew(target) : base::CreateScratchBeside(env_, target, &file);
  const int32_t r =
      DecodeToFile(env_, *pkg.file, data, *m, std::move(out), file, entry, fileTimeRule_, hook, *buffers);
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
  BorrowedBuffers buffers(spareBuffers_, wholeMemberLimit_);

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
      // Content prepared in place (a new file the keeper recorded) is the
      // member's already.
      const bool inPlace = ready && prepared == target;
      if (inPlace) {
        run.Complete();
      } else if (const bool exists = env_.GetAttributes(target, &attributes);
                 before && exists && !(attributes & base::kAttrDirectory) && !before(entry)) {
        skipped = true;
        if (ready) env_.RemoveFile(prepared);
      } else if (ready) {
        // Checked content beside the destination takes its place (through
        // the keeper: the old file moved aside first).
        bool placed;
        if (keeper_) {
          placed = keeper_->BeforeWrite(target, exists);
          if (placed && !env_.RenameFile(prepared, target)) {
            if (exists) keeper_->WriteFailed(target);  // the old file comes back
            placed = false;
          }
        } else {
          placed = env_.MoveOver(prepared, target);
        }
        if (!placed) {
          env_.RemoveFile(prepared);
          r = kWriteError;
        } else {
          run.Complete();
        }
      } else {
        uint64_t data = 0;
        r = LocateData(file, m, &data, *buffers);
        if (r == kOk) {
          r = keeper_ ? WriteMemberKept(env_, *keeper_, file, data, m, target, exists, entry,
                                        fileTimeRule_, run, *buffers, knownFolders_)
                      : WriteMember(env_, file, data, m, target, exists, entry, fileTimeRule_, run,
                                    *buffers, knownFolders_);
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
