/*
 * Implements the helpers declared beside Env: whole-file I/O, the in-place settings save with
 * rollback, folder-tree deletion and creation, scratch-file naming and calendar conversions. Every
 * file operation goes through the Env passed in, so the same code runs over the Win32, POSIX or a
 * test Env. RewriteFile(Env&) opens a shared file and hands it to RewriteFile(SharedFile&).
 * CreateScratchBeside takes its names from RandomHex8, and the date conversions rest on
 * DaysFromCivil and CivilFromDays, whose day 0 is 1970-01-01.
 */
#include "base/env.h"

#include "base/strings.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>

namespace base {

bool MemoryFile::ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) {
  *got = 0;
  // An offset at or past the end reads nothing and still succeeds; otherwise the count is clipped
  // to what remains, so 10 bytes read at offset 8 with n 5 give *got 2.
  if (offset >= data_.size()) return true;
  *got = static_cast<size_t>(std::min<uint64_t>(n, data_.size() - offset));
  std::memcpy(buf, data_.data() + offset, *got);
  return true;
}

bool ReadFileToString(Env& env, const std::string& path, std::string* data) {
  auto file = env.OpenRead(path);
  if (!file) return false;
  uint64_t size = file->Size();
  // Contents over 2 GiB (1 << 31 bytes) are refused rather than read into one string.
  if (size > (uint64_t(1) << 31)) return false;
  data->assign(static_cast<size_t>(size), '\0');
  size_t done = 0;
  while (done < data->size()) {
    size_t got = 0;
    if (!file->ReadAt(done, data->data() + done, data->size() - done, &got)) return false;
    // A file that shrank after Size() was taken ends the loop early, and the string is then cut to
    // the bytes actually read.
    if (got == 0) break;
    done += got;
  }
  data->resize(done);
  return true;
}

bool WriteStringToFile(Env& env, const std::string& path, std::string_view data) {
  auto file = env.OpenWrite(path);
  if (!file) return false;
  bool ok = file->Write(data.data(), data.size());
  // Close runs even after a failed Write, and either failure makes the result false.
  return file->Close() && ok;
}

bool RewriteFile(SharedFile& file, std::string_view data) {
  uint64_t size = 0;
  // The old content is read whole before anything changes, because the rollback below writes it
  // back; a short read fails, since a partial copy could not restore the file.
  if (!file.Size(&size) || size > (uint64_t(1) << 31)) return false;
  std::string old(static_cast<size_t>(size), '\0');
  size_t got = 0;
  if (!file.ReadAt(0, old.data(), old.size(), &got) || got != old.size()) return false;
  // Growing extends first and then writes, so a full disk fails in Truncate before any old byte
  // changes. Shrinking writes first and then cuts: old 100 bytes and new 40 give WriteAt(0, 40
  // bytes), then Truncate(40).
  const bool written = (data.size() <= old.size() || file.Truncate(data.size())) &&
                       file.WriteAt(0, data.data(), data.size()) &&
                       (data.size() >= old.size() || file.Truncate(data.size()));
  if (written) return true;
  // Rollback results are ignored; the old bytes go back into space the file already had, and the
  // length is reset after them.
  file.WriteAt(0, old.data(), old.size());
  file.Truncate(old.size());
  return false;
}

bool RewriteFile(Env& env, const std::string& path, std::string_view data) {
  // This is sampled before OpenShared, which creates a missing file, so a failed save knows
  // whether the file is its own to remove.
  const bool existed = env.FileExists(path);
  std::unique_ptr<SharedFile> file = env.OpenShared(path, true);
  if (!file) return false;
  if (RewriteFile(*file, data)) return true;
  file.reset();
  if (!existed) env.RemoveFile(path);
  return false;
}

void DeleteFolderTree(Env& env, const std::string& path) {
  if (path.size() < 3) return;
  std::string folder = IncludeTrailingBackslash(path);
  std::vector<DirEntry> entries;
  if (env.ListDir(folder, &entries)) {
    for (const DirEntry& e : entries) {
      if (e.attributes == kAttrDirectory) {
        DeleteFolderTree(env, folder + e.name);
      } else if (!env.RemoveFile(folder + e.name) && (e.attributes & kAttrReadOnly)) {
        // Everything in the tree goes, read-only files too.
        env.SetAttributes(folder + e.name, kAttrNormal);
        env.RemoveFile(folder + e.name);
      }
    }
  }
  env.RemoveDir(ExcludeTrailingBackslash(folder));
}

