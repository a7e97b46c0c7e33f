#include "engine/copy/prefetch.h"

#include <algorithm>
#include <chrono>

#include "base/strings.h"
#include "engine/package/member_path.h"

namespace engine {
namespace {

// How many members past the current one may be decoded ahead.
constexpr size_t kLead = 8;
// How often the window thread dispatches messages while it waits or works
// ahead.
constexpr int64_t kDispatchTicks = 20 * 10000;

}  // namespace

PrefetchJobs::PrefetchJobs(std::vector<std::string> folders) : folders_(std::move(folders)) {}

void PrefetchJobs::Add(std::string_view name, int folder) {
  names_.append(name);
  ends_.push_back(static_cast<uint32_t>(names_.size()));
  bool own = name.empty() || folder < 0 || static_cast<size_t>(folder) >= folders_.size();
  if (!own) {
    const std::string target =
        folders_[static_cast<size_t>(folder)] + std::string(package::WithoutFirstLevel(name));
    own = !targets_.insert(std::hash<std::string>()(package::WindowsNameKey(target))).second;
  }
  folderOf_.push_back(static_cast<int8_t>(own ? -1 : folder));
}

std::string_view PrefetchJobs::Name(size_t i) const {
  const uint32_t start = i == 0 ? 0 : ends_[i - 1];
  return std::string_view(names_).substr(start, ends_[i] - start);
}

std::string PrefetchJobs::Target(size_t i) const {
  if (RunsOwn(i)) return std::string();
  return folders_[static_cast<size_t>(folderOf_[i])] + std::string(package::WithoutFirstLevel(Name(i)));
}

MemberPrefetch::MemberPrefetch(base::Env& env, std::string packagePath, PrefetchJobs jobs,
                               const package::PackageReader& runReader,
                               package::FileTimeRule timeRule, bool planned)
    : env_(env),
      packagePath_(std::move(packagePath)),
      jobs_(std::move(jobs)),
      states_(jobs_.Size(), State::kOpen),
      percents_(jobs_.Size()),
      modes_(jobs_.Size(), planned ? 0 : 1),
      ownReader_(env),
      workerReader_(env),
      timeRule_(std::move(timeRule)) {
  // Jobs without a name are the run's alone.
  for (size_t i = 0; i < jobs_.Size(); ++i) {
    if (jobs_.RunsOwn(i)) states_[i] = State::kTaken;
  }
  for (package::PackageReader* reader : {&ownReader_, &workerReader_}) {
    reader->SetFileTimeRule(timeRule_);
    reader->ShareDirectoryOf(runReader);
  }
  worker_ = std::thread([this] { Work(); });
}

MemberPrefetch::~MemberPrefetch() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  worker_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = files_.begin(); it != files_.end();) Discard((it++)->first);
}

bool MemberPrefetch::ClaimNext(size_t* index) {
  if (stop_) return false;
  const size_t first = reached_ ? current_ + 1 : 1;
  for (size_t i = first; i < jobs_.Size() && i <= current_ + kLead; ++i) {
    if (states_[i] != State::kOpen || modes_[i] == 0) continue;
    // Only into folders that exist: what the run creates, it creates.
    // A folder once seen stays known (one gone since only fails the
    // decoding ahead; the run then does the member itself).
    const std::string folder = base::ExtractFilePath(jobs_.Target(i));
    if (!existingFolders_.count(folder)) {
      if (!env_.DirectoryExists(folder)) continue;
      existingFolders_.insert(folder);
    }
    states_[i] = State::kWorking;
    *index = i;
    return true;
  }
  return false;
}

