// Fuzz target: the registry disk-file loader and the registry text import.
// The input is loaded as a disk file into a fresh tree and, separately,
// imported as registry text. A file that loads must save to bytes that load
// back to the same tree.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/errors.h"
#include "registry/disk_file.h"
#include "registry/registry_tree.h"
#include "registry/tests/registry_test_util.h"

namespace {

constexpr int32_t kHeapSize = 128 * 1024;

// A fresh tree of its own for each use.
struct Fresh : registry::testing_util::BlockTree {
  Fresh() : BlockTree(kHeapSize, "FUZZ") {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  {
    Fresh a;
    bool loaded = false;
    try {
      base::MemoryFile source(input);
      registry::LoadTree(a.tree, source, "fuzz.prx");
      loaded = true;
    } catch (const base::EError&) {
    }
    if (loaded) {
      std::string saved = registry::SaveTree(a.tree);
      Fresh b;
      base::MemoryFile again(saved);
      registry::LoadTree(b.tree, again, "saved.prx");  // must not fail
      if (registry::SaveTree(b.tree) != saved) __builtin_trap();
    }
  }
  {
    Fresh t;
    try {
      t.tree.ImportText(input);
      registry::SaveTree(t.tree);
      t.tree.ExportText();
    } catch (const base::EError&) {
    }
  }
  return 0;
}
