// Stand-ins for the system in the post-install tests: an Env that passes
// everything to the real one but can fix the clock and refuse writes, and a
// Machine with a chosen name, mapped drives and tick values.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/strings.h"
#include "base/text.h"
#include "postinstall/profile_list.h"
#include "shell/shell_link.h"

namespace postinstall {

class TestEnv : public base::EnvWrapper {
 public:
  // When set, NowLocal returns it and sleeping does nothing.
  double fixedNow = 0;
  // Writes to a path containing one of these (letter case ignored) fail.
  std::vector<std::string> refuseWrites;

  std::unique_ptr<base::WritableFile> OpenWrite(const std::string& p) override {
    if (Refused(p)) return nullptr;
    return target().OpenWrite(p);
  }
  bool Refused(const std::string& p) const {
    for (const std::string& r : refuseWrites) {
      if (base::AnsiUpperCase(p).find(base::AnsiUpperCase(r)) != std::string::npos) return true;
    }
    return false;
  }
  std::unique_ptr<base::SharedFile> OpenShared(const std::string& p, bool writable) override {
    if (writable && Refused(p)) return nullptr;
    return target().OpenShared(p, writable);
  }
  double NowLocal() override { return fixedNow != 0 ? fixedNow : target().NowLocal(); }
  void SleepMs(int ms) override {
    if (fixedNow == 0) target().SleepMs(ms);
  }
};

// Installed while it lives.
class TestMachine : public Machine {
 public:
  TestMachine() : previous_(SetMachine(this)) {}
  ~TestMachine() override { SetMachine(previous_); }

  std::string computer = "WS-01";
  // Folder prefix (letter case ignored) -> its network form.
  std::map<std::string, std::string> mapped;
  // Tick values handed out in turn; when used up, the last one repeats.
  std::deque<uint32_t> ticks{0x1234};
  std::vector<std::string> systemBoxes;

  std::string ComputerName() override { return computer; }
  std::string UniversalName(const std::string& path) override {
    for (const auto& [prefix, unc] : mapped) {
      if (base::AnsiSameText(path.substr(0, prefix.size()), prefix)) {
        return unc + path.substr(prefix.size());
      }
    }
    return std::string();
  }
  uint32_t TickCount() override {
    uint32_t t = ticks.front();
    if (ticks.size() > 1) ticks.pop_front();
    return t;
  }
  void ShowSystemError(const std::string& text) override { systemBoxes.push_back(text); }

 private:
  Machine* previous_;
};

// Special folders inside the test's tree; the links themselves are written
// and read by the platform's real writer. Links whose name contains one of
// `refuse` fail.
class TreeShell : public shell::ShellPlatform {
 public:
  explicit TreeShell(const std::string& root)
      : root_(root), previous_(shell::SetShell(this)) {}
  ~TreeShell() override { shell::SetShell(previous_); }
  std::string FolderPath(shell::TShellFolder f) override {
    if (f == shell::TShellFolder::sfPrograms) return root_ + "Programs";
    if (f == shell::TShellFolder::sfDesktop) return root_ + "Desktop";
    return std::string();
  }
  void SaveLink(const std::string& file, const shell::TShellLinkData& data) override {
    for (const std::string& r : refuse) {
      if (file.find(r) != std::string::npos) throw shell::EPBShellLink(shell::kErrSaveLink);
    }
    shell::ShellPlatform::Default().SaveLink(file, data);
  }
  bool LoadLink(const std::string& file, shell::TShellLinkData* data) override {
    return shell::ShellPlatform::Default().LoadLink(file, data);
  }
  std::vector<std::string> refuse;

 private:
  std::string root_;
  shell::ShellPlatform* previous_;
};

}  // namespace postinstall
