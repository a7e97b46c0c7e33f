// Benchmark: a registry of about 50,000 keys in the installer's 5 MB heap.
// Times loading it from disk, opening every key by its path and flushing
// it, each against plain file calls on the same number of bytes in the same
// run (median of several rounds). Native build: the heap lives in process
// memory and names are compared by the table stand-in.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/strings.h"
#include "registry/disk_file.h"
#include "registry/share_registry.h"

namespace {

using Clock = std::chrono::steady_clock;

double MedianMs(int rounds, const std::function<void()>& fn) {
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = Clock::now();
    fn();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

std::string Native(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

void PlainRead(const std::string& path, std::vector<char>& buf) {
  FILE* f = std::fopen(Native(path).c_str(), "rb");
  if (!f) return;
  size_t n = std::fread(buf.data(), 1, buf.size(), f);
  (void)n;
  std::fclose(f);
}

void PlainWrite(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(Native(path).c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

int main() {
  base::Env& env = base::Env::Default();
  std::string dir = env.TempPath() + "registry-bench-" + base::IntToStr(env.NowUtc() % 1000000007);
  env.CreateDir(dir);
  std::string file = dir + "\\bench.prx";
  const int kGroups = 50, kSections = 40, kLeaves = 24, kRounds = 5;

  // Key paths: 50 groups of 40 sections of 24 valued leaves.
  std::vector<std::string> paths;
  std::string text;
  for (int g = 0; g < kGroups; ++g) {
    std::string group = "Тевра-Софт\\Группа " + base::IntToStr(g);
    paths.push_back(group);
    for (int s = 0; s < kSections; ++s) {
      std::string section = group + "\\Раздел " + base::IntToStr(s);
      paths.push_back(section);
      text += "[" + section + "]\r\n";
      for (int l = 0; l < kLeaves; ++l) {
        std::string leaf = "Параметр " + base::IntToStr(l);
        paths.push_back(section + "\\" + leaf);
        text += "\"" + leaf + "\"=S:\"Значение " + base::IntToStr(g * 10000 + s * 100 + l) + "\"\r\n";
      }
    }
  }
  std::string fileBytes;
  {
    registry::TShareRegistry reg(file, registry::TShareRegistry::kDefaultSize, env);
    reg.ImportTextData(text);
    if (!reg.FlushNow()) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      return 1;
    }
    fileBytes = registry::SaveTree(reg.Tree());
    std::printf("registry: %zu keys, file %zu bytes, heap %d bytes (%d free, fragments %d/%d)\n",
                paths.size() + 1, fileBytes.size(), reg.Heap().TotalSize(),
                reg.Heap().FreeBytes(), reg.Heap().FragmentsUsed(),
                reg.Heap().FragmentCapacity());
  }

  std::vector<char> buf(fileBytes.size());
  double plainRead = MedianMs(kRounds, [&] { PlainRead(file, buf); });
  double load = MedianMs(kRounds, [&] {
    registry::TShareRegistry reg(file, registry::TShareRegistry::kDefaultSize, env);
  });

  registry::TShareRegistry reg(file, registry::TShareRegistry::kDefaultSize, env);
  double openAll = MedianMs(kRounds, [&] {
    for (const std::string& p : paths) reg.OpenKey(p);
  });
  double flush = MedianMs(kRounds, [&] { reg.FlushNow(); });
  std::string plainFile = dir + "\\plain.bin";
  double plainWrite = MedianMs(kRounds, [&] { PlainWrite(plainFile, fileBytes); });

  std::printf("plain read of %zu bytes: %.2f ms; plain write: %.2f ms\n", fileBytes.size(),
              plainRead, plainWrite);
  std::printf("load:          %8.2f ms  ratio to plain read  %7.1f\n", load, load / plainRead);
  std::printf("open %zu keys: %8.2f ms  ratio to plain read  %7.1f\n", paths.size(), openAll,
              openAll / plainRead);
  std::printf("flush:         %8.2f ms  ratio to plain write %7.1f\n", flush, flush / plainWrite);

  base::DeleteFolderTree(env, dir + "\\");
  return 0;
}
