// Benchmarks of the package reader (native, Linux):
//  1. Extracting a generated package of about 300 MB in 2,000 members, one
//     member of 100 MB among them, with `pkgtool extract` and, in the same
//     run, with `unzip -o -q` and `bsdtar -xf`, each into a fresh folder;
//     whole-process wall time (best of three, in rotating order) and peak
//     memory of each, and the ratios.
//  2. One ExtractMember call per member, as the copy run makes them, on
//     packages of 2,000 and 20,000 members: the time per call stays flat
//     (n calls cost O(n)), against calls that parse the directory afresh.
// The generated packages are kept in build/bench/bench-data between runs.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/env.h"
#include "engine/package/package_reader.h"
#include "engine/package/zip_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

std::string SelfDir() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<size_t>(n));
  return p.substr(0, p.rfind('/'));
}

bool Exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

uint64_t FileSize(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

// Removes a folder tree (the benchmark's own scratch folders only).
void RemoveTree(const std::string& path) {
  DIR* d = ::opendir(path.c_str());
  if (!d) {
    ::unlink(path.c_str());
    return;
  }
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string child = path + "/" + name;
    struct stat st;
    if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      RemoveTree(child);
    } else {
      ::unlink(child.c_str());
    }
  }
  ::closedir(d);
  ::rmdir(path.c_str());
}

// Deterministic text of a given size, compressing about 3:1 like program
// files and documents do; or noise, which does not compress at all.
class Content {
 public:
  explicit Content(uint32_t seed) : x_(seed) {}
  std::string Text(size_t n) {
    static const char* kWords[] = {
        "statement", "declaration", "customs", "invoice", "ledger", "account", "total", "amount",
        "0x00401000", "mov", "eax", "push", "call", "ret", "section", "import", "export", "kernel32",
        "Tevra", "profile", "registry", "value", "1", "25", "100", "2024", "\r\n", "\t", " ", ",",
        ";", "=", "{", "}", "<item>", "</item>"};
    std::string s;
    s.reserve(n + 16);
    while (s.size() < n) {
      s += kWords[Next() % (sizeof kWords / sizeof kWords[0])];
      s += ' ';
      if (Next() % 16 == 0) s += std::to_string(Next() % 100000);
    }
    s.resize(n);
    return s;
  }
  std::string Noise(size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(Next() >> 24);
    return s;
  }
  uint32_t Next() { return x_ = x_ * 1664525u + 1013904223u; }

 private:
  uint32_t x_;
};

// Writes a package unless an earlier run left it complete.
template <typename Fill>
bool MakePackage(const std::string& path, Fill fill) {
  if (Exists(path)) return true;
  const std::string temp = path + ".tmp";
  auto out = base::Env::Default().OpenWrite(temp);
  if (!out) return false;
  package::ZipWriter zip(*out, 6);
  if (!fill(zip) || !zip.Finish() || !out->Close()) {
    std::fprintf(stderr, "bench: cannot write %s: %s\n", temp.c_str(), zip.Error().c_str());
    return false;
  }
  return ::rename(temp.c_str(), path.c_str()) == 0;
}

struct Measure {
  double seconds = 0;
  double cpu = 0;
  long peakKb = 0;
  int status = 0;
};

