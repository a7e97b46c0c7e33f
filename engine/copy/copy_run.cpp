#include "engine/copy/copy_run.h"

#include <algorithm>
#include <cmath>

#include "base/scope_exit.h"
#include "base/strings.h"
#include "base/text.h"
#include "engine/copy/prefetch.h"
#include "engine/package/member_path.h"
#include "engine/package/zip_format.h"

namespace engine {
namespace {

const char kCommonPrefix[] = "Common\\";
const char kUserPrefix[] = "User\\";
const char kDescriptorName[] = "_setup.dir";
// The database copy's block: at most 0x1FFFF bytes a read, in a 128 KB buffer.
constexpr size_t kCopyBuffer = 128 * 1024;
constexpr uint64_t kCopyChunk = 0x1FFFF;

bool StartsWithText(const std::string& s, const char* prefix) {
  const size_t n = std::char_traits<char>::length(prefix);
  return s.size() >= n && base::SameText(std::string_view(s).substr(0, n), prefix);
}

// The integer nearest to x, halves to the even neighbour.
int64_t Nearest(double x) { return static_cast<int64_t>(std::nearbyint(x)); }

// Removes a file on the way out unless released.
class RemoveUnlessKept {
 public:
  explicit RemoveUnlessKept(base::Env& env) : env_(env) {}
  ~RemoveUnlessKept() {
    if (!path_.empty()) env_.RemoveFile(path_);
  }
  void Watch(std::string path) { path_ = std::move(path); }
  void Keep() { path_.clear(); }

