/*
 * Lists the program folder through base::Env and keeps the names of entries whose attributes equal
 * the directory flag alone.
 */
#include "wizard/program_folders.h"

namespace wizard {

std::vector<std::string> ProgramFolderNames(base::Env& env, const std::string& programsFolder) {
  std::vector<std::string> names;
  if (programsFolder.empty()) return names;
  std::vector<base::DirEntry> entries;
  if (!env.ListDir(programsFolder, &entries)) return names;
  for (const base::DirEntry& e : entries) {
    if (e.attributes == base::kAttrDirectory) names.push_back(e.name);
  }
  return names;
}

}  // namespace wizard