// Runs a program in `dir` (its standard output discarded) and measures its
// wall time, CPU time and peak memory.
Measure Run(const std::vector<std::string>& argv, const std::string& dir) {
  Measure m;
  const auto start = Clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (FILE* null = std::fopen("/dev/null", "w")) ::dup2(::fileno(null), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage ru {};
  ::wait4(pid, &status, 0, &ru);
  m.seconds = Seconds(start, Clock::now());
  m.cpu = ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  m.peakKb = ru.ru_maxrss;
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return m;
}

void BenchExtraction(const std::string& data, const std::string& bin) {
  const std::string pkg = data + "/big300.zip";
  std::printf("generating %s (once)...\n", pkg.c_str());
  std::fflush(stdout);
  const bool made = MakePackage(pkg, [](package::ZipWriter& zip) {
    Content c(7);
    uint32_t dos = 0;
    package::ParseDosDateTime("2024-01-01 12:00:00", &dos);
    // "/" separators, so that every tool builds the same tree. Member 0 is
    // 100 MB of text (deflated); of the others, seven in ten are noise
    // (stored, as a packer leaves compressed files), the rest text.
    for (int i = 0; i < 2000; ++i) {
      const std::string name = "Common/Dir" + std::to_string(i % 40) + "/file" + std::to_string(i) + ".dat";
      const size_t size = i == 0 ? size_t(100) << 20 : 1024 + c.Next() % (360 * 1024);
      const std::string body = i != 0 && i % 10 < 7 ? c.Noise(size) : c.Text(size);
      if (!zip.AddBytes({name, dos, 0x20, 0}, body)) return false;
    }
    return true;
  });
  if (!made) return;
  int64_t packed = 0;
  const int64_t total = package::PackageReader(base::Env::Default()).PackageTotals(pkg, &packed);
  std::printf("package: %.1f MB in 2000 members (%.1f MB unpacked, largest member 100 MB)\n",
              FileSize(pkg) / 1048576.0, total / 1048576.0);

  struct Tool {
    const char* name;
    std::vector<std::string> argv;
    Measure best;
  };
  std::vector<Tool> tools = {
      {"pkgtool extract", {bin + "/pkgtool", "extract", pkg, "."}, {}},
      {"unzip -o -q", {"unzip", "-o", "-q", pkg}, {}},
      {"bsdtar -xf", {"bsdtar", "-xf", pkg}, {}},
  };
  const std::string scratch = data + "/extract";
  // Warm the page cache so every tool reads the package from memory.
  {
    Measure warm = Run({bin + "/pkgtool", "test", pkg}, data);
    if (warm.status != 0) {
      std::printf("pkgtool test failed (%d)\n", warm.status);
      return;
    }
  }
  for (int round = 0; round < 3; ++round) {
    for (size_t k = 0; k < tools.size(); ++k) {
      Tool& t = tools[(k + round) % tools.size()];
      RemoveTree(scratch);
      ::mkdir(scratch.c_str(), 0777);
      ::sync();
      Measure m = Run(t.argv, scratch);
      if (m.status != 0) {
        std::printf("%s failed with status %d\n", t.name, m.status);
        continue;
      }
      if (FileSize(scratch + "/Common/Dir0/file0.dat") != (uint64_t(100) << 20)) {
        std::printf("%s did not extract the large member\n", t.name);
      }
      if (t.best.seconds == 0 || m.seconds < t.best.seconds) t.best.seconds = m.seconds;
      if (t.best.cpu == 0 || m.cpu < t.best.cpu) t.best.cpu = m.cpu;
      t.best.peakKb = std::max(t.best.peakKb, m.peakKb);
    }
  }
  RemoveTree(scratch);
  std::printf("\nbest of 3, whole process:\n%-18s %9s %10s %9s %12s\n", "tool", "wall s", "MB/s",
              "CPU s", "peak memory");
  for (const Tool& t : tools) {
    std::printf("%-18s %9.3f %10.1f %9.3f %9.1f MB\n", t.name, t.best.seconds,
                total / 1048576.0 / t.best.seconds, t.best.cpu, t.best.peakKb / 1024.0);
  }
  const double ours = tools[0].best.seconds;
  double fastest = 1e9;
  for (size_t k = 1; k < tools.size(); ++k) {
    std::printf("ratio pkgtool / %-12s wall %.2f, CPU %.2f (below 1: pkgtool faster)\n", tools[k].name,
                ours / tools[k].best.seconds, tools[0].best.cpu / tools[k].best.cpu);
    fastest = std::min(fastest, tools[k].best.seconds);
  }
  std::printf("goal (at least as fast as the fastest reference): %s\n",
              ours <= fastest ? "met" : "NOT met");
  std::printf("goal (peak memory under 16 MB): %s\n",
              tools[0].best.peakKb < 16 * 1024 ? "met" : "NOT met");
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The install benchmark's payload package (BENCH_PAYLOAD_PACKAGE: 2,000
// product-like files, 150 MiB packed): pkgtool extract against bsdtar -xf,
// nine pairs in turn, each into a fresh folder; medians, their ratio, the
// peak memory of each, and a check that both wrote the same tree.
void BenchPayloadPackage(const std::string& data, const std::string& bin) {
  const char* env = std::getenv("BENCH_PAYLOAD_PACKAGE");
  if (!env || !Exists(env)) {
    std::printf("\n(no payload package: run through make bench for pkgtool against bsdtar on it)\n");
    return;
  }
  const std::string pkg = env;
  std::printf("\npayload package %s: %.1f MiB\n", pkg.c_str(), FileSize(pkg) / 1048576.0);
  Run({bin + "/pkgtool", "test", pkg}, data);  // into the page cache
  const std::string ours = data + "/payload-pkgtool", theirs = data + "/payload-bsdtar";
  std::vector<double> oursTimes, theirTimes;
  long oursPeak = 0, theirPeak = 0;
  for (int pair = 0; pair < 9; ++pair) {
    for (int k = 0; k < 2; ++k) {
      const bool mine = (k + pair) % 2 == 0;
      const std::string dir = mine ? ours : theirs;
      RemoveTree(dir);
      ::mkdir(dir.c_str(), 0777);
      ::sync();
      const Measure m = mine ? Run({bin + "/pkgtool", "extract", pkg, "."}, dir) : Run({"bsdtar", "-xf", pkg}, dir);
      if (m.status != 0) {
        std::printf("%s failed with status %d\n", mine ? "pkgtool" : "bsdtar", m.status);
        return;
      }
      (mine ? oursTimes : theirTimes).push_back(m.seconds);
      long& peak = mine ? oursPeak : theirPeak;
      peak = std::max(peak, m.peakKb);
    }
  }
  const std::string diff = "diff -rq '" + ours + "' '" + theirs + "' >/dev/null";
  const bool same = std::system(diff.c_str()) == 0;
  RemoveTree(ours);
  RemoveTree(theirs);
  const double a = Median(oursTimes), b = Median(theirTimes);
  std::printf("  pkgtool extract  median %.3f s  peak %.1f MB\n", a, oursPeak / 1024.0);
  std::printf("  bsdtar -xf       median %.3f s  peak %.1f MB\n", b, theirPeak / 1024.0);
  std::printf("  ratio pkgtool / bsdtar: %.2f (target at most 0.60); peak memory target 16 MB: %s\n", a / b,
              oursPeak <= 16 * 1024 ? "met" : "NOT met");
  std::printf("  the two trees: %s\n", same ? "identical" : "DIFFER");
}

// The system's files for reading; folders and written files only pretend,
// so that a benchmark sees the reader's own work and not the file system's.
class DiscardEnv : public base::EnvWrapper {
  static std::unique_ptr<base::WritableFile> Null() {
    struct NullFile : base::WritableFile {
      bool Write(const void*, size_t) override { return true; }
      bool Close() override { return true; }
    };
    return std::make_unique<NullFile>();
  }

 public:
  DiscardEnv() : EnvWrapper(base::Env::Default()) {}
  bool FileExists(const std::string&) override { return false; }
  bool DirectoryExists(const std::string&) override { return true; }
  bool GetAttributes(const std::string&, uint32_t*) override { return false; }
  bool SetAttributes(const std::string&, uint32_t) override { return false; }
  bool SetModifiedTime(const std::string&, base::FileTime) override { return true; }
  bool CreateDir(const std::string&) override { return true; }
  bool RemoveDir(const std::string&) override { return true; }
  bool RemoveFile(const std::string&) override { return true; }
  bool RenameFile(const std::string&, const std::string&) override { return false; }
  bool CopyFileTo(const std::string&, const std::string&) override { return false; }
  bool ListDir(const std::string&, std::vector<base::DirEntry>*) override { return false; }
  std::unique_ptr<base::WritableFile> OpenWrite(const std::string&) override { return Null(); }
  std::unique_ptr<base::WritableFile> CreateNew(const std::string&) override { return Null(); }
  bool MoveOver(const std::string&, const std::string&) override { return true; }
  std::string FullPath(const std::string& p) override { return p; }
  bool FreeSpace(const std::string&, uint64_t*) override { return false; }
  base::FileTime LocalToUtc(base::FileTime t) override { return t; }
  base::FileTime UtcToLocal(base::FileTime t) override { return t; }
};

void BenchSingleMemberCalls(const std::string& data) {
  struct Result {
    int members;
    double disk, reader, uncached;
  };
  std::vector<Result> results;
  for (int members : {2000, 20000}) {
    const std::string pkg = data + "/members" + std::to_string(members) + ".zip";
    std::vector<std::string> names;
    for (int i = 0; i < members; ++i) {
      names.push_back("Common\\Dir" + std::to_string(i % 100) + "\\f" + std::to_string(i) + ".txt");
    }
    if (!MakePackage(pkg, [&](package::ZipWriter& zip) {
          Content c(11);
          for (const std::string& n : names) {
            if (!zip.AddBytes({n, 0x58210000, 0x20, 0}, c.Text(512 + c.Next() % 1024))) return false;
          }
          return true;
        })) {
      return;
    }
    Result r{members, 0, 0, 0};
    DiscardEnv discard;
    // Three passes: onto the disk; writes discarded (the reader's own
    // cost); writes discarded and the directory parsed on every call.
    for (int pass = 0; pass < 3; ++pass) {
      if (pass == 2 && members > 2000) continue;  // quadratic: minutes
      const std::string dest = data + "/calls";
      RemoveTree(dest);
      package::PackageReader reader(pass == 0 ? base::Env::Default() : discard);
      const auto start = Clock::now();
      for (const std::string& n : names) {
        if (pass == 2) reader.ForgetCache();
        if (const int32_t got = reader.ExtractMember(pkg, dest, "..\\" + n, nullptr, nullptr, nullptr);
            got != 1) {
          std::printf("extracting %s failed (%d)\n", n.c_str(), got);
          return;
        }
      }
      const double t = Seconds(start, Clock::now());
      (pass == 0 ? r.disk : pass == 1 ? r.reader : r.uncached) = t;
      RemoveTree(dest);
    }
    results.push_back(r);
  }
  std::printf("\none ExtractMember call per member (as the copy run), time per call:\n");
  std::printf("  %8s %16s %22s %28s\n", "members", "onto the disk", "reader (writes dropped)",
              "directory parsed each call");
  for (const Result& r : results) {
    std::printf("  %8d %13.1f us %19.1f us", r.members, r.disk / r.members * 1e6, r.reader / r.members * 1e6);
    if (r.uncached > 0) std::printf(" %25.1f us", r.uncached / r.members * 1e6);
    std::printf("\n");
  }
  if (results.size() == 2) {
    std::printf("  total time 20000 / 2000 calls: reader %.1f, onto the disk %.1f "
                "(10 is linear, 100 quadratic)\n",
                results[1].reader / results[0].reader, results[1].disk / results[0].disk);
  }
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  std::printf("  peak memory of this benchmark process: %.1f MB\n", ru.ru_maxrss / 1024.0);
}

}  // namespace

int main() {
  const std::string bin = SelfDir();
  // Beside the bin folder, named without "..": the reader takes a ".."
  // in a destination for a step out of it.
  const std::string data = bin.substr(0, bin.rfind('/')) + "/bench-data";
  ::mkdir(data.c_str(), 0777);
  BenchExtraction(data, bin);
  BenchPayloadPackage(data, bin);
  BenchSingleMemberCalls(data);
  return 0;
}