 private:
  base::Env& env_;
  std::string path_;
};

}  // namespace

TCopyRun::TCopyRun(base::TSetupRun& run, base::Env& env, package::PackageReader& reader,
                   CopyView& view, base::RunLog& log)
    : run_(run),
      env_(env),
      reader_(reader),
      view_(view),
      log_(log),
      descriptorsFiles_(run.WorkFolder, env) {}

void TCopyRun::Prepare() {
  try {
    PrepareSteps();
  } catch (...) {
    RemoveWizardFolders();
    throw;
  }
}

void TCopyRun::RemoveWizardFolders() {
  // Nothing was written; the folders the wizard made for the run go again
  // (when empty), as on Back.
  if (journalFolder_.empty()) return;
  for (auto it = run_.WizardFolders.rbegin(); it != run_.WizardFolders.rend(); ++it) {
    env_.RemoveDir(base::ExcludeTrailingBackslash(*it));
  }
}

void TCopyRun::PrepareSteps() {
  finished_ = false;
  currentFile_ = nullptr;
  const base::TSetupAnswers& answers = run_.SetupAnswers;
  const std::string& package = run_.PackagePath;

  if (!answers.Prepared) throw ECopyFatal("Не подготовлены инсталляционные данные.");
  if (!env_.FileExists(package)) {
    throw ECopyFatal(base::Format("Не найден файл '%s' из комплекта инсталляции.", {package}));
  }

  view_.Wait().Show("Идет подготовка к копированию файлов...");
  // The wait window goes with the preparation, whichever way it ends; a
  // failure suspends it first, so that its box is not covered.
  const base::ScopeExit waitShown([this] { view_.Wait().Hide(); });
  auto fatal = [&](const std::string& message) {
    view_.Wait().Suspend();
    throw ECopyFatal(message);
  };

  const int32_t listed = reader_.EnumerateMembers(
      package, "*.*", [&](int32_t code, const package::ZipEntryInfo& entry) {
        if (code != 0) return;  // the summary
        auto info = package::TFileInfo::FromEntry(entry);
        if (base::SameText(base::ExtractFileName(info->FileName), kDescriptorName)) {
          descriptors_.Add(std::move(info));
        } else {
          members_.Add(std::move(info));
        }
      });
  // The whole package's structure is checked before anything is written
  // (headers only, nothing decoded), so that a damaged package stops here
  // rather than after part of the product is installed.
  if (listed < 1) {
    log_.Line(std::string("package listing failed: ") + package::DescribeCode(listed));
    fatal(base::Format("Файл '%s' испорчен или поврежден.", {package}));
  }
  package::PackageReader::StructureCheck check;
  {
    Timed t(env_, times_ ? &times_->check : nullptr);
    check = reader_.CheckStructure(package);
  }
  if (check.code != package::kOk) {
    log_.Line("package check failed: " + (check.member.empty() ? "" : check.member + ": ") +
              package::DescribeCode(check.code));
    fatal(base::Format("Файл '%s' испорчен или поврежден.", {package}));
  }
  log_.Line("package check ok: " + std::to_string(listed) + " members");
  if (members_.Count() == 0) {
    fatal(base::Format("Файл '%s' испорчен или поврежден [недоступен список файлов установки].",
                       {package}));
  }

  bool haveCommon = false, haveUser = false;
  for (int i = 0; i < members_.Count(); ++i) {
    package::TFileInfo& m = *members_.Items(i);
    if (StartsWithText(m.FileName, kCommonPrefix)) {
      m.Group = 1;
      haveCommon = true;
    } else if (StartsWithText(m.FileName, kUserPrefix)) {
      m.Group = 2;
      haveUser = true;
    }
  }
  // A section not being installed leaves the list.
  auto dropGroup = [&](uint8_t group) {
    for (int i = members_.Count() - 1; i >= 0; --i) {
      if (members_.Items(i)->Group == group) members_.Delete(i);
    }
  };
  if (answers.InstallCommon) {
    if (!haveCommon) fatal("Среди установочных файлов не найдены данные для общего раздела.");
  } else {
    dropGroup(1);
  }
  if (answers.InstallUser) {
    // The "c" of "пользовательcкого" is the Latin letter in this message.
    if (!haveUser) fatal("Среди установочных файлов не найдены данные для пользовательcкого раздела.");
  } else {
    dropGroup(2);
  }

  if (!env_.DirectoryExists(run_.WorkFolder)) {
    fatal(base::Format("Не найден временный каталог (%s).", {run_.WorkFolder}));
  }
  // The descriptors, each under its own member path; a descriptor that
  // does not arrive is simply absent later.
  for (int i = 0; i < descriptors_.Count(); ++i) {
    reader_.ExtractMember(package, run_.WorkFolder, descriptors_.Items(i)->FileName, nullptr,
                          nullptr, &view_.QuietHost());
  }

  view_.SetGroupName("");
  view_.SetFileName("");
  view_.SetTotalText("");
}

bool TCopyRun::BasesToCopy() {
  return run_.SetupAnswers.InstallCommon && base::QuarterlyBasesAvailable(run_, env_) &&
         !run_.SetupAnswers.StoreBasesOnCD;
}

std::string TCopyRun::SectionFolder(const package::TFileInfo& m) const {
  return m.Group == 1 ? run_.SetupAnswers.CommonPath : run_.SetupAnswers.UserPath;
}

int TCopyRun::TotalPercent(int64_t done) const {
  // With nothing to copy the run is complete.
  if (bytesTotal_ <= 0) return 100;
  return static_cast<int>(
      std::clamp<int64_t>(Nearest(double(done) / double(bytesTotal_) * 100.0), 0, 100));
}

int64_t TCopyRun::Now() { return env_.NowUtc(); }

void TCopyRun::ShowDone() {
  view_.SetTotalText(base::Format("Всего установлено файлов %d из %d...", {done_, total_}));
}

bool TCopyRun::Run() {
  view_.SetFileProgress(0);
  view_.SetTotalProgress(0);
  bytesTotal_ = bytesDone_ = 0;
  written_.clear();
  total_ = members_.Count();
  done_ = 0;
  for (int i = 0; i < members_.Count(); ++i) {
    bytesTotal_ += members_.Items(i)->Size;
  }
  const bool bases = BasesToCopy();
  const std::string basesSource = base::ExtractFilePath(run_.PackagePath) + "Bases\\";
  bases_.clear();
  if (bases) {
    std::vector<base::DirEntry> entries;
    env_.ListDir(basesSource, &entries);
    for (const base::DirEntry& e : entries) {
      if (e.attributes & base::kAttrDirectory) continue;
      bases_.push_back(e);
      bytesTotal_ += static_cast<int64_t>(e.size);
      ++total_;
    }
  }

  // The transaction: begun before the first change, ended (completed or
  // undone) whichever way the copy ends.
  planned_ = 0;
  if (!journalFolder_.empty()) {
    Timed t(env_, times_ ? &times_->journal : nullptr);
    transaction_ = std::make_unique<CopyTransaction>(env_, log_);
    if (!transaction_->Begin(journalFolder_, run_.WizardFolders)) {
      transaction_.reset();
      RemoveWizardFolders();
      throw ECopyFatal(base::Format("Ошибка записи в файл %s.", {journalFolder_}));
    }
    reader_.SetTargetKeeper(transaction_.get());
  }
  bool completed = false;
  try {
    completed = CopyAll(bases, basesSource);
  } catch (...) {
    EndTransaction(false);
    throw;
  }
  EndTransaction(completed);
  if (!completed) return false;

  view_.SetTotalText(base::Format("Всего установлено файлов %d", {total_}));
  view_.SetTotalProgress(100);
  finished_ = true;
  return true;
}

void TCopyRun::EndTransaction(bool completed) {
  reader_.SetTargetKeeper(nullptr);
  if (!transaction_) return;
  Timed t(env_, times_ ? &times_->journal : nullptr);
  if (completed) {
    transaction_->Commit();
  } else {
    transaction_->RollBack();
  }
  transaction_.reset();
}

std::string TCopyRun::TargetOf(const package::TFileInfo& m) const {
  return base::IncludeTrailingBackslash(SectionFolder(m)) +
         std::string(package::WithoutFirstLevel(m.FileName));
}

void TCopyRun::PlanMembers(MemberPrefetch* prefetch) {
  // A batch: one write to the journal, flushed to the disk, before any of
  // them changes anything. Batches grow (128 members, then as many as are
  // planned already, up to 4,096), so that a package of n members costs
  // about log2(n) flushes, and at most one flush per 4,096 members: what
  // waits for the write stays small whatever the package holds.
  constexpr int kFirstBatch = 128, kLargestBatch = 4096;
  Timed t(env_, times_ ? &times_->journal : nullptr);
  const int first = planned_;
  const int end = std::min(members_.Count(), planned_ + std::min(kLargestBatch, std::max(kFirstBatch, planned_)));
  std::vector<int> ahead;  // members the prefetch may decode
  for (int i = first; i < end; ++i) {
    const package::TFileInfo& m = *members_.Items(i);
    if (m.Group == 0) continue;
    const std::string target = TargetOf(m);
    if (!m.FileName.empty() && m.FileName.back() == '\\') {
      transaction_->PlanFolder(target);
    } else {
      transaction_->PlanFile(target);
      ahead.push_back(i);
    }
  }
  if (!transaction_->Flush()) {
    throw ECopyFatal(base::Format("Ошибка при копировании файла (%s).",
                                  {members_.Items(first)->FileName}));
  }
  planned_ = end;
  if (prefetch) {
    for (const int i : ahead) {
      prefetch->Plan(static_cast<size_t>(i), transaction_->PlannedNew(TargetOf(*members_.Items(i))));
    }
  }
}

bool TCopyRun::CopyAll(bool bases, const std::string& basesSource) {
  // A plain file (its attribute byte exactly "archive") takes its member's
  // time, a local DOS time: set by the reader on the open file, before it
  // is closed, rather than by opening it again. A time that cannot be set,
  // or an impossible DOS date or time, leaves the file the time of its
  // writing.
  const package::FileTimeRule timeRule = [this](const package::ZipEntryInfo& e) -> std::optional<base::FileTime> {
    if (e.Attributes != base::kAttrArchive || !package::zip::IsValidDosDateTime(e.DateTime)) return std::nullopt;
    return env_.LocalToUtc(base::DosDateTimeToFileTime(e.DateTime));
  };
  reader_.SetFileTimeRule(timeRule);
  const package::NotifyCallback notify = [this](int32_t code, package::ZipEntryInfo& entry) {
    Notify(code, entry);
  };
  const package::BeforeExtractCallback before = [this](package::ZipEntryInfo& entry) {
    return BeforeExtract(entry);
  };
  // Members decoded ahead on another thread; the reader takes what is
  // ready. The lookup goes before the prefetch does, whatever ends the run.
  std::unique_ptr<MemberPrefetch> prefetch;
  const base::ScopeExit lookupReset([this] { reader_.SetPreparedLookup(nullptr); });
  if (prefetch_) {
    PrefetchJobs jobs({base::IncludeTrailingBackslash(run_.SetupAnswers.CommonPath),
                       base::IncludeTrailingBackslash(run_.SetupAnswers.UserPath)});
    for (int i = 0; i < members_.Count(); ++i) {
      const package::TFileInfo& m = *members_.Items(i);
      const bool own = m.Group == 0 || m.FileName.empty() || m.FileName.back() == '\\';
      jobs.Add(m.FileName, own ? -1 : (m.Group == 1 ? 0 : 1));
    }
    prefetch = std::make_unique<MemberPrefetch>(env_, run_.PackagePath, std::move(jobs), reader_,
                                                timeRule, transaction_ != nullptr);
    reader_.SetPreparedLookup([&prefetch](const std::string& target, std::string* file) {
      return prefetch->Take(target, file);
    });
  }
  for (int i = 0; i < members_.Count(); ++i) {
    package::TFileInfo* m = members_.Items(i);
    currentFile_ = m;
    // Recorded ahead of the member, and of those decoded ahead of it.
    if (transaction_ && i + 8 >= planned_ && planned_ < members_.Count()) PlanMembers(prefetch.get());
    if (prefetch) {
      // Waiting for the worker, the file bar follows its decoding.
      prefetch->Reach(
          static_cast<size_t>(i), [this] { view_.DispatchMessages(); },
          [this](int percent) { view_.ProgressHost().SendProgress(percent); },
          [this] { return run_.CloseConfirmed; });
      // A close confirmed while the run waited: no further member begins.
      if (run_.CloseConfirmed) {
        currentFile_ = nullptr;
        break;
      }
    }
    if (m->Group != 0) {
      int32_t result;
      {
        Timed t(env_, times_ ? &times_->extract : nullptr);
        result = reader_.ExtractMember(run_.PackagePath, SectionFolder(*m), "..\\" + m->FileName,
                                       notify, before, &view_.ProgressHost());
      }
      if (result <= 0) {
        currentFile_ = nullptr;
        throw ECopyFatal(base::Format("Ошибка при копировании файла (%s).", {m->FileName}));
      }
      ++done_;
      Timed t(env_, times_ ? &times_->labels : nullptr);
      ShowDone();
    }
    currentFile_ = nullptr;
    if (run_.CloseConfirmed) break;
  }
  if (run_.CloseConfirmed) return false;

  if (bases) {
    Timed t(env_, times_ ? &times_->bases : nullptr);
    view_.SetGroupName("Квартальные базы данных «Тарнел Зевран»");
    const std::string target = run_.SetupAnswers.CommonPath + "Journals\\Zev32\\" + "Bases" + "\\";
    if (transaction_) {
      for (const base::DirEntry& e : bases_) transaction_->PlanFile(target + e.name);
      transaction_->PlanFolder(target);
      if (!transaction_->Flush()) {
        throw base::EInOutError(base::Format("Ошибка записи в файл %s.", {target}));
      }
    }
    base::ForceDirectories(env_, target);
    for (const base::DirEntry& e : bases_) {
      CopyDatabaseFile(basesSource + e.name, target + e.name);
      log_.Line("copied " + target + e.name);
      ++done_;
      ShowDone();
      // An abandoned setup stops after the current file here as well.
      if (run_.CloseConfirmed) return false;
    }
  }
  return true;
}

void TCopyRun::Notify(int32_t code, package::ZipEntryInfo& entry) {
  if (code == package::kNotifyMemberBegin) {
    replacing_ = false;
    Timed t(env_, times_ ? &times_->labels : nullptr);
    if (currentFile_) {
      const std::string heading = descriptorsFiles_.Heading(currentFile_->FileName);
      if (!heading.empty()) view_.SetGroupName(heading);
    }
    view_.SetFileName(entry.Name);
  } else if (code == package::kNotifyMemberDone) {
    Timed t(env_, times_ ? &times_->settle : nullptr);
    // (A written plain file has its member's time already: see Run.)
    const std::string name = entry.Name;
    const char* what = entry.Method == package::kMethodSkipped ? "kept "
                       : (!name.empty() && name.back() == '\\') ? "folder "
                       : replacing_ ? "replaced "
                                    : "written ";
    log_.Line(what + name);
    if (entry.Method != package::kMethodSkipped) {
      if (replacing_) RemoveCompanions(name);
      written_.insert(base::AnsiUpperCase(name));
    }
    bytesDone_ += entry.Size;
    view_.SetTotalProgress(TotalPercent(bytesDone_));
  }
}

bool TCopyRun::BeforeExtract(package::ZipEntryInfo& entry) {
  const std::string destination = entry.Name;
  if (!currentFile_) return true;
  // The member's path again, from the destination: the section's folder
  // replaced by the section's own first folder.
  const std::string folder = base::IncludeTrailingBackslash(SectionFolder(*currentFile_));
  std::string relative = destination;
  if (relative.size() >= folder.size() &&
      base::AnsiSameText(std::string_view(relative).substr(0, folder.size()), folder)) {
    relative.erase(0, folder.size());
  }
  relative.insert(0, currentFile_->Group == 1 ? kCommonPrefix : kUserPrefix);

  const std::optional<OverrideMode> rule = descriptorsFiles_.Rule(relative);
  if (rule == OverrideMode::kNever) return false;
  if (rule == OverrideMode::kOlder) {
    // Compared as local times, the existing file's at its full resolution
    // (10:00:01 is later than a member's 10:00:00); an equal time is
    // replaced. An impossible DOS time is no time to be earlier than
    // another: the member replaces the file.
    base::FileTime existing = 0;
    if (package::zip::IsValidDosDateTime(entry.DateTime) && env_.GetModifiedTime(destination, &existing) &&
        base::DosDateTimeToFileTime(entry.DateTime) < env_.UtcToLocal(existing)) {
      return false;
    }
  }
  // Its index companions go once the new file is in place (Notify).
  replacing_ = true;
  return true;
}

void TCopyRun::RemoveCompanions(const std::string& destination) {
  // The index companions of a table go with the file they index: never
  // the file itself (a member named "X.nsx"), nor one this run wrote.
  for (const char* ext : {".nsx", ".ia"}) {
    const std::string companion = base::ChangeFileExt(destination, ext);
    const std::string key = base::AnsiUpperCase(companion);
    if (key == base::AnsiUpperCase(destination) || written_.count(key)) continue;
    if (!env_.FileExists(companion)) continue;
    if (transaction_) {
      Timed t(env_, times_ ? &times_->journal : nullptr);
      transaction_->SetAside(companion);  // kept until the run completes
    } else {
      env_.RemoveFile(companion);
    }
  }
}

void TCopyRun::Progress(int64_t percent) {
  if (percent < 0 || percent > 100) {
    view_.SetFileProgress(0);
    return;
  }
  view_.SetFileProgress(static_cast<int>(percent));
  const int64_t current =
      currentFile_ ? Nearest(double(currentFile_->Size) * 0.01 * double(percent)) : 0;
  view_.SetTotalProgress(TotalPercent(bytesDone_ + current));
}

void TCopyRun::CopyDatabaseFile(const std::string& source, const std::string& destination) {
  if (!env_.FileExists(source)) return;
  const std::string readError =
      base::Format("Ошибка чтения файла %s. Вероятно файл поврежден.", {source});
  const std::string writeError = base::Format("Ошибка записи в файл %s.", {destination});

  view_.SetFileName(destination);
  std::unique_ptr<base::ReadableFile> in = env_.OpenRead(source);
  if (!in) throw base::EInOutError(readError);
  // The new content goes beside the old file and replaces it only when
  // complete, so that a failure leaves the old file as it was.
  // A new file of its own, never one that is there: in place through the
  // transaction (the old file moved aside first), else beside the old
  // file. On failure it is removed after it is closed, and the old file
  // stays or comes back.
  std::string written;
  struct PutBack {
    CopyTransaction* transaction;
    std::string path;
    ~PutBack() {
      if (transaction && !path.empty()) transaction->WriteFailed(path);
    }
  } putBack{transaction_.get(), {}};
  RemoveUnlessKept cleanup(env_);  // before the old file comes back
  std::unique_ptr<base::WritableFile> out;
  if (transaction_) {
    if (!transaction_->BeforeWrite(destination, env_.FileExists(destination))) {
      throw base::EInOutError(writeError);
    }
    putBack.path = destination;
    out = env_.CreateNew(destination);
    written = destination;
  } else {
    out = base::CreateScratchBeside(env_, destination, &written);
  }
  if (!out) throw base::EInOutError(writeError);
  cleanup.Watch(written);
  view_.SetFileProgress(0);

  std::vector<uint8_t> buffer(kCopyBuffer);
  const uint64_t size = in->Size();
  uint64_t position = 0;
  while (position < size) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(size - position, kCopyChunk));
    size_t got = 0;
    if (!in->ReadAt(position, buffer.data(), n, &got) || got < n) {
      throw base::EInOutError(readError);
    }
    if (!out->Write(buffer.data(), n)) throw base::EInOutError(writeError);
    position += n;
    bytesDone_ += static_cast<int64_t>(n);
    view_.SetTotalProgress(TotalPercent(bytesDone_));
    view_.SetFileProgress(static_cast<int>(Nearest(double(position) / double(size) * 100.0)));
    view_.DispatchMessages();
  }
  if (!out->Close()) throw base::EInOutError(writeError);
  out.reset();
  if (!transaction_ && !env_.MoveOver(written, destination)) throw base::EInOutError(writeError);
  cleanup.Keep();
  putBack.path.clear();
}

}  // namespace engine
