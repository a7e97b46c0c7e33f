/*
 * Sets up a copy run's folders in a test directory and reads back what it wrote. Layout aims the
 * package, working, common and user paths there with both sections chosen. WritePackage stores a
 * built package as the package file, and Read and Files return a file's content or a folder's
 * sorted relative file paths.
 */
#include "engine/copy/tests/copy_test_support.h"

#include <algorithm>

#include "base/strings.h"
#include "base/text.h"

namespace engine::testing_copy {
namespace {

// Recurses into subfolders so nested files come out as paths under root, such as "Bin\\b.dll".
void ListFiles(base::Env& env, const std::string& root, const std::string& rel,
               std::vector<std::string>* out) {
  std::vector<base::DirEntry> entries;
  env.ListDir(root + rel, &entries);
  for (const base::DirEntry& e : entries) {
    if (e.attributes & base::kAttrDirectory) {
      ListFiles(env, root, rel + e.name + "\\", out);
    } else {
      out->push_back(rel + e.name);
    }
  }
}

}  // namespace

uint32_t Dos(const char* text) {
  uint32_t dos = 0;
  package::ParseDosDateTime(text, &dos);
  return dos;
}

Layout::Layout() {
  // The placeholder makes the working folder exist, which Prepare requires.
  dir.Write("work\\.keep", "");
  run.PackagePath = Dist() + "_setup.dat";
  run.WorkFolder = dir / "work\\";
  run.SetupDescription.Program = "Тарнел ВЭД";
  run.SetupDescription.ProgramID = "Zev32";
  run.SetupAnswers.Prepared = true;
  run.SetupAnswers.InstallCommon = true;
  run.SetupAnswers.InstallUser = true;
  run.SetupAnswers.CommonPath = Common();
  run.SetupAnswers.UserPath = User();
}

void Layout::WritePackage(const std::vector<Item>& members) const {
  dir.Write("dist\\_setup.dat", BuildPackage(members));
}

std::string Layout::Read(const std::string& path) const {
  std::string data;
  // Absence reads as "<missing>", so tests compare it like content.
  return base::ReadFileToString(base::Env::Default(), path, &data) ? data : "<missing>";
}

std::vector<std::string> Layout::Files(const std::string& folder) const {
  std::vector<std::string> out;
  ListFiles(base::Env::Default(), base::IncludeTrailingBackslash(folder), "", &out);
  // Sorting makes the result independent of listing order, so tests can compare it with fixed
  // vectors.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace engine::testing_copy
