// pkgtool: the package reader from the command line.
//   pkgtool list PACKAGE [MASK]          one line per member
//   pkgtool test PACKAGE [MASK]          decode every member, check CRCs
//   pkgtool extract PACKAGE DEST [SPEC]  extract as the setup program does
// A failing member or package prints the reader's code; the exit status is
// then 1 (2 for a wrong command line).
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/env.h"
#include "base/strings.h"
#include "base/text.h"
#include "engine/package/member_io.h"
#include "engine/package/member_path.h"
#include "engine/package/package_reader.h"
#include "tools/common/tool_console.h"

namespace {

using package::PackageReader;
using package::ZipEntryInfo;

const char kUsage[] =
    "Usage: pkgtool list PACKAGE [MASK]\n"
    "       pkgtool test PACKAGE [MASK]\n"
    "       pkgtool extract [-v] PACKAGE DEST [SPEC]\n"
    "\n"
    "MASK and SPEC are DOS wildcard masks over member paths (default *.*),\n"
    "letter case ignored. A SPEC beginning with ..\\ drops the first folder\n"
    "of each member's path, as the setup program's copy run does.\n"
    "list prints name (UTF-8), method, size, packed size, DOS attributes and\n"
    "date-time; test decodes every member and checks its CRC-32; extract\n"
    "writes the members under DEST. A failure prints the reader's code.\n";

std::string DosTime(uint32_t dt) {
  char buf[32];
  const unsigned date = dt >> 16, time = dt & 0xFFFF;
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u", 1980 + (date >> 9),
                (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2);
  return buf;
}

std::string CodeText(int32_t code) {
  return base::IntToStr(code) + " (" + package::DescribeCode(code) + ")";
}

int Fail(const std::string& what, int32_t code) {
  tools::Err("pkgtool: " + what + ": " + CodeText(code) + "\n");
  return 1;
}

int List(PackageReader& reader, const std::string& path, const std::string& mask) {
  tools::Out("method       size     packed attr  date       time      name\n");
  const int32_t n = reader.EnumerateMembers(path, mask, [](int32_t code, const ZipEntryInfo& e) {
    char line[96];
    if (code == 0) {
      std::snprintf(line, sizeof line, "%6u %10u %10u  %02X   %s  ", unsigned(e.Method),
                    unsigned(e.Size), unsigned(e.PackedSize), unsigned(e.Attributes),
                    DosTime(e.DateTime).c_str());
      tools::Out(line + e.NameString() + "\n");
    } else {
      std::snprintf(line, sizeof line, "       %10u %10u  %d members\n", unsigned(e.Size),
                    unsigned(e.PackedSize), int(code));
      tools::Out(line);
    }
  });
  return n < 0 ? Fail(path, n) : 0;
}

int Test(PackageReader& reader, const std::string& path, const std::string& mask) {
  const int32_t failed = reader.TestMembers(
      path, mask, [](int32_t code, const ZipEntryInfo& e) {
        if (e.Method == 0 && e.DateTime == 0xFFFFFFFFu) return;  // the summary
        if (code == 0) {
          tools::Out("ok     " + e.NameString() + "\n");
        } else {
          tools::Out("FAILED " + e.NameString() + ": " + CodeText(code) + "\n");
        }
      });
  if (failed < 0) return Fail(path, failed);
  if (failed > 0) {
    tools::Err("pkgtool: " + path + ": " + base::IntToStr(failed) + " members failed\n");
    return 1;
  }
  return 0;
}

// The large members (those the reader streams) decoded ahead by a second
// thread, each into a scratch file beside its target, while the extraction
// does the others; the extraction takes each one, in its order, when it
// gets there (waiting for one being decoded; one not begun yet it decodes
// itself). A member whose decoding ahead fails is decoded by the
// extraction itself, which reports the failure as it always does;
// whatever is not taken is removed.
class LargeMembersAhead {
 public:
  // A process of its own: both readers decode members up to 4 MiB whole.
  static constexpr uint64_t kWholeLimit = 4 << 20;

  LargeMembersAhead(const std::string& path, const std::string& dest, const std::string& spec)
      : path_(path), reader_(base::Env::Default()) {
    reader_.SetWholeMemberLimit(kWholeLimit);
    const bool dropFirst = spec.compare(0, 3, "..\\") == 0;
    const std::string folder = base::IncludeTrailingBackslash(dest);
    std::map<std::string, int> seen;  // targets' keys: how many members write each
    std::vector<Job> all;
    reader_.EnumerateMembers(path, dropFirst ? spec.substr(3) : spec,
                             [&](int32_t code, const ZipEntryInfo& e) {
      if (code != 0 || e.DateTime == 0xFFFFFFFFu) return;  // the summary
      const std::string name = e.NameString();
      const std::string_view rel = dropFirst ? package::WithoutFirstLevel(name) : std::string_view(name);
      const std::string target = folder + std::string(rel);
      ++seen[base::AnsiUpperCase(target)];
      // Names cut to the record's length are left to the extraction.
      if (e.Size > kWholeLimit && !name.empty() && name.back() != '\\' &&
          name.size() < sizeof(e.Name) - 1 && package::IsSafeMemberPath(rel)) {
        all.push_back({name, target});
      }
    });
    // A file that two members write is left to the extraction, which
    // applies both in order.
    for (Job& j : all) {
      if (seen[base::AnsiUpperCase(j.target)] == 1) jobs_.push_back(std::move(j));
    }
    for (size_t i = 0; i < jobs_.size(); ++i) index_[jobs_[i].target] = i;
    if (!jobs_.empty()) worker_ = std::thread([this] { Work(); });
  }

