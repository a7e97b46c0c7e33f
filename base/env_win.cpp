// Env for Windows: wide Win32 file APIs, paths converted from Windows-1251
// explicitly so the system's ANSI code page plays no part.
#include <memory>

#include "base/env.h"
#include "base/handle_win.h"
#include "base/wide_win.h"
#include "base/winapi_win.h"

namespace base {
namespace {

FileTime FromFt(const FILETIME& ft) {
  return static_cast<FileTime>((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}
FILETIME ToFt(FileTime t) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(uint64_t(t) & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(uint64_t(t) >> 32);
  return ft;
}

DWORD Low(uint64_t v) { return static_cast<DWORD>(v & 0xFFFFFFFFu); }
DWORD High(uint64_t v) { return static_cast<DWORD>(v >> 32); }

// Positional I/O on a synchronous handle: the offset travels in OVERLAPPED.
OVERLAPPED At(uint64_t offset) {
  OVERLAPPED ov{};
  ov.Offset = Low(offset);
  ov.OffsetHigh = High(offset);
  return ov;
}

// One ReadFile / WriteFile call moves at most 1 GB.
DWORD Chunk(size_t n) { return n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n); }

// ReadAt of both file kinds: reads until n bytes, the end of the file or an
// error.
bool ReadFully(HANDLE h, uint64_t offset, void* buf, size_t n, size_t* got) {
  *got = 0;
  while (n > 0) {
    OVERLAPPED ov = At(offset + *got);
    DWORD read = 0;
    if (!::ReadFile(h, static_cast<char*>(buf) + *got, Chunk(n), &read, &ov)) {
      return ::GetLastError() == ERROR_HANDLE_EOF;
    }
    if (read == 0) break;
    *got += read;
    n -= read;
  }
  return true;
}

class WinReadableFile : public ReadableFile {
 public:
  WinReadableFile(UniqueFile h, uint64_t size) : h_(std::move(h)), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    return ReadFully(h_.get(), offset, buf, n, got);
  }

 private:
  UniqueFile h_;
  uint64_t size_;
};

class WinWritableFile : public WritableFile {
 public:
  explicit WinWritableFile(UniqueFile h) : h_(std::move(h)) {}
  bool Write(const void* data, size_t n) override {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
      DWORD chunk = Chunk(n);
      DWORD written = 0;
      if (!::WriteFile(h_.get(), p, chunk, &written, nullptr) || written == 0) return false;
      p += written;
      n -= written;
    }
    return true;
  }
  bool SetModifiedTime(FileTime time) override {
    FILETIME ft = ToFt(time);
    return h_ && ::SetFileTime(h_.get(), nullptr, nullptr, &ft) != 0;
  }
  bool Close() override {
    if (!h_) return true;
    return ::CloseHandle(h_.release()) != 0;
  }

 private:
  UniqueFile h_;
};

class WinSharedFile : public SharedFile {
 public:
  explicit WinSharedFile(UniqueFile h) : h_(std::move(h)) {}
  bool Size(uint64_t* size) override {
    LARGE_INTEGER s;
    if (!::GetFileSizeEx(h_.get(), &s)) return false;
    *size = static_cast<uint64_t>(s.QuadPart);
    return true;
  }
  bool ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) override {
    return ReadFully(h_.get(), offset, buf, n, got);
  }
  bool WriteAt(uint64_t offset, const void* data, size_t n) override {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
      OVERLAPPED ov = At(offset);
      DWORD chunk = Chunk(n);
      DWORD written = 0;
      if (!::WriteFile(h_.get(), p, chunk, &written, &ov) || written == 0) return false;
      p += written;
      offset += written;
      n -= written;
    }
    return true;
  }
  bool Truncate(uint64_t size) override {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    return ::SetFilePointerEx(h_.get(), at, nullptr, FILE_BEGIN) && ::SetEndOfFile(h_.get());
  }
  bool Flush() override { return ::FlushFileBuffers(h_.get()) != 0; }
  bool TryLock(uint64_t offset, uint64_t length) override {
    return ::LockFile(h_.get(), Low(offset), High(offset), Low(length), High(length)) != 0;
  }
  bool Unlock(uint64_t offset, uint64_t length) override {
    return ::UnlockFile(h_.get(), Low(offset), High(offset), Low(length), High(length)) != 0;
  }

 private:
  UniqueFile h_;
};

