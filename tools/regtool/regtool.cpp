// regtool: the product registry's disk files from the command line.
//   regtool dump FILE                    the tree as registry text (UTF-8)
//   regtool import FILE TEXTFILE         applies registry text, saves
//   regtool set FILE KEYPATH NAME VALUE  writes one value, saves
//   regtool info FILE                    attach count, root, keys, heap use
// FILE is opened as the product's programs open it (5 MB of shared memory),
// so a running program and regtool share the tree. TEXTFILE is Windows-1251
// as the format says, or UTF-8 (a BOM, or valid UTF-8 with Cyrillic, as
// `dump` prints it). Errors print the registry's message and exit 1.
#include <string>
#include <vector>

#include "base/env.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "registry/share_registry.h"
#include "tools/common/tool_console.h"

namespace {

using registry::TShareRegistry;

constexpr const char* kUsage =
    "usage: regtool dump FILE\n"
    "       regtool import FILE TEXTFILE\n"
    "       regtool set FILE KEYPATH NAME VALUE\n"
    "       regtool info FILE\n";


void Save(TShareRegistry& reg) {
  if (!reg.FlushNow()) {
    throw base::EError(
        base::Format("Реестр: Не удалось записать файл реестра %s.", {reg.FileName()}));
  }
}

void RequireFile(const std::string& file) {
  if (!base::Env::Default().FileExists(file)) {
    throw base::EError(base::Format("Реестр: Файл %s не найден.", {file}));
  }
}

int Run(const std::vector<std::string>& args) {
  if (args.size() < 2) {
    tools::Err(kUsage);
    return 2;
  }
  const std::string& cmd = args[0];
  const std::string& file = args[1];
  if (cmd == "dump" && args.size() == 2) {
    RequireFile(file);
    TShareRegistry reg(file, TShareRegistry::kDefaultSize, base::Env::Default());
    tools::Out(reg.Tree().ExportText());
    return 0;
  }
  if (cmd == "info" && args.size() == 2) {
    RequireFile(file);
    TShareRegistry reg(file, TShareRegistry::kDefaultSize, base::Env::Default());
    registry::HeapLock guard(reg.Heap());
    registry::TRegistryTree& tree = reg.Tree();
    int64_t keys = 0;
    std::vector<int32_t> stack{tree.Root()};
    while (!stack.empty()) {
      int32_t node = stack.back();
      stack.pop_back();
      ++keys;
      for (int32_t c = tree.FirstChild(node); c != -1; c = tree.Next(c)) stack.push_back(c);
    }
    registry::TShareMemManager& heap = reg.Heap();
    std::string text = base::Format(
        "attach count: %d\nroot: %s\nkeys: %d\nheap: %d bytes, %d free, fragments %d/%d\n",
        {reg.AttachCount(), tree.RootName(), keys, heap.TotalSize(), heap.FreeBytes(),
         heap.FragmentsUsed(), heap.FragmentCapacity()});
    tools::Out(text);
    return 0;
  }
  if (cmd == "import" && args.size() == 3) {
    std::string text;
    if (!base::ReadFileToString(base::Env::Default(), args[2], &text)) {
      throw base::EError(base::Format("Реестр: Не удалось прочитать файл %s.", {args[2]}));
    }
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      text = base::Utf8ToAnsi(text.substr(3));
    } else if (base::LooksLikeUtf8(text)) {
      text = base::Utf8ToAnsi(text);
    }
    TShareRegistry reg(file, TShareRegistry::kDefaultSize, base::Env::Default());
    reg.ImportTextData(text);
    Save(reg);
    return 0;
  }
  if (cmd == "set" && args.size() == 5) {
    TShareRegistry reg(file, TShareRegistry::kDefaultSize, base::Env::Default());
    reg.OpenKey(args[2]);
    reg.WriteString(args[3], args[4]);
    Save(reg);
    return 0;
  }
  tools::Err(kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(tools::Arguments(argc, argv));
  } catch (const base::EError& e) {
    tools::Err(e.Message() + "\n");
  } catch (const std::exception& e) {
    tools::Err(std::string(e.what()) + "\n");
  }
  return 1;
}
