// Members decoded ahead of the copy run, so that both of a machine's cores
// work: while the window thread extracts one member, a worker thread
// decodes the next ones, each into a scratch file beside its destination
// or, when the run's transaction has recorded it as a new file, in place.
// When the run reaches a member that is ready, the reader takes it (a
// scratch file goes in place if the override rules let it)
// (PackageReader::SetPreparedLookup); the
// window thread's order of members, notifications, override rules and
// failures stays as it was.
//
// Only what a run would write anyway is decoded ahead, and only into
// folders that exist already: a member whose decoding ahead fails is simply
// extracted by the run as usual (which then reports the failure as it
// always did). Whatever the run does not take (it stopped, or an override
// rule kept the existing file) is removed; nothing is left behind.
//
// While the next member is still being decoded by the worker, the window
// thread does not sit idle: it decodes one of the members after it ahead as
// well, dispatching its messages as it goes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "base/env.h"
#include "engine/package/package_reader.h"

namespace engine {

// The members of a run, in its order: each member's whole name in the
// package and the folder the run extracts it into, the member going to the
// folder plus its name without the first component (the section), as the
// run's "..\" extraction puts it. Kept as one text, as a package may hold
// 65,535 members.
class PrefetchJobs {
 public:
  explicit PrefetchJobs(std::vector<std::string> folders);  // each ending in "\"
  // A member of folder `folder` (an index of the folders); -1, or an empty
  // name, for one the run extracts itself (a folder, a descriptor). So is
  // a member whose file an earlier member writes as well (the two folders
  // are one, or one lies in the other): the run applies both in its order,
  // each by its own rules, and nothing is decoded ahead for the later one.
  void Add(std::string_view name, int folder);

  size_t Size() const { return folderOf_.size(); }
  std::string_view Name(size_t i) const;
  std::string Target(size_t i) const;  // empty for the run's own
  bool RunsOwn(size_t i) const { return folderOf_[i] < 0; }

 private:
  std::vector<std::string> folders_;
  std::string names_;            // every name, one after another
  std::vector<uint32_t> ends_;   // where each name ends in names_
  std::vector<int8_t> folderOf_;
  std::unordered_set<uint64_t> targets_;  // hashes of the targets' Windows keys
};

class MemberPrefetch {
 public:
  // The worker starts at once, with its own reader of `packagePath` made
  // with `env` (which must be safe to use from two threads) and the time
  // rule of the run's reader; the readers here share the directory that
  // `runReader` has parsed (one copy in memory, however many members).
  // With `planned`, a job is decoded ahead only once Plan has named it
  // (the run's transaction has recorded it).
  MemberPrefetch(base::Env& env, std::string packagePath, PrefetchJobs jobs,
                 const package::PackageReader& runReader, package::FileTimeRule timeRule,
                 bool planned = false);
  // Stops the worker and removes every prepared file not taken.
  ~MemberPrefetch();
  MemberPrefetch(const MemberPrefetch&) = delete;
  MemberPrefetch& operator=(const MemberPrefetch&) = delete;

  // The run is at job `index` (jobs are reached in order; a job may be
  // passed over). While the worker still decodes it, `dispatch` keeps the
  // window alive and `progress` is told the job's percent as it grows;
  // once `stop` says so (a close confirmed meanwhile), it returns at once
  // and the window thread's own work ahead is given up.
  void Reach(size_t index, const std::function<void()>& dispatch,
             const std::function<void(int percent)>& progress,
             const std::function<bool()>& stop = nullptr);
  // Job `index` may be decoded ahead: in place (its file is new, and the
  // transaction removes it when undone) or beside its target.
  void Plan(size_t index, bool inPlace);
  // The lookup for the run's reader (package::PreparedLookup): the prepared
  // file of the job reached, when it is ready and its target is `target`.
  // It is then the run's.
  bool Take(const std::string& target, std::string* file);

  // Counts, for the benchmark and tests.
  int Prepared() const;
  int Taken() const;

 private:
  enum class State : uint8_t { kOpen, kWorking, kReady, kFailed, kTaken, kRemoved };

  void Work();
  // Claims the first open job after the current one within the lead, or
  // returns false. Called with the lock held.
  bool ClaimNext(size_t* index);
  // Decodes job `index` (claimed) outside the lock and records the result.
  void PrepareJob(package::PackageReader& reader, size_t index, const std::function<bool()>& keepGoing);
  int ShownPercent();  // the current job's percent to show, or -1 (lock held)
  void Discard(size_t index);  // with the lock held

  base::Env& env_;
  const std::string packagePath_;
  PrefetchJobs jobs_;
  std::vector<State> states_;
  std::map<size_t, std::string> files_;  // each ready job's scratch file beside its target
  std::vector<int8_t> percents_;         // how far the decoding of each job is
  // Per job: 0 not planned yet, 1 beside its target, 2 in place.
  std::vector<uint8_t> modes_;
  std::unordered_set<std::string> existingFolders_;  // seen to exist (lock held)
  int shown_ = -1;                   // the current job's percent last shown
  package::PackageReader ownReader_;     // the window thread's, for its work ahead
  package::PackageReader workerReader_;  // the worker's
  package::FileTimeRule timeRule_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  size_t current_ = 0;
  bool reached_ = false;
  bool stop_ = false;
  int prepared_ = 0;
  int taken_ = 0;
  std::thread worker_;
};

}  // namespace engine