namespace {
// One trailing separator off ("\\" or "/", as the path helpers take both).
std::string WithoutTrailingSeparator(std::string path) {
  if (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}
}  // namespace

// A counter through a bijective mix, from a seed that differs between
// processes; the low 32 bits as eight hex digits.
std::string RandomHex8() {
  static const uint64_t seed = [] {
    std::random_device device;
    return (uint64_t(device()) << 32) ^ device() ^
           static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }();
  static std::atomic<uint64_t> counter{0};
  // The counter is incremented before use, so calls mix 1, 2, 3 and so on. Distinct counters give
  // distinct 64-bit values, but only 32 bits are kept, so names can still repeat.
  uint64_t x = seed + 0x9E3779B97F4A7C15ull * ++counter;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  static const char kHex[] = "0123456789abcdef";
  std::string out(8, '0');
  // Nibble i goes to character i, lowest nibble first, so the digits read in reverse of the usual
  // hex order.
  for (int i = 0; i < 8; ++i) out[size_t(i)] = kHex[(x >> (4 * i)) & 0xF];
  return out;
}
namespace {
constexpr int kNameTries = 64;
}  // namespace

std::unique_ptr<WritableFile> CreateScratchBeside(Env& env, const std::string& path,
                                                  std::string* name) {
  for (int i = 0; i < kNameTries; ++i) {
    std::string candidate = path + ".~st" + RandomHex8();
    if (auto file = env.CreateNew(candidate)) {
      *name = std::move(candidate);
      return file;
    }
    // Taken, or the folder refuses new files: a few more tries tell.
    if (!env.DirectoryExists(ExtractFilePath(path)) && !ExtractFilePath(path).empty()) break;
  }
  name->clear();
  return nullptr;
}

bool ForceDirectories(Env& env, const std::string& path) {
  std::string dir = WithoutTrailingSeparator(path);
  if (dir.empty()) return false;
  if (env.DirectoryExists(dir)) return true;
  std::string parent = WithoutTrailingSeparator(ExtractFilePath(dir));
  // Stop at a drive ("C:"), a root ("\"), a share root or the path itself.
  if (!parent.empty() && parent != dir && parent.back() != ':' &&
      parent != "\\" && !env.DirectoryExists(parent)) {
    if (!ForceDirectories(env, parent)) return false;
  }
  // A failed CreateDir still counts as success when the folder exists now, for example when
  // another process made it between the check above and this call.
  return env.CreateDir(dir) || env.DirectoryExists(dir);
}

namespace {
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;
// Days from 1601-01-01 to 1899-12-30.
constexpr int64_t kDaysTo1899 = 109205;

// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDaysTo1970 = 134774;
}  // namespace

// Shifts the year to start in March, so a leap day falls at its end. Worked example: 1970-01-01
// gives y 1969, era 4, yoe 369, doy 306 and doe 135080, and 4*146097 + 135080 - 719468 = 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// This is the inverse of DaysFromCivil: day 0 gives 1970-01-01. The month index mp counts from
// March, so mp 10 and 11 are January and February of the next year.
void CivilFromDays(int64_t z, int* y, unsigned* m, unsigned* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int>(yy + (*m <= 2));
}

FileTime DosDateTimeToFileTime(uint32_t dos) {
  // The date word holds year-1980 in bits 15..9, month in 8..5 and day in 4..0; the time word
  // holds hour, minute and seconds/2. Month and day are clamped into range; the time fields are
  // not.
  unsigned date = dos >> 16, time = dos & 0xFFFF;
  int year = 1980 + int(date >> 9);
  unsigned month = (date >> 5) & 15, day = date & 31;
  if (month < 1) month = 1;
  if (month > 12) month = 12;
  if (day < 1) day = 1;
  unsigned hour = time >> 11, minute = (time >> 5) & 63, second = (time & 31) * 2;
  // Adding kDaysTo1970 moves the day count to the FILETIME origin; the date word 0x0021
  // (1980-01-01) gives 3652 + 134774 days.
  int64_t days = DaysFromCivil(year, month, day) + kDaysTo1970;
  int64_t secs = days * 86400 + hour * 3600 + minute * 60 + second;
  return secs * kTicksPerSecond;
}

uint32_t FileTimeToDosDateTime(FileTime t) {
  int64_t secs = t / kTicksPerSecond;
  int64_t days = secs / 86400 - kDaysTo1970;
  int64_t rest = secs % 86400;
  int y;
  unsigned m, d;
  CivilFromDays(days, &y, &m, &d);
  // Years before 1980 have no DOS form and become the earliest one. Later years are held at 2107,
  // the largest the 7-bit field holds, keeping their month and day.
  if (y < 1980) return (0u << 25) | (1u << 21) | (1u << 16);  // 1980-01-01 00:00
  if (y > 2107) y = 2107;
  uint32_t date = (uint32_t(y - 1980) << 9) | (m << 5) | d;
  uint32_t time = uint32_t(rest / 3600) << 11 | uint32_t((rest / 60) % 60) << 5 |
                  uint32_t((rest % 60) / 2);
  return date << 16 | time;
}

double FileTimeToDateTime(FileTime t) {
  return double(t - kDaysTo1899 * kTicksPerDay) / double(kTicksPerDay);
}

// The value is rounded to whole milliseconds before scaling: 1.5 becomes 129,600,000 ms, which is
// 1,296,000,000,000 ticks, plus the 1899 offset.
FileTime DateTimeToFileTime(double dt) {
  // A TDateTime holds milliseconds faithfully, not 100-ns ticks.
  return static_cast<FileTime>(std::llround(dt * 86400000.0)) * 10000 + kDaysTo1899 * kTicksPerDay;
}

}  // namespace base
