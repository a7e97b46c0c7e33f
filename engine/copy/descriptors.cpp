/*
 * Reads the "_setup.dir" descriptors unpacked under the working folder and answers two questions
 * for a member path: which heading to show and which override rule applies to an existing file.
 * Both walk the chain of folders that FolderChain returns, from the member's own folder upwards.
 * Each folder's descriptor is read through Get, which caches it by upper-cased folder name, so
 * each file is opened at most once for those answers. A file's own section is the exception: Rule
 * reads it from the INI again on each call.
 */
#include "engine/copy/descriptors.h"

#include "base/ini.h"
#include "base/strings.h"
#include "base/text.h"

namespace engine {
namespace {

const char kDescriptorName[] = "_setup.dir";
const char kDirectory[] = "Directory";

// The texts of OverrideMode, by index.
const char* const kOverrideTexts[] = {"", "Always", "Older", "Never"};

}  // namespace

std::optional<OverrideMode> MatchOverrideMode(const std::string& text) {
  // Index 0 is the empty text, so an absent or empty Override value yields kDefault, not nullopt.
  for (int i = 0; i < 4; ++i) {
    if (base::AnsiSameText(text, kOverrideTexts[i])) return static_cast<OverrideMode>(i);
  }
  return std::nullopt;
}

std::vector<std::string> FolderChain(const std::string& path) {
  std::vector<std::string> chain;
  std::string folder = base::ExtractFilePath(path);
  chain.push_back(folder);
  // Up one level at a time, to the first folder of the path.
  while (folder.size() > 1) {
    // The search starts before the trailing slash: "Common\Nsi\" finds the slash at 6 and becomes
    // "Common\", where the next search finds nothing and ends the loop.
    const size_t slash = folder.find_last_of('\\', folder.size() - 2);
    if (slash == std::string::npos) break;
    folder.resize(slash + 1);
    chain.push_back(folder);
  }
  return chain;
}

TFolderDescriptors::TFolderDescriptors(std::string workFolder, base::Env& env)
    : workFolder_(base::IncludeTrailingBackslash(workFolder)), env_(env) {}

const TFolderDescriptors::Descriptor& TFolderDescriptors::Get(const std::string& folder) {
  const std::string key = base::AnsiUpperCase(folder);
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  Descriptor d;
  // The empty folder of a path without a folder maps to the descriptor at the root of the working
  // folder.
  d.path = workFolder_ + folder + kDescriptorName;
  d.exists = env_.FileExists(d.path);
  if (d.exists) {
    base::TIniFile ini(d.path, env_);
    d.description = ini.ReadString(kDirectory, "Description", "");
    const std::string force = base::AnsiUpperCase(ini.ReadString(kDirectory, "ForceDirectory", ""));
    // Only "TRUE" or "1" in any case count, so "true" does, "yes" does not.
    d.forceDirectory = force == "TRUE" || force == "1";
    d.override = ini.ReadString(kDirectory, "Override", "");
    for (const std::string& s : ini.ReadSections()) d.sections.insert(base::AnsiUpperCase(s));
  }
  return cache_.emplace(key, std::move(d)).first->second;
}

std::string TFolderDescriptors::Heading(const std::string& memberPath) {
  for (const std::string& folder : FolderChain(memberPath)) {
    const Descriptor& d = Get(folder);
    if (d.exists && !d.description.empty()) return d.description;
  }
  return {};
}

std::optional<OverrideMode> TFolderDescriptors::Rule(const std::string& relativePath) {
  const std::vector<std::string> chain = FolderChain(relativePath);
  // The file's own section in its folder's descriptor comes first.
  const std::string name = base::ExtractFileName(relativePath);
  const Descriptor& own = Get(chain.front());
  // The section set is upper-cased, so the file name's case does not matter here; ReadSection then
  // requires at least one key.
  if (own.exists && own.sections.count(base::AnsiUpperCase(name))) {
    base::TIniFile ini(own.path, env_);
    if (!ini.ReadSection(name).empty()) {
      if (auto mode = MatchOverrideMode(ini.ReadString(name, "Override", ""))) return mode;
    }
  }
  for (size_t level = 0; level < chain.size(); ++level) {
    const Descriptor& d = Get(chain[level]);
    if (!d.exists) continue;
    // "Common\Nsi\k.dbf" with no Nsi descriptor and Common's ForceDirectory=1, Override=Never:
    // level 0 is skipped as missing, level 1 counts, Never.
    if (level > 0 && !d.forceDirectory) continue;
    if (auto mode = MatchOverrideMode(d.override)) return mode;
  }
  return std::nullopt;
}

}  // namespace engine
