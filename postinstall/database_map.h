// The database map, `Profiles\Profiles.map` under the common folder: a
// registry file of the product registry. The distribution ships its
// installation image `Profiles\Profiles.~mp` (registry text). After the
// common part is installed, CreateDatabaseMap creates the map when it is
// missing, applies the image to it and records the installed programs'
// versions under "Тевра-Софт\%Версия%".
//
// CreateDatabaseMap takes one INI file that carries its parameters and its
// result (normally `Profiles\Profiles.err`): "Dirs"/"Root" = the common
// folder, one section per program with "Ver" = its version; it writes
// "Map"/"Error" (0 or -1) and "Map"/"Message".
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "base/env.h"
#include "base/errors.h"
#include "base/messages.h"
#include "base/setup_state.h"
#include "base/strings.h"
#include "registry/share_registry.h"

namespace postinstall {

class EMapProfile : public base::EError {
 public:
  using EError::EError;
};

// One program's version from the parameter file.
struct TVersionRec {
  std::string Name;  // the section's name
  std::string Ver;
};

// The map opened as a registry. Flushes and closes it when destroyed.
class TMapProfile {
 public:
  // Throws EMapProfile "Не найден файл с картой каталогов '<file>'." when
  // the file does not exist, and the registry's ERegistryError when it
  // cannot be opened.
  TMapProfile(const std::string& fileName, int32_t size, base::Env& env);
  ~TMapProfile();
  TMapProfile(const TMapProfile&) = delete;
  TMapProfile& operator=(const TMapProfile&) = delete;

  registry::TShareRegistry& Registry() { return *registry_; }

 private:
  std::unique_ptr<registry::TShareRegistry> registry_;
};

// Writes "Map"/"Error" = code and "Map"/"Message" = the filled-in format
// into the INI file.
void WriteMapResult(base::Env& env, const std::string& resultFile, int code,
                    std::string_view format, std::initializer_list<base::FormatArg> args = {});

// 0 on success, -1 on failure (also recorded in "Map" of the result file,
// except when the parameter file names no root folder). A map file that
// exists but cannot be opened as a registry raises the registry's error.
int CreateDatabaseMap(const std::string& paramFile, base::Env& env);

// The caller's side, after the common part was installed: writes
// `Profiles\Profiles.err` under the run's SetupAnswers.CommonPath (root and
// the program's version), runs CreateDatabaseMap and shows its failure in
// an error dialog. Any other failure is dropped; the file stays. False
// when the map was not made.
bool BuildDatabaseMap(const base::TSetupRun& run, base::Env& env, base::MessageService& messages);

}  // namespace postinstall
