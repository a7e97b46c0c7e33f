#include "engine/copy/transaction.h"

#include <algorithm>
#include <map>

#include "base/strings.h"
#include "base/text.h"

namespace engine {
namespace {

const char kHeader[] = "TEVRA SETUP JOURNAL 1";
const char kEnd[] = "END";
const char kJournalExt[] = ".jnl";
// The live run's lock: one byte far past the journal's end, so that the
// lock never keeps a reader from the journal's text.
constexpr uint64_t kLockOffset = uint64_t(1) << 40;
// What a replaced file's old content is called while the run lasts, and a
// scratch file of a member decoded ahead (base::CreateScratchBeside).
const char kKeptTag[] = "kp";
const char kScratchTag[] = ".~st";

std::string Key(const std::string& path) { return base::AnsiUpperCase(path); }

// One record as the journal holds it.
struct Entry {
  char kind;
  std::string path;
  std::string kept;
};

std::string Line(char kind, const std::string& path, const std::string& kept = {}) {
  std::string line(1, kind);
  line += '\t';
  line += path;
  if (!kept.empty()) {
    line += '\t';
    line += kept;
  }
  line += "\r\n";
  return line;
}

// The whole lines of a journal (a line cut by a kill is not one: its
// change never began). False when it is not a journal.
bool Parse(const std::string& text, std::vector<Entry>* entries, bool* ended) {
  *ended = false;
  size_t at = 0;
  bool header = false;
  std::unordered_set<std::string> cancelled;
  for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    const std::string line = text.substr(at, end - at);
    if (!header) {
      if (line != kHeader) return false;
      header = true;
      continue;
    }
    if (line == kEnd) {
      *ended = true;
      continue;
    }
    if (line.size() < 3 || line[1] != '\t') continue;
    const size_t tab = line.find('\t', 2);
    Entry e{line[0], line.substr(2, tab == std::string::npos ? std::string::npos : tab - 2),
            tab == std::string::npos ? std::string() : line.substr(tab + 1)};
    if (e.kind == 'C') {
      cancelled.insert(Key(e.path));
      continue;
    }
    entries->push_back(std::move(e));
  }
  // A name that turned out to be another's is not the run's.
  for (Entry& e : *entries) {
    if (!e.kept.empty() && cancelled.count(Key(e.kept))) e.kept.clear();
  }
  return header;
}

bool Present(base::Env& env, const std::string& path) {
  uint32_t attributes = 0;
  return env.GetAttributes(path, &attributes);
}

// Undoes the records, last first; counts what came back and what went.
void Undo(base::Env& env, const std::vector<Entry>& entries, int* restored, int* removed) {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const Entry& e = *it;
    switch (e.kind) {
      case 'N':
      case 'E':
        if (!e.kept.empty() && env.FileExists(e.kept)) {
          env.RemoveFile(e.path);
          if (env.RenameFile(e.kept, e.path)) ++*restored;
        } else if (e.kind == 'N' && env.RemoveFile(e.path)) {
          ++*removed;
        }
        break;
      case 'D':
      case 'F':
        env.RemoveDir(base::ExcludeTrailingBackslash(e.path));
        break;
      default:
        break;
    }
  }
}

// Scratch files of members decoded ahead, beside the files of the records:
// "<name>.~st" and eight hex digits, made by the run and no one else.
void RemoveScratchFiles(base::Env& env, const std::vector<Entry>& entries) {
  std::map<std::string, std::unordered_set<std::string>> byFolder;  // folder -> upper-cased names
  for (const Entry& e : entries) {
    if (e.kind == 'N' || e.kind == 'E') {
      byFolder[base::ExtractFilePath(e.path)].insert(Key(base::ExtractFileName(e.path)));
    }
  }
  for (const auto& [folder, names] : byFolder) {
    std::vector<base::DirEntry> list;
    if (!env.ListDir(folder, &list)) continue;
    for (const base::DirEntry& d : list) {
      const size_t at = d.name.rfind(kScratchTag);
      if (at == std::string::npos || d.name.size() != at + 4 + 8 ||
          d.name.find_first_not_of("0123456789abcdef", at + 4) != std::string::npos ||
          !names.count(Key(d.name.substr(0, at)))) {
        continue;
      }
      env.RemoveFile(folder + d.name);
    }
  }
}

}  // namespace

