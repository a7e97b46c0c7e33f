// Stand-ins for the system in the post-install tests: a Machine with a
// chosen name, mapped drives and tick values, and special folders inside
// the test's tree. Files go through testing_support::FaultEnv.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/env.h"
#include "base/strings.h"
#include "base/text.h"
#include "postinstall/profile_list.h"
#include "shell/shell_link.h"

namespace postinstall {

// A machine with a chosen name, mapped drives and tick values; system
// boxes are recorded.
class TestMachine : public Machine {
 public:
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
};

// Special folders inside the test's tree; the links themselves are written
// and read by the platform's real writer. Links whose name contains one of
// `refuse` fail.
class TreeShell : public shell::ShellPlatform {
 public:
  TreeShell(const std::string& root, base::Env& env)
      : root_(root), system_(shell::MakeSystemShell(env)) {}
  std::string FolderPath(shell::TShellFolder f) override {
    if (f == shell::TShellFolder::sfPrograms) return root_ + "Programs";
    if (f == shell::TShellFolder::sfDesktop) return root_ + "Desktop";
    return std::string();
  }
  void SaveLink(const std::string& file, const shell::TShellLinkData& data) override {
    for (const std::string& r : refuse) {
      if (file.find(r) != std::string::npos) throw shell::EPBShellLink(shell::kErrSaveLink);
    }
    system_->SaveLink(file, data);
  }
  bool LoadLink(const std::string& file, shell::TShellLinkData* data) override {
    return system_->LoadLink(file, data);
  }
  std::vector<std::string> refuse;

 private:
  std::string root_;
  std::unique_ptr<shell::ShellPlatform> system_;
};

}  // namespace postinstall