class WinEnv : public Env {
 public:
  bool FileExists(const std::string& path) override {
    DWORD a = ::GetFileAttributesW(Wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
  }
  bool DirectoryExists(const std::string& path) override {
    DWORD a = ::GetFileAttributesW(Wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
  }
  bool GetAttributes(const std::string& path, uint32_t* attributes) override {
    DWORD a = ::GetFileAttributesW(Wide(path).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return false;
    *attributes = a;
    return true;
  }
  bool SetAttributes(const std::string& path, uint32_t attributes) override {
    return ::SetFileAttributesW(Wide(path).c_str(), attributes) != 0;
  }
  bool GetFileSize(const std::string& path, uint64_t* size) override {
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!::GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &d) ||
        (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return false;
    }
    *size = (uint64_t(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
    return true;
  }
  bool GetModifiedTime(const std::string& path, FileTime* time) override {
    WIN32_FILE_ATTRIBUTE_DATA d;
    if (!::GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &d)) return false;
    *time = FromFt(d.ftLastWriteTime);
    return true;
  }
  bool SetModifiedTime(const std::string& path, FileTime time) override {
    UniqueFile h(::CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h) return false;
    FILETIME ft = ToFt(time);
    return ::SetFileTime(h.get(), nullptr, nullptr, &ft) != 0;
  }
  bool CreateDir(const std::string& path) override {
    return ::CreateDirectoryW(Wide(path).c_str(), nullptr) != 0;
  }
  bool RemoveDir(const std::string& path) override {
    return ::RemoveDirectoryW(Wide(path).c_str()) != 0;
  }
  bool RemoveFile(const std::string& path) override {
    return ::DeleteFileW(Wide(path).c_str()) != 0;
  }
  bool RenameFile(const std::string& from, const std::string& to) override {
    return ::MoveFileW(Wide(from).c_str(), Wide(to).c_str()) != 0;
  }
  bool MoveOver(const std::string& from, const std::string& to) override {
    return ::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  bool CopyFileTo(const std::string& from, const std::string& to) override {
    return ::CopyFileW(Wide(from).c_str(), Wide(to).c_str(), FALSE) != 0;
  }
  bool ListDir(const std::string& path, std::vector<DirEntry>* entries) override {
    entries->clear();
    std::wstring pattern = Wide(path);
    if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW fd;
    UniqueFind h(::FindFirstFileW(pattern.c_str(), &fd));
    if (!h) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
      std::wstring_view name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      DirEntry e;
      e.name = Narrow(name);
      e.attributes = fd.dwFileAttributes;
      e.size = (uint64_t(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
      e.modified = FromFt(fd.ftLastWriteTime);
      entries->push_back(std::move(e));
    } while (::FindNextFileW(h.get(), &fd));
    return true;
  }
  std::unique_ptr<ReadableFile> OpenRead(const std::string& path) override {
    return Open(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
  }
  std::unique_ptr<ReadableFile> OpenReadDenyWrite(const std::string& path) override {
    return Open(path, FILE_SHARE_READ);
  }
  static std::unique_ptr<ReadableFile> Open(const std::string& path, DWORD share) {
    UniqueFile h(::CreateFileW(Wide(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return nullptr;
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(h.get(), &size)) return nullptr;
    return std::make_unique<WinReadableFile>(std::move(h), static_cast<uint64_t>(size.QuadPart));
  }
  std::unique_ptr<WritableFile> OpenWrite(const std::string& path) override {
    UniqueFile h(::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return nullptr;
    return std::make_unique<WinWritableFile>(std::move(h));
  }
  std::unique_ptr<WritableFile> CreateNew(const std::string& path) override {
    UniqueFile h(::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return nullptr;
    return std::make_unique<WinWritableFile>(std::move(h));
  }
  std::unique_ptr<SharedFile> OpenShared(const std::string& path, bool writable) override {
    DWORD access = writable ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    UniqueFile h(::CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, writable ? OPEN_ALWAYS : OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return nullptr;
    return std::make_unique<WinSharedFile>(std::move(h));
  }
  std::string TempPath() override {
    wchar_t buf[MAX_PATH + 2];
    DWORD n = ::GetTempPathW(MAX_PATH + 1, buf);
    if (n == 0 || n > MAX_PATH + 1) return std::string();
    std::string out = Narrow(std::wstring_view(buf, n));
    if (!out.empty() && out.back() != '\\') out += '\\';
    return out;
  }
  std::string LocalDataPath() override {
    // The system's variable; before Vista only the roaming folder has one.
    for (const wchar_t* name : {L"LOCALAPPDATA", L"APPDATA"}) {
      wchar_t buf[MAX_PATH + 2];
      const DWORD n = ::GetEnvironmentVariableW(name, buf, MAX_PATH + 1);
      if (n == 0 || n > MAX_PATH) continue;
      std::string out = Narrow(std::wstring_view(buf, n));
      if (out.back() != '\\') out += '\\';
      return out;
    }
    return std::string();
  }
  std::string FullPath(const std::string& path) override {
    std::wstring w = Wide(path);
    DWORD n = ::GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::wstring out(n, L'\0');
    n = ::GetFullPathNameW(w.c_str(), n, out.data(), nullptr);
    out.resize(n);
    return Narrow(out);
  }
  bool FreeSpace(const std::string& path, uint64_t* bytes) override {
    ULARGE_INTEGER avail;
    if (!::GetDiskFreeSpaceExW(Wide(path).c_str(), &avail, nullptr, nullptr)) return false;
    *bytes = avail.QuadPart;
    return true;
  }
  DriveKind DriveType(const std::string& root) override {
    switch (::GetDriveTypeW(Wide(root).c_str())) {
      case DRIVE_NO_ROOT_DIR: return DriveKind::kNoRootDir;
      case DRIVE_REMOVABLE: return DriveKind::kRemovable;
      case DRIVE_FIXED: return DriveKind::kFixed;
      case DRIVE_REMOTE: return DriveKind::kRemote;
      case DRIVE_CDROM: return DriveKind::kCdRom;
      case DRIVE_RAMDISK: return DriveKind::kRamDisk;
      default: return DriveKind::kUnknown;
    }
  }
  FileTime NowUtc() override {
    FILETIME ft;
    ::GetSystemTimeAsFileTime(&ft);
    return FromFt(ft);
  }
  double NowLocal() override { return FileTimeToDateTime(UtcToLocal(NowUtc())); }
  FileTime LocalToUtc(FileTime local) override {
    FILETIME in = ToFt(local), out;
    if (!::LocalFileTimeToFileTime(&in, &out)) return local;
    return FromFt(out);
  }
  FileTime UtcToLocal(FileTime utc) override {
    FILETIME in = ToFt(utc), out;
    if (!::FileTimeToLocalFileTime(&in, &out)) return utc;
    return FromFt(out);
  }
  void SleepMs(int ms) override { ::Sleep(static_cast<DWORD>(ms)); }
};

}  // namespace

Env& Env::Default() {
  static WinEnv* env = new WinEnv;  // never destroyed: used until exit
  return *env;
}

}  // namespace base
