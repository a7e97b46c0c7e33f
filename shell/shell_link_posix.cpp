// The native build has no shell: it knows no special folders (links are
// named relative to the current folder, as on Windows when a folder's
// registry value is missing) and records a link's fields as an INI-style
// text file, so the rules around links can be run and checked anywhere.
#include "base/ini.h"
#include "base/strings.h"
#include "shell/shell_link.h"

namespace shell {
namespace {

const char kSection[] = "Shell Link";

class PosixShell : public ShellPlatform {
 public:
  explicit PosixShell(base::Env& env) : env_(env) {}
  std::string FolderPath(TShellFolder) override { return std::string(); }

  void SaveLink(const std::string& fileName, const TShellLinkData& d) override {
    base::Env& env = env_;
    std::string text = std::string("[") + kSection + "]\r\n";
    auto put = [&](const char* key, const std::string& value) {
      text += std::string(key) + "=\"" + value + "\"\r\n";
    };
    put("Description", d.Description);
    put("Target", d.Target);
    put("WorkingDir", d.WorkingDir);
    put("Arguments", d.Arguments);
    put("ShowCommand", base::IntToStr(d.ShowCommand));
    put("HotKey", base::IntToStr(d.HotKey));
    put("IconFile", d.IconFile);
    put("IconIndex", base::IntToStr(d.IconIndex));
    if (env.DirectoryExists(fileName) || !base::WriteStringToFile(env, fileName, text)) {
      throw EPBShellLink(kErrSaveLink);
    }
  }

  bool LoadLink(const std::string& fileName, TShellLinkData* d) override {
    base::TIniFile ini(fileName, env_);
    if (!env_.FileExists(fileName) || !ini.SectionExists(kSection)) return false;
    d->Description = ini.ReadString(kSection, "Description", "");
    d->Target = ini.ReadString(kSection, "Target", "");
    d->WorkingDir = ini.ReadString(kSection, "WorkingDir", "");
    d->Arguments = ini.ReadString(kSection, "Arguments", "");
    d->ShowCommand = static_cast<int>(ini.ReadInteger(kSection, "ShowCommand", 0));
    d->HotKey = static_cast<uint16_t>(ini.ReadInteger(kSection, "HotKey", 0));
    d->IconFile = ini.ReadString(kSection, "IconFile", "");
    d->IconIndex = static_cast<int>(ini.ReadInteger(kSection, "IconIndex", 0));
    return true;
  }

 private:
  base::Env& env_;
};

}  // namespace

std::unique_ptr<ShellPlatform> MakeSystemShell(base::Env& env) {
  return std::make_unique<PosixShell>(env);
}

}  // namespace shell
