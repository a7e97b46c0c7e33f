// INI files as they come: any bytes, read and written through TIniFile.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/env.h"
#include "base/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // In memory where the system has it: every call reads the file afresh.
  static const std::string path =
      std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/ini_fuzzer." +
      std::to_string(::getpid()) + ".ini";
  base::Env& env = base::Env::Default();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!base::WriteStringToFile(env, path, bytes)) return 0;
  base::TIniFile ini(path, env);
  // A few names of each kind are enough; every call reads the whole file.
  std::vector<std::string> sections = ini.ReadSections();
  for (size_t i = 0; i < sections.size() && i < 4; ++i) {
    std::vector<std::string> keys = ini.ReadSection(sections[i]);
    for (size_t k = 0; k < keys.size() && k < 4; ++k) {
      ini.ReadString(sections[i], keys[k], "def");
      ini.ValueExists(sections[i], keys[k]);
    }
  }
  ini.ReadString("Common", "Program", "");
  ini.ReadInteger("Database", "Count", 0);
  ini.WriteString("Common", "Program", " x ");
  ini.WriteString("New", "Key", "v");
  ini.DeleteKey("Common", "Version");
  ini.EraseSection("Params");
  return 0;
}