void MemberPrefetch::PrepareJob(package::PackageReader& reader, size_t index,
                                const std::function<bool()>& keepGoing) {
  // Written beside the target, never in place: a process killed while it
  // decodes must not leave part of a member under the member's name (a
  // rerun would keep it as installed under "Older" or "Never"); an
  // existing file stays as it is until the run decides.
  std::string file;
  bool inPlace;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inPlace = modes_[index] == 2;
  }
  const int32_t r = reader.PrepareMember(
      packagePath_, std::string(jobs_.Name(index)), jobs_.Target(index),
      [&](int percent) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          percents_[index] = static_cast<int8_t>(percent);
        }
        return keepGoing();
      },
      &file, inPlace);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (r != package::kOk) {
      // The run extracts it itself, and meets the failure there.
      states_[index] = State::kFailed;
    } else {
      states_[index] = State::kReady;
      files_[index] = file;
      ++prepared_;
      // Passed over, or stopped, while it was decoded.
      if (stop_ || (reached_ && index < current_)) Discard(index);
    }
  }
  changed_.notify_all();
}

void MemberPrefetch::Work() {
  package::PackageReader& reader = workerReader_;
  const std::function<bool()> keepGoing = [this] {
    std::lock_guard<std::mutex> lock(mutex_);
    return !stop_;
  };
  for (;;) {
    size_t index = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || ClaimNext(&index); });
      if (stop_) return;
    }
    PrepareJob(reader, index, keepGoing);
  }
}

void MemberPrefetch::Discard(size_t index) {
  if (states_[index] == State::kReady) {
    env_.RemoveFile(files_[index]);
    files_.erase(index);
    states_[index] = State::kRemoved;
  }
}

int MemberPrefetch::ShownPercent() {
  if (!reached_ || current_ >= jobs_.Size() || percents_[current_] == shown_) return -1;
  shown_ = percents_[current_];
  return shown_;
}

void MemberPrefetch::Reach(size_t index, const std::function<void()>& dispatch,
                           const std::function<void(int percent)>& progress,
                           const std::function<bool()>& stop) {
  auto stopped = [&] { return stop && stop(); };
  int64_t lastDispatch = env_.NowUtc();
  // Called without the lock: the window's work may take a while.
  auto dispatchNow = [&] {
    const int64_t now = env_.NowUtc();
    if (now - lastDispatch < kDispatchTicks) return;
    lastDispatch = now;
    int percent;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      percent = ShownPercent();
    }
    if (percent >= 0 && progress) progress(percent);
    if (dispatch) dispatch();
  };
  std::unique_lock<std::mutex> lock(mutex_);
  for (size_t i = reached_ ? current_ : 0; i < index && i < jobs_.Size(); ++i) Discard(i);
  current_ = index;
  reached_ = true;
  shown_ = -1;
  changed_.notify_all();
  if (index >= jobs_.Size()) return;
  if (states_[index] == State::kOpen) {
    states_[index] = State::kTaken;  // the run extracts it itself
    return;
  }
  // The worker is on it: work ahead meanwhile rather than wait.
  while (states_[index] == State::kWorking) {
    size_t next = 0;
    if (stopped()) return;
    if (ClaimNext(&next)) {
      lock.unlock();
      PrepareJob(ownReader_, next, [&] {
        dispatchNow();
        return !stopped();
      });
      lock.lock();
      continue;
    }
    changed_.wait_for(lock, std::chrono::milliseconds(20));
    lock.unlock();
    dispatchNow();
    lock.lock();
  }
}

void MemberPrefetch::Plan(size_t index, bool inPlace) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < modes_.size()) modes_[index] = inPlace ? 2 : 1;
  }
  changed_.notify_all();
}

bool MemberPrefetch::Take(const std::string& target, std::string* file) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!reached_ || current_ >= jobs_.Size() || states_[current_] != State::kReady ||
      jobs_.Target(current_) != target) {
    return false;
  }
  *file = files_[current_];
  files_.erase(current_);
  states_[current_] = State::kTaken;
  ++taken_;
  return true;
}

int MemberPrefetch::Prepared() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return prepared_;
}

int MemberPrefetch::Taken() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return taken_;
}

}  // namespace engine
