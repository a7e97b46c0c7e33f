// Fuzz target of the package reader: the input is a package file. Every
// operation runs on it (recognise, total, list, check the structure,
// extract with and without "..\", with a window side that answers and a
// before-extract callback) over an in-memory Env, so nothing touches the
// disk. Output is discarded but counted, and capped so that a lying size
// cannot make one input run long.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "base/env.h"
#include "engine/package/package_reader.h"

namespace {

constexpr char kPackage[] = "X:\\dist\\_setup.dat";
constexpr uint64_t kOutputCap = 32u << 20;

class NullFile : public base::WritableFile {
 public:
  explicit NullFile(uint64_t* total) : total_(total) {}
  bool Write(const void*, size_t n) override {
    if (*total_ + n > kOutputCap) return false;
    *total_ += n;
    return true;
  }
  bool Close() override { return true; }

 private:
  uint64_t* total_;
};

// Just enough of a file system for extraction: the package, and the names
// of the folders and files made.
class FuzzEnv : public base::Env {
 public:
  FuzzEnv(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool FileExists(const std::string& p) override { return p == kPackage || files_.count(p) > 0; }
  bool DirectoryExists(const std::string& p) override { return p == "X:" || dirs_.count(p) > 0; }
  bool GetAttributes(const std::string&, uint32_t*) override { return false; }
  bool SetAttributes(const std::string&, uint32_t) override { return false; }
  bool GetFileSize(const std::string&, uint64_t*) override { return false; }
  bool GetModifiedTime(const std::string&, base::FileTime* t) override {
    *t = 0;
    return true;
  }
  bool SetModifiedTime(const std::string&, base::FileTime) override { return false; }
  bool CreateDir(const std::string& p) override {
    if (files_.count(p) > 0 || dirs_.size() > 10000) return false;
    return dirs_.insert(p).second;
  }
  bool RemoveDir(const std::string& p) override { return dirs_.erase(p) > 0; }
  bool RemoveFile(const std::string& p) override { return files_.erase(p) > 0; }
  bool RenameFile(const std::string&, const std::string&) override { return false; }
  bool MoveOver(const std::string&, const std::string&) override { return false; }
  bool CopyFileTo(const std::string&, const std::string&) override { return false; }
  bool ListDir(const std::string&, std::vector<base::DirEntry>*) override { return false; }
  std::unique_ptr<base::ReadableFile> OpenRead(const std::string& p) override {
    if (p != kPackage) return nullptr;
    return std::make_unique<base::MemoryFile>(std::string_view(reinterpret_cast<const char*>(data_), size_));
  }
  std::unique_ptr<base::WritableFile> OpenWrite(const std::string& p) override {
    if (dirs_.count(p) > 0 || files_.size() > 10000) return nullptr;
    files_.insert(p);
    return std::make_unique<NullFile>(&written_);
  }
  std::string TempPath() override { return "X:\\temp\\"; }
  std::string FullPath(const std::string& p) override { return p; }
  bool FreeSpace(const std::string&, uint64_t*) override { return false; }
  base::DriveKind DriveType(const std::string&) override { return base::DriveKind::kFixed; }
  base::FileTime NowUtc() override { return 0; }
  double NowLocal() override { return 0; }
  base::FileTime LocalToUtc(base::FileTime t) override { return t; }
  base::FileTime UtcToLocal(base::FileTime t) override { return t; }
  void SleepMs(int) override {}

 private:
  const uint8_t* data_;
  size_t size_;
  std::set<std::string> dirs_, files_;
  uint64_t written_ = 0;
};

class QuietHost : public package::ExtractHost {
 public:
  void DispatchMessages() override {}
  bool SendProgress(int percent) override { return percent >= 0 && percent <= 100; }
  bool AbortRequested() override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzEnv env(data, size);
  package::PackageReader reader(env);
  reader.IsPackage(kPackage);
  int64_t packed = 0;
  reader.PackageTotals(kPackage, &packed);
  reader.EnumerateMembers(kPackage, "*.*", [](int32_t, const package::ZipEntryInfo& e) {
    // The name must be a terminated string within its array.
    volatile size_t n = std::char_traits<char>::length(e.Name);
    (void)n;
  });
  reader.CheckStructure(kPackage);
  QuietHost host;
  bool answer = false;
  auto before = [&](package::ZipEntryInfo&) { return answer = !answer; };
  auto notify = [](int32_t, package::ZipEntryInfo&) {};
  reader.ExtractMember(kPackage, "X:\\out", "*.*", notify, before, &host);
  reader.ExtractMember(kPackage, "X:\\out\\", "..\\*.*", notify, nullptr, nullptr);
  return 0;
}