std::string JournalFolder(base::Env& env) {
  const std::string data = env.LocalDataPath();
  return data.empty() ? std::string() : data + "Tevra-Soft\\Setup\\";
}

CopyTransaction::CopyTransaction(base::Env& env, base::RunLog& log) : env_(env), log_(log) {}

CopyTransaction::~CopyTransaction() {
  if (journal_) RollBack();
}

bool CopyTransaction::Begin(const std::string& folder,
                            const std::vector<std::string>& createdFolders) {
  if (folder.empty() || !base::ForceDirectories(env_, folder)) return false;
  const std::string dir = base::IncludeTrailingBackslash(folder);
  for (int tries = 0; tries < 16 && path_.empty(); ++tries) {
    const std::string candidate = dir + "setup-" + base::RandomHex8() + kJournalExt;
    if (auto created = env_.CreateNew(candidate)) {
      created->Close();
      path_ = candidate;
    }
  }
  if (path_.empty()) return false;
  journal_ = env_.OpenShared(path_, true);
  if (!journal_ || !journal_->TryLock(kLockOffset, 1)) {
    journal_.reset();
    env_.RemoveFile(path_);
    return false;
  }
  pending_ = std::string(kHeader) + "\r\n";
  for (const std::string& f : createdFolders) Add('F', base::ExcludeTrailingBackslash(f));
  if (!Flush()) {
    RollBack();
    return false;
  }
  log_.Line("journal " + path_);
  return true;
}

namespace {
// The waiting records' text keeps at most this much memory between batches.
constexpr size_t kKeptPending = 256 * 1024;
}  // namespace

std::string CopyTransaction::KeptOf(const Record& r) const {
  if (r.kind != 'N' && r.kind != 'E') return {};
  return PathOf(r) + ".~" + kKeptTag + std::string(r.keptHex, sizeof r.keptHex);
}

void CopyTransaction::NewKeptName(Record& r) {
  const std::string hex = base::RandomHex8();
  std::copy_n(hex.begin(), std::min(hex.size(), sizeof r.keptHex), r.keptHex);
}

CopyTransaction::Record& CopyTransaction::Add(char kind, const std::string& path) {
  Record r;
  r.kind = kind;
  if (pathBlocks_.empty() || pathBlocks_.back().size() + path.size() > pathBlocks_.back().capacity()) {
    pathBlocks_.emplace_back();
    pathBlocks_.back().reserve(std::max(kPathBlock, path.size()));
  }
  std::string& block = pathBlocks_.back();
  r.pathBlock = static_cast<uint32_t>(pathBlocks_.size() - 1);
  r.pathAt = static_cast<uint32_t>(block.size());
  r.pathLength = static_cast<uint32_t>(path.size());
  block += path;
  if (kind == 'N' || kind == 'E') {
    NewKeptName(r);
    slots_[Key(path)].unused.push_back(static_cast<uint32_t>(records_.size()));
  }
  pending_ += Line(kind, path, KeptOf(r));
  records_.push_back(r);
  return records_.back();
}

bool CopyTransaction::Exists(const std::string& path) {
  const std::string folder = Key(base::ExtractFilePath(path));
  auto it = listings_.find(folder);
  if (it == listings_.end()) {
    const std::string dir = base::ExtractFilePath(path);
    std::unique_ptr<std::unordered_set<std::string>> names;
    if (env_.DirectoryExists(dir)) {
      std::vector<base::DirEntry> entries;
      // A folder that cannot be listed is asked file by file.
      if (!env_.ListDir(dir, &entries)) return Present(env_, path);
      names = std::make_unique<std::unordered_set<std::string>>();
      for (const base::DirEntry& e : entries) names->insert(Key(e.name));
    }
    it = listings_.emplace(folder, std::move(names)).first;
  }
  return it->second && it->second->count(Key(base::ExtractFileName(path))) > 0;
}