  ~LargeMembersAhead() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    if (worker_.joinable()) worker_.join();
    for (const Job& j : jobs_) {
      if (j.state == State::kReady) base::Env::Default().RemoveFile(j.file);
    }
  }

  // The extraction's lookup (PackageReader::SetPreparedLookup).
  bool Take(const std::string& target, std::string* file) {
    auto it = index_.find(target);
    if (it == index_.end()) return false;
    Job& j = jobs_[it->second];
    std::unique_lock<std::mutex> lock(mutex_);
    if (j.state == State::kOpen) {
      // Not begun yet: the extraction decodes it itself.
      j.state = State::kFailed;
      return false;
    }
    changed_.wait(lock, [&] { return j.state != State::kWorking; });
    if (j.state != State::kReady) return false;
    j.state = State::kTaken;
    *file = j.file;
    return true;
  }

 private:
  enum class State { kOpen, kWorking, kReady, kFailed, kTaken };
  struct Job {
    std::string name, target, file;
    State state = State::kOpen;
  };

  void Work() {
    base::Env& env = base::Env::Default();
    auto keepGoing = [this](int) {
      std::lock_guard<std::mutex> lock(mutex_);
      return !stop_;
    };
    for (Job& j : jobs_) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) return;
        if (j.state != State::kOpen) continue;  // the extraction took it on
        j.state = State::kWorking;
      }
      std::string written;
      const bool ok = base::ForceDirectories(env, base::ExtractFilePath(j.target)) &&
                      reader_.PrepareMember(path_, j.name, j.target, keepGoing, &written) == 0;
      std::lock_guard<std::mutex> lock(mutex_);
      j.file = written;
      j.state = ok ? State::kReady : State::kFailed;
      changed_.notify_all();
    }
  }

  const std::string path_;
  PackageReader reader_;
  std::vector<Job> jobs_;
  std::map<std::string, size_t> index_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  std::thread worker_;
};

int Extract(PackageReader& reader, const std::string& path, const std::string& dest,
            const std::string& spec, bool verbose) {
  reader.SetWholeMemberLimit(LargeMembersAhead::kWholeLimit);
  LargeMembersAhead ahead(path, dest, spec);
  reader.SetPreparedLookup([&ahead](const std::string& target, std::string* file) {
    return ahead.Take(target, file);
  });
  bool memberFailed = false;
  const int32_t n = reader.ExtractMember(
      path, dest, spec,
      [&](int32_t code, ZipEntryInfo& e) {
        if (code == package::kNotifyMemberDone) {
          if (verbose) tools::Out(e.NameString() + "\n");
        } else if (code == package::kFatal) {
          memberFailed = true;
          tools::Err("pkgtool: " + e.NameString() + ": " + CodeText(e.Code) + "\n");
        } else if (e.Code == package::kNotifyMemberFailed) {
          memberFailed = true;
          tools::Err("pkgtool: " + e.NameString() + ": " + CodeText(code) + "\n");
        }
      },
      nullptr, nullptr);
  if (n < 0) return Fail(path, n);
  return memberFailed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args = tools::Arguments(argc, argv);
  if (!args.empty() && (args[0] == "-h" || args[0] == "--help")) {
    tools::Out(kUsage);
    return 0;
  }
  const std::string command = args.empty() ? "" : args[0];
  bool verbose = false;
  if (command == "extract" && args.size() > 1 && args[1] == "-v") {
    verbose = true;
    args.erase(args.begin() + 1);
  }
  PackageReader reader(base::Env::Default());
  if (command == "list" && (args.size() == 2 || args.size() == 3)) {
    return List(reader, args[1], args.size() == 3 ? args[2] : "*.*");
  }
  if (command == "test" && (args.size() == 2 || args.size() == 3)) {
    return Test(reader, args[1], args.size() == 3 ? args[2] : "*.*");
  }
  if (command == "extract" && (args.size() == 3 || args.size() == 4)) {
    return Extract(reader, args[1], args[2], args.size() == 4 ? args[3] : "*.*", verbose);
  }
  tools::Err(std::string("pkgtool: wrong command line\n") + kUsage);
  return 2;
}
