// The wizard's checks of the folders it is given: creating a folder chain
// and removing what it created, the space the package needs against the
// space a disk has, the size text, the tests for an existing installation
// and an existing common part, and whether the common part is in use by
// running programs. Platform-free: everything goes through base::Env.
//
// Sizes are 64-bit throughout, so that disks and packages beyond 2 GB are
// judged right.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/env.h"

namespace wizard {

// The folders a forward pass over a path page created, outermost first,
// without trailing backslashes.
using FolderRecord = std::vector<std::string>;

// The drive root of a path: "X:\" for a path beginning with a drive letter
// and colon, "\\server\share\" for a path in network form, else empty.
std::string DriveRoot(const std::string& path);

// Creates the folder and its missing parents, recording (in *record, when
// given, emptied first) every folder it attempted, outermost first, even
// one whose creation failed. Paths shorter than 3 characters ("C:") are
// never created. A folder whose parent is not shorter than itself (a colon
// after the drive: "C:\a:b") creates nothing at all. The caller checks
// afterwards whether the folder exists.
// Throws base::EError for an empty path.
void CreateFolderChain(base::Env& env, const std::string& path, FolderRecord* record);

// Removes the recorded folders from the last to the first (a folder that
// is not empty stays), then empties the record.
void RemoveCreatedFolders(base::Env& env, FolderRecord* record);

// The unpacked size of the package at packagePath: the sum of its members'
// sizes for a ZIP package, the file's size for any other file, 0 when it
// cannot be opened.
uint64_t RequiredSpace(base::Env& env, const std::string& packagePath);

// Whether the volume holding `path` has more free bytes than the package
// needs (equal is not enough). A volume whose free space cannot be
// queried (or a path with no drive root) has none: false with both figures
// 0.
bool HasEnoughSpace(base::Env& env, const std::string& packagePath, const std::string& path,
                    uint64_t* freeBytes, uint64_t* requiredBytes);

// "500 b", "2 Kb", "5,00 Mb": bytes below 1 KB, whole KB below 1 MB, else
// MB with two decimals and the user's decimal separator; rounded to the
// nearest, halves up.
std::string FormatSize(uint64_t bytes, char decimalSeparator);

// An installation of the product lies in the common folder: its
// "Journals\<ProgramID>" folder exists. `commonPath` ends in "\".
bool ExistingInstallation(base::Env& env, const std::string& commonPath,
                          const std::string& programID);


// Programs of the product run from the common part at `path`: its
// "Profiles\Profiles.dia" exists and cannot be opened for reading and
// writing, or its first 2147483647 bytes cannot be locked.
bool CommonPartInUse(base::Env& env, const std::string& path);

// What the path pages' exit checks need besides the text checked.
struct PathCheckContext {
  base::Env& env;
  std::string packagePath;
  char decimalSeparator = ',';
};

// The exit checks of the path pages. Each returns the message of the first
// check that fails, or an empty string when all pass.
// The common folder (page "Выбор пути для установки общего раздела"):
// characters, the folder created (recorded in *created), free space.
std::string CheckCommonPath(const PathCheckContext& c, const std::string& commonPathText,
                            FolderRecord* created);
// An existing common part (page "Путь к общему разделу"): the folder is
// given, exists and has "profiles\profiles.ini".
std::string CheckExistingCommonPath(base::Env& env, const std::string& text);
// The same test as a yes or no (the browse dialog's OK on that page).
bool ExistingCommonPart(base::Env& env, const std::string& folder);
// The user folder (page "Путь к пользовательскому разделу"): characters,
// a fixed local disk, the folder created (recorded in *created), free
// space.
std::string CheckUserPath(const PathCheckContext& c, const std::string& userPathText,
                          FolderRecord* created);

// The Finish step's check of the common folder as typed: the message when
// programs of the product run from it, else an empty string.
std::string CheckCommonPartNotInUse(base::Env& env, const std::string& commonPathText);

}  // namespace wizard
