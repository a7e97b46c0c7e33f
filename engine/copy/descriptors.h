// The folder descriptors "_setup.dir" of a package, as the copy run reads
// them after unpacking them into the working folder: the heading shown
// while a folder's files are copied, and the rule for a file that already
// exists at its destination.
//
// A descriptor describes the folder it lies in (an INI file, Windows-1251):
//   [Directory] Description=  heading; the nearest non-empty one wins
//   [Directory] ForceDirectory=  "TRUE" or "1" (any case): Override also
//                                rules the subfolders
//   [Directory] Override=     the folder's rule (see OverrideMode)
//   [<file name>] Override=   the rule for that one file of the folder, when
//                             the section holds at least one key
// Paths are "\"-separated member paths ("Common\Nsi\k_cours.dbf"); a folder
// ends in "\". Platform-free; the files are read through the Env.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/env.h"

namespace engine {

// What becomes of a file that already exists at its destination.
enum class OverrideMode {
  kDefault = 0,  // ""  (empty or absent): replaced
  kAlways = 1,   // "Always": replaced
  kOlder = 2,    // "Older": replaced unless the existing file is later
  kNever = 3,    // "Never": kept
};

// The mode a text names (letter case ignored); nullopt for any other text,
// which is no rule at all.
std::optional<OverrideMode> MatchOverrideMode(const std::string& text);

// The folders from a path's own folder up to its top-level folder:
// "Common\Nsi\a.dbf" gives "Common\Nsi\", "Common\". A path without a
// folder gives the one empty folder.
std::vector<std::string> FolderChain(const std::string& path);

// The descriptors under one working folder. Each is read once, on first
// use: they are private to the run and do not change while it goes on.
class TFolderDescriptors {
 public:
  TFolderDescriptors(std::string workFolder, base::Env& env);

  // The heading for a member: the first non-empty [Directory] Description
  // from the member's folder upwards; empty when there is none.
  std::string Heading(const std::string& memberPath);

  // The rule for an existing file ("Common\..." or "User\..."): the file's
  // own section in its folder's descriptor, else the first descriptor from
  // its folder upwards that counts (its own folder's always does, a higher
  // one only with ForceDirectory) and whose Override names a mode. Missing
  // descriptors and values naming no mode are passed over; nullopt when
  // nothing rules.
  std::optional<OverrideMode> Rule(const std::string& relativePath);

 private:
  struct Descriptor {
    bool exists = false;
    std::string path;
    std::string description;
    bool forceDirectory = false;
    std::string override;
    std::set<std::string> sections;  // upper-cased names
  };
  const Descriptor& Get(const std::string& folder);

  std::string workFolder_;
  base::Env& env_;
  std::map<std::string, Descriptor> cache_;  // by upper-cased folder
};

}  // namespace engine
