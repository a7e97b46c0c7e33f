// Test helpers shared by every test executable.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/messages.h"

namespace testing_support {

// A fresh folder under the system's temporary folder, deleted with
// everything in it when the object goes. Path() ends in a backslash.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // Path() + relative (a "\"-separated relative path).
  std::string operator/(const std::string& relative) const { return path_ + relative; }

  // Writes a file (creating missing folders) with these bytes.
  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;

 private:
  std::string path_;
};

// A MessageService that records every box and answers from a script; while
// installed it replaces the one in force.
class ScriptedMessages : public base::MessageService {
 public:
  struct Box {
    std::string text, caption;
    base::MsgIcon icon;
    base::MsgButtons buttons;
  };

  ScriptedMessages();
  ~ScriptedMessages() override;

  // Answers for the next boxes, in order; when the script is empty an OK box
  // answers kOk and a yes/no box kNo.
  void Answer(base::MsgResult r) { answers_.push_back(r); }

  base::MsgResult Show(const std::string& text, const std::string& caption, base::MsgIcon icon,
                       base::MsgButtons buttons) override;

  const std::vector<Box>& Boxes() const { return boxes_; }
  // The texts of the boxes shown, in order.
  std::vector<std::string> Texts() const;

 private:
  std::vector<Box> boxes_;
  std::deque<base::MsgResult> answers_;
  base::MessageService* previous_;
};

// An Env that hands every call to another one (the system's by default);
// tests derive from it and override the calls they want to fail or fake.
class ForwardingEnv : public base::Env {
 public:
  explicit ForwardingEnv(base::Env& target = base::Env::Default()) : t_(target) {}
  bool FileExists(const std::string& p) override { return t_.FileExists(p); }
  bool DirectoryExists(const std::string& p) override { return t_.DirectoryExists(p); }
  bool GetAttributes(const std::string& p, uint32_t* a) override { return t_.GetAttributes(p, a); }
  bool SetAttributes(const std::string& p, uint32_t a) override { return t_.SetAttributes(p, a); }
  bool GetFileSize(const std::string& p, uint64_t* s) override { return t_.GetFileSize(p, s); }
  bool GetModifiedTime(const std::string& p, base::FileTime* t) override {
    return t_.GetModifiedTime(p, t);
  }
  bool SetModifiedTime(const std::string& p, base::FileTime t) override {
    return t_.SetModifiedTime(p, t);
  }
  bool CreateDir(const std::string& p) override { return t_.CreateDir(p); }
  bool RemoveDir(const std::string& p) override { return t_.RemoveDir(p); }
  bool RemoveFile(const std::string& p) override { return t_.RemoveFile(p); }
  bool RenameFile(const std::string& f, const std::string& to) override {
    return t_.RenameFile(f, to);
  }
  bool CopyFileTo(const std::string& f, const std::string& to) override {
    return t_.CopyFileTo(f, to);
  }
  bool ListDir(const std::string& p, std::vector<base::DirEntry>* e) override {
    return t_.ListDir(p, e);
  }
  std::unique_ptr<base::ReadableFile> OpenRead(const std::string& p) override {
    return t_.OpenRead(p);
  }
  std::unique_ptr<base::ReadableFile> OpenReadDenyWrite(const std::string& p) override {
    return t_.OpenReadDenyWrite(p);
  }
  std::unique_ptr<base::WritableFile> OpenWrite(const std::string& p) override {
    return t_.OpenWrite(p);
  }
  std::string TempPath() override { return t_.TempPath(); }
  std::string FullPath(const std::string& p) override { return t_.FullPath(p); }
  bool FreeSpace(const std::string& p, uint64_t* b) override { return t_.FreeSpace(p, b); }
  base::FileTime NowUtc() override { return t_.NowUtc(); }
  double NowLocal() override { return t_.NowLocal(); }
  base::FileTime LocalToUtc(base::FileTime l) override { return t_.LocalToUtc(l); }
  base::FileTime UtcToLocal(base::FileTime u) override { return t_.UtcToLocal(u); }
  void SleepMs(int ms) override { t_.SleepMs(ms); }

 private:
  base::Env& t_;
};

// Where the shared fixtures and the source tree are (compiled in).
std::string SourceDir();  // Windows-1251 path of the repository, "\"-terminated

}  // namespace testing_support