void CopyTransaction::PlanFolder(const std::string& path) {
  // The missing folders from this one up, recorded outermost first.
  std::vector<std::string> missing;
  for (std::string f = base::ExcludeTrailingBackslash(path); f.size() > 3;
       f = base::ExcludeTrailingBackslash(base::ExtractFilePath(f))) {
    if (!folders_.insert(Key(f)).second) break;  // planned, and so are those above it
    if (env_.DirectoryExists(f)) break;
    missing.push_back(f);
    if (base::ExtractFilePath(f).size() >= f.size()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) Add('D', *it);
}

void CopyTransaction::PlanFile(const std::string& path) {
  PlanFolder(base::ExtractFilePath(path));
  Add(Exists(path) ? 'E' : 'N', path);
  // The index companions a replaced table takes with it.
  for (const char* ext : {".nsx", ".ia"}) {
    const std::string companion = base::ChangeFileExt(path, ext);
    if (Key(companion) != Key(path) && Exists(companion)) Add('E', companion);
  }
}

bool CopyTransaction::Flush() {
  if (!journal_) return false;
  if (pending_.empty()) return true;
  if (!journal_->WriteAt(size_, pending_.data(), pending_.size()) || !journal_->Flush()) {
    return false;
  }
  size_ += pending_.size();
  pending_.clear();
  if (pending_.capacity() > kKeptPending) std::string().swap(pending_);
  ++flushes_;
  return true;
}

bool CopyTransaction::PlannedNew(const std::string& path) const {
  auto it = slots_.find(Key(path));
  return it != slots_.end() && it->second.unused.size() == 1 &&
         records_[it->second.unused.front()].kind == 'N';
}

CopyTransaction::Record* CopyTransaction::Use(const std::string& path, bool exists) {
  const std::string key = Key(path);
  auto it = slots_.find(key);
  if (it == slots_.end() || it->second.unused.empty()) {
    // Not planned: recorded now.
    PlanFolder(base::ExtractFilePath(path));
    Add(exists ? 'E' : 'N', path);
    it = slots_.find(key);
  }
  std::vector<uint32_t>& unused = it->second.unused;
  const uint32_t index = unused.front();
  unused.erase(unused.begin());
  it->second.lastUsed = index;
  return &records_[index];
}

bool CopyTransaction::MoveAside(Record& r) {
  const std::string path = PathOf(r);
  const std::string kept = KeptOf(r);
  if (env_.RenameFile(path, kept)) {
    r.moved = true;
    ++movedAside_;
    return true;
  }
  if (!Present(env_, kept)) return false;
  // The name is taken (by chance): it is not the run's, and another one is.
  pending_ += Line('C', kept);
  NewKeptName(r);
  const std::string other = KeptOf(r);
  pending_ += Line(r.kind, path, other);
  if (!Flush() || !env_.RenameFile(path, other)) return false;
  r.moved = true;
  ++movedAside_;
  return true;
}

bool CopyTransaction::BeforeWrite(const std::string& path, bool exists) {
  if (!journal_) return false;
  Record* r = Use(path, exists);
  if (!Flush()) return false;
  if (exists) {
    uint32_t attributes = 0;
    if (env_.GetAttributes(path, &attributes) &&
        (attributes & (base::kAttrReadOnly | base::kAttrHidden | base::kAttrSystem | base::kAttrDirectory))) {
      return false;
    }
    if (!MoveAside(*r)) return false;
  }
  r->began = true;
  return true;
}

void CopyTransaction::WriteFailed(const std::string& path) {
  auto it = slots_.find(Key(path));
  if (it == slots_.end() || it->second.lastUsed == kNoRecord) return;
  Record& r = records_[it->second.lastUsed];
  if (!r.began) return;
  r.began = false;
  if (!r.moved) return;
  if (env_.RenameFile(KeptOf(r), PathOf(r))) {
    r.moved = false;
    --movedAside_;
  }
}

bool CopyTransaction::SetAside(const std::string& path) {
  if (!journal_) return false;
  Record* r = Use(path, true);
  return Flush() && MoveAside(*r);
}

void CopyTransaction::Commit() {
  if (!journal_) return;
  pending_ += std::string(kEnd) + "\r\n";
  const bool ended = Flush();
  // Without its end mark the journal must not undo a complete run: emptied,
  // it says nothing.
  if (!ended) journal_->Truncate(0);
  bool tidy = true;
  for (const Record& r : records_) {
    if (r.moved && !env_.RemoveFile(KeptOf(r))) tidy = false;
  }
  journal_->Unlock(kLockOffset, 1);
  journal_.reset();
  // An old file that could not be deleted is left to the next start, which
  // finds the journal with its end mark.
  if (tidy) env_.RemoveFile(path_);
  log_.Line("transaction complete: " + std::to_string(movedAside_) + " old files deleted");
}

void CopyTransaction::RollBack() {
  if (!journal_) return;
  std::vector<Entry> entries;
  entries.reserve(records_.size());
  for (const Record& r : records_) entries.push_back({r.kind, PathOf(r), KeptOf(r)});
  int restored = 0, removed = 0;
  Undo(env_, entries, &restored, &removed);
  journal_->Truncate(0);
  journal_->Unlock(kLockOffset, 1);
  journal_.reset();
  env_.RemoveFile(path_);
  log_.Line("transaction undone: " + std::to_string(restored) + " files restored, " +
            std::to_string(removed) + " removed");
}

int RecoverUnfinishedRuns(base::Env& env, const std::string& folder, base::RunLog& log,
                          const std::function<void()>& onFirst) {
  if (folder.empty()) return 0;
  const std::string dir = base::IncludeTrailingBackslash(folder);
  std::vector<base::DirEntry> list;
  if (!env.ListDir(dir, &list)) return 0;
  int count = 0;
  for (const base::DirEntry& d : list) {
    if (d.attributes & base::kAttrDirectory) continue;
    const std::string& name = d.name;
    if (name.size() <= 4 || !base::SameText(std::string_view(name).substr(name.size() - 4), kJournalExt)) {
      continue;
    }
    const std::string path = dir + name;
    std::unique_ptr<base::SharedFile> file = env.OpenShared(path, true);
    // Held by a live run: its transaction is its own.
    if (!file || !file->TryLock(kLockOffset, 1)) continue;
    uint64_t size = 0;
    std::string text;
    if (file->Size(&size) && size < (uint64_t(1) << 30)) {
      text.resize(static_cast<size_t>(size));
      size_t got = 0;
      if (!file->ReadAt(0, text.data(), text.size(), &got)) got = 0;
      text.resize(got);
    }
    std::vector<Entry> entries;
    bool ended = false;
    if (!text.empty() && !Parse(text, &entries, &ended)) {
      log.Line("not a journal, left alone: " + path);
      continue;
    }
    if (count++ == 0 && onFirst) onFirst();
    if (ended) {
      // Complete: what is left is its old files.
      for (const Entry& e : entries) {
        if (!e.kept.empty()) env.RemoveFile(e.kept);
      }
      log.Line("completed installation tidied up: " + path);
    } else {
      int restored = 0, removed = 0;
      RemoveScratchFiles(env, entries);
      Undo(env, entries, &restored, &removed);
      log.Line("unfinished installation undone: " + path + ": " + std::to_string(restored) +
               " files restored, " + std::to_string(removed) + " removed");
    }
    file->Truncate(0);
    file->Unlock(kLockOffset, 1);
    file.reset();
    env.RemoveFile(path);
  }
  return count;
}

}  // namespace engine
