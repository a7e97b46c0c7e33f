// Env for POSIX systems (the native build of the core and its tests).
// Windows-1251 paths become UTF-8 with "/" separators. Attributes are
// approximated: folders are kAttrDirectory, files kAttrArchive (plus
// kAttrReadOnly when the owner cannot write).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "base/env.h"
#include "base/text.h"

namespace base {
namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kUnixEpochTicks = 116444736000000000LL;  // 1970-01-01 as FILETIME

// Each Env call converts its Windows-1251 path to UTF-8 here and then turns every backslash into a
// slash, so "tmp\\a.txt" reaches the system as "tmp/a.txt".
std::string Native(const std::string& path) {
  std::string out = AnsiToUtf8(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

// The other way: a UTF-8 POSIX path as a Windows-1251 path with "\".
std::string FromNative(const std::string& native) {
  std::string out = Utf8ToAnsi(native);
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

FileTime FromTimespec(const timespec& ts) {
  // Nanoseconds are truncated to whole ticks: tv_sec 1 with tv_nsec 250 gives the 1970 origin plus
  // 10,000,002 ticks.
  return kUnixEpochTicks + int64_t(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100;
}

uint32_t AttributesOf(const struct stat& st) {
  // Only the owner's write bit decides read-only. Folders carry kAttrDirectory alone, and hidden
  // or system bits never appear.
  if (S_ISDIR(st.st_mode)) return kAttrDirectory;
  uint32_t a = kAttrArchive;
  if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
  return a;
}

// ReadAt of both file kinds: pread until n bytes, the end of the file or
// an error.
bool ReadFully(int fd, uint64_t offset, void* buf, size_t n, size_t* got) {
  *got = 0;
  // Returns short only at the end of the file, with true and the count read so far. An interrupted
  // pread is retried; any other error gives false, with *got holding what was read.
  while (n > 0) {
    ssize_t r = ::pread(fd, static_cast<char*>(buf) + *got, n, static_cast<off_t>(offset + *got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) break;
    *got += static_cast<size_t>(r);
    n -= static_cast<size_t>(r);
  }
  return true;
}

class PosixReadableFile : public ReadableFile {
 public:
  // Owns the descriptor and keeps the size fstat reported at opening, so Size() does not follow
  // later changes to the file.
  PosixReadableFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~PosixReadableFile() override { ::close(fd_); }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    return ReadFully(fd_, offset, buf, n, got);
  }

 private:
  int fd_;
  uint64_t size_;
};

// The times utimensat and futimens take to set only the modification time.
void ModifiedTimes(FileTime time, timespec ts[2]) {
  // A negative remainder is moved into [0, 1 s): one tick before 1970 gives rel -1, then sec -1
  // and frac 9,999,999, so tv_nsec is 999,999,900; UTIME_OMIT leaves the access time untouched.
  int64_t rel = time - kUnixEpochTicks;
  int64_t sec = rel / kTicksPerSecond, frac = rel % kTicksPerSecond;
  if (frac < 0) {
    frac += kTicksPerSecond;
    --sec;
  }
  ts[0].tv_sec = 0;
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_sec = static_cast<time_t>(sec);
  ts[1].tv_nsec = static_cast<long>(frac * 100);
}

class PosixWritableFile : public WritableFile {
 public:
  // fd_ becomes -1 once Close has run. After that, a second Close returns true, SetModifiedTime
  // fails and the destructor closes nothing.
  explicit PosixWritableFile(int fd) : fd_(fd) {}
  ~PosixWritableFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Write(const void* data, size_t n) override {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
      ssize_t w = ::write(fd_, p, n);
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      p += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  }
  bool SetModifiedTime(FileTime time) override {
    timespec ts[2];
    ModifiedTimes(time, ts);
    return fd_ >= 0 && ::futimens(fd_, ts) == 0;
  }
  bool Close() override {
    if (fd_ < 0) return true;
    int r = ::close(fd_);
    fd_ = -1;
    return r == 0;
  }

 private:
  int fd_;
};

// Open-file-description locks belong to one open file, as Windows locks
// belong to one handle, so two handles in one process exclude each other.
class PosixSharedFile : public SharedFile {
 public:
  explicit PosixSharedFile(int fd) : fd_(fd) {}
  ~PosixSharedFile() override { ::close(fd_); }
  bool Size(uint64_t* size) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return false;
    *size = static_cast<uint64_t>(st.st_size);
    return true;
  }
  bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    return ReadFully(fd_, offset, buf, n, got);
  }
  bool WriteAt(uint64_t offset, const void* data, size_t n) override {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
      // pwrite leaves the file position alone, so the offset is advanced here after each partial
      // write.
      ssize_t w = ::pwrite(fd_, p, n, static_cast<off_t>(offset));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      p += w;
      offset += static_cast<uint64_t>(w);
      n -= static_cast<size_t>(w);
    }
    return true;
  }
  bool Truncate(uint64_t size) override {
    // Growing takes the disk space at once, as it does on Windows, so that
    // a full disk is found here rather than in a later write.
    struct stat st;
    if (::fstat(fd_, &st) == 0 && static_cast<uint64_t>(st.st_size) < size) {
      // posix_fallocate returns the error number itself. EINVAL or EOPNOTSUPP mean space cannot be
      // reserved here, and ftruncate then extends the file anyway; shrinking goes straight to
      // ftruncate.
      const int r = ::posix_fallocate(fd_, st.st_size, static_cast<off_t>(size) - st.st_size);
      if (r == 0) return true;
      if (r != EINVAL && r != EOPNOTSUPP) return false;
    }
    return ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
  }
  // fdatasync acts on the file, so writes made through any descriptor of it reach the disk.
  bool Flush() override { return ::fdatasync(fd_) == 0; }
  bool TryLock(uint64_t offset, uint64_t length) override { return Lock(F_WRLCK, offset, length); }
  bool Unlock(uint64_t offset, uint64_t length) override { return Lock(F_UNLCK, offset, length); }

 private:
  bool Lock(short type, uint64_t offset, uint64_t length) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    // F_OFD_SETLK fails at once, rather than waiting, when another open file holds a conflicting
    // range. A write lock needs a descriptor opened for writing.
    return ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
  }

  int fd_;
};

class PosixEnv : public Env {
 public:
  bool FileExists(const std::string& path) override {
    struct stat st;
    // stat follows symbolic links, and anything that is not a folder, such as a device or socket,
    // counts as a file.
    return ::stat(Native(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }
  bool DirectoryExists(const std::string& path) override {
    struct stat st;
    return !path.empty() && ::stat(Native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  bool GetAttributes(const std::string& path, uint32_t* attributes) override {
    struct stat st;
    if (::stat(Native(path).c_str(), &st) != 0) return false;
    *attributes = AttributesOf(st);
    return true;
  }
  bool SetAttributes(const std::string& path, uint32_t attributes) override {
    struct stat st;
    std::string p = Native(path);
    if (::stat(p.c_str(), &st) != 0) return false;
    // Only permission bits are kept. Setting read-only clears all three write bits, while clearing
    // it restores just the owner's: 0664 becomes 0444, then 0644.
    mode_t mode = st.st_mode & 07777;
    mode = (attributes & kAttrReadOnly) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    return ::chmod(p.c_str(), mode) == 0;
  }
  bool GetFileSize(const std::string& path, uint64_t* size) override {
    struct stat st;
    if (::stat(Native(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    *size = static_cast<uint64_t>(st.st_size);
    return true;
  }
  bool GetModifiedTime(const std::string& path, FileTime* time) override {
    struct stat st;
    if (::stat(Native(path).c_str(), &st) != 0) return false;
    *time = FromTimespec(st.st_mtim);
    return true;
  }
  bool SetModifiedTime(const std::string& path, FileTime time) override {
    timespec ts[2];
    ModifiedTimes(time, ts);
    return ::utimensat(AT_FDCWD, Native(path).c_str(), ts, 0) == 0;
  }
  bool CreateDir(const std::string& path) override {
    // mkdir fails when the name exists, so an existing folder gives false; the process umask
    // narrows the 0777 mode.
    return ::mkdir(Native(path).c_str(), 0777) == 0;
  }
  bool RemoveDir(const std::string& path) override { return ::rmdir(Native(path).c_str()) == 0; }
  bool RemoveFile(const std::string& path) override {
    std::string p = Native(path);
    struct stat st;
    // lstat makes a symbolic link go itself, never its target, and folders are refused, so only
    // RemoveDir removes one.
    if (::lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(p.c_str()) == 0;
  }
  bool RenameFile(const std::string& from, const std::string& to) override {
    std::string t = Native(to);
    struct stat st;
    // rename alone would replace `to`, so anything already at `to`, even a dangling link, makes
    // this refuse.
    if (::lstat(t.c_str(), &st) == 0) return false;
    return ::rename(Native(from).c_str(), t.c_str()) == 0;
  }
  bool MoveOver(const std::string& from, const std::string& to) override {
    return ::rename(Native(from).c_str(), Native(to).c_str()) == 0;
  }
  bool CopyFileTo(const std::string& from, const std::string& to) override {
    std::string data;
    // The whole file passes through memory, so the 2 GiB limit of ReadFileToString applies;
    // attributes and times are not carried over.
    return ReadFileToString(*this, from, &data) && WriteStringToFile(*this, to, data);
  }
  bool ListDir(const std::string& path, std::vector<DirEntry>* entries) override {
    entries->clear();
    std::string dir = Native(path);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    if (dir.empty() || dir.back() != '/') dir += '/';
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      struct stat st;
      // An entry that vanished between readdir and lstat is left out, and links are described as
      // themselves.
      if (::lstat((dir + name).c_str(), &st) != 0) continue;
      DirEntry entry;
      entry.name = Utf8ToAnsi(name);
      entry.attributes = AttributesOf(st);
      entry.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
      entry.modified = FromTimespec(st.st_mtim);
      entries->push_back(std::move(entry));
    }
    ::closedir(d);
    return true;
  }
  std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override {
    int fd = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    // open with O_RDONLY succeeds on a folder, so folders are rejected after fstat.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixReadableFile>(fd, static_cast<uint64_t>(st.st_size));
  }
  std::unique_ptr<WritableFile> OpenWrite(const std::string& path) override {
    int fd = ::open(Native(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixWritableFile>(fd);
  }
  std::unique_ptr<WritableFile> CreateNew(const std::string& path) override {
    // O_EXCL makes the name check and the creation one step, and any existing entry at the name
    // makes it fail.
    int fd = ::open(Native(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixWritableFile>(fd);
  }
  std::unique_ptr<SharedFile> OpenShared(const std::string& path, bool writable) override {
    // Locks need a writable descriptor here; a reader that cannot open the
    // file for writing still gets a read-only one.
    int fd = ::open(Native(path).c_str(), (writable ? O_RDWR | O_CREAT : O_RDWR) | O_CLOEXEC, 0666);
    if (fd < 0 && !writable) fd = ::open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixSharedFile>(fd);
  }
  std::string TempPath() override {
    const char* t = std::getenv("TMPDIR");
    // Uses TMPDIR when it is set and non-empty, else /tmp, and adds a trailing backslash: "/tmp"
    // gives "\\tmp\\".
    std::string dir = t && *t ? t : "/tmp";
    std::string out = FromNative(dir);
    if (out.back() != '\\') out += '\\';
    return out;
  }
  std::string LocalDataPath() override {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string dir = data && *data ? data : "";
    if (dir.empty()) {
      const char* home = std::getenv("HOME");
      if (!home || !*home) return std::string();
      dir = std::string(home) + "/.local/share";
    }
    std::string out = FromNative(dir);
    if (out.back() != '\\') out += '\\';
    return out;
  }
  std::string FullPath(const std::string& path) override {
    std::string p = Native(path);
    // Absolute paths, judged on their native form, come back unchanged. Others get the current
    // folder prefixed, with "." and ".." left as they are: cwd /tmp and "a\\b" give "\\tmp\\a\\b".
    if (!p.empty() && p[0] == '/') return path;
    char buf[4096];
    if (!::getcwd(buf, sizeof buf)) return path;
    return FromNative(buf) + "\\" + path;
  }
  bool FreeSpace(const std::string& path, uint64_t* bytes) override {
    struct statvfs s;
    if (::statvfs(Native(path).c_str(), &s) != 0) return false;
    *bytes = uint64_t(s.f_bavail) * s.f_frsize;
    return true;
  }
  // One kind of drive here: a root that exists is a fixed disk.
  DriveKind DriveType(const std::string& root) override {
    return DirectoryExists(root) ? DriveKind::kFixed : DriveKind::kNoRootDir;
  }
  FileTime NowUtc() override {
    timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return FromTimespec(ts);
  }
  double NowLocal() override { return FileTimeToDateTime(UtcToLocal(NowUtc())); }
  FileTime LocalToUtc(FileTime local) override {
    // The local reading is broken down as if it were UTC, and mktime reads those fields back as
    // local time; the difference is the offset. In UTC+3, 12:00 local gives 09:00 UTC, a -3 h
    // shift. tm_isdst -1 lets mktime decide whether daylight saving applies.
    time_t secs = static_cast<time_t>((local - kUnixEpochTicks) / kTicksPerSecond);
    struct tm tmv;
    ::gmtime_r(&secs, &tmv);
    tmv.tm_isdst = -1;
    time_t utc = ::mktime(&tmv);
    return local + (int64_t(utc) - int64_t(secs)) * kTicksPerSecond;
  }
  FileTime UtcToLocal(FileTime utc) override {
    time_t secs = static_cast<time_t>((utc - kUnixEpochTicks) / kTicksPerSecond);
    struct tm tmv;
    ::localtime_r(&secs, &tmv);
    // tm_gmtoff is the offset east of UTC at that instant, with daylight saving included; in UTC+3
    // it adds three hours of ticks.
    return utc + int64_t(tmv.tm_gmtoff) * kTicksPerSecond;
  }
  void SleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace

Env& Env::Default() {
  static PosixEnv* env = new PosixEnv;  // never destroyed: used until exit
  return *env;
}

}  // namespace base
