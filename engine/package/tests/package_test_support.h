// Helpers of the package reader's tests: packages built in memory, byte-
// level corruption, an Env that counts and fails chosen calls, a scripted
// window side and a recorder of notifications.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/env.h"
#include "engine/package/package_reader.h"
#include "engine/package/zip_writer.h"

namespace package::testing_package {

// 2020-01-02 03:04:06 as a DOS date and time, the time of members that name
// none.
inline constexpr uint32_t kMemberTime =
    (uint32_t((2020 - 1980) << 9 | 1 << 5 | 2) << 16) | (3 << 11 | 4 << 5 | 6 / 2);

// One member of a package to build: a name in Windows-1251 with "\" (stored
// in code page 866, as mkdist does), its content, its DOS time and its
// attribute byte; a name ending in "\" is a folder (attribute 0x10).
struct Item {
  std::string name;
  std::string data;
  uint32_t time = kMemberTime;
  uint32_t attributes = 0x20;
};

// The bytes of a package holding these members (deflate level 6).
std::string BuildPackage(const std::vector<Item>& items, int level = 6);

// Raw Deflate (no zlib header) of bytes, made by zlib itself at a level;
// parts after the first begin after a sync flush (new blocks).
std::string RawDeflate(const std::vector<std::string>& parts, int level);

// A member whose data the test made itself.
struct RawMember {
  std::string name;    // as stored
  uint16_t method;
  std::string packed;  // the member's data as stored in the package
  uint32_t size, crc;
};
// A package of these members (host MS-DOS, attribute 0x20, the DOS time of
// BuildPackage), assembled record by record.
std::string AssemblePackage(const std::vector<RawMember>& members);

// Where the records of a well-formed package are.
struct Layout {
  size_t endRecord = 0;         // offset of the end record
  size_t directory = 0;          // offset of the central directory
  std::vector<size_t> central;   // offset of each central header
  std::vector<size_t> local;     // offset of each local header
  std::vector<size_t> data;      // offset of each member's data
};
Layout LayoutOf(const std::string& zip);

void Put16At(std::string* zip, size_t at, uint16_t v);
void Put32At(std::string* zip, size_t at, uint32_t v);
uint32_t Get32At(const std::string& zip, size_t at);


// An Env whose written files stay in memory (every folder exists, no file
// does); reads go to the system's.
class CaptureEnv : public base::EnvWrapper {
 public:
  CaptureEnv() : EnvWrapper(base::Env::Default()) {}
  std::map<std::string, std::string> files;  // by full path

  bool FileExists(const std::string&) override { return false; }
  bool DirectoryExists(const std::string&) override { return true; }
  bool CreateDir(const std::string&) override { return true; }
  std::unique_ptr<base::WritableFile> OpenWrite(const std::string& p) override;
  std::unique_ptr<base::WritableFile> CreateNew(const std::string& p) override;
  bool MoveOver(const std::string& from, const std::string& to) override;
};

// A scripted window side.
class FakeHost : public ExtractHost {
 public:
  std::vector<int> progress;        // every value sent
  int dispatches = 0;
  int refuseCall = -1;             // SendProgress answers false to this call (0-based)
  bool keyHeld = false;
  std::function<void()> onDispatch;

  void DispatchMessages() override {
    ++dispatches;
    if (onDispatch) onDispatch();
  }
  bool SendProgress(int percent) override {
    progress.push_back(percent);
    return static_cast<int>(progress.size()) - 1 != refuseCall;
  }
  bool AbortRequested() override { return keyHeld; }
};

// One notification as the callback saw it.
struct Note {
  int32_t code;
  int32_t entryCode;
  std::string name;
  uint32_t size, packed, attributes, dateTime;
  uint16_t method;
  uint8_t ratio;
};
// A notify callback that appends to `notes`.
NotifyCallback Recorder(std::vector<Note>* notes);
// Only the codes, in order.
std::vector<int32_t> Codes(const std::vector<Note>& notes);

// CRC-32 of bytes, to compare decoded files with what a table expects.
uint32_t Crc(const std::string& bytes);

}  // namespace package::testing_package
