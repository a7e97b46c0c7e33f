#include "registry/registry_tree.h"

#include <cstring>
#include <map>
#include <vector>

#include "base/app_messages.h"
#include "base/strings.h"
#include "base/text.h"
#include "registry/collate.h"

namespace registry {

// Spelled as bytes: program logic means the same in every build.
const char kDefaultRootName[] = "\xD2\xE5\xE2\xF0\xE0-\xD1\xEE\xF4\xF2";
const char kDefaultValueName[] = "(\xCF\xEE \xF3\xEC\xEE\xEB\xF7\xE0\xED\xE8\xFE)";

namespace {

// Characters 6 to 10 of a root name: "-Софт".
constexpr std::string_view kRootTail = "-\xD1\xEE\xF4\xF2";
constexpr size_t kRootNameLength = 10;
constexpr size_t kMaxExportPath = 32 * 1024;

bool AllowedChar(unsigned char c) {
  if (c == ' ' || c == '!' || c == '"' || c == '%' || c == '=' || c == '?' || c == '\\' ||
      c == '_' || c == '~' || c == 0xB9) {
    return true;
  }
  return (c >= '(' && c <= ';') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0;
}

[[noreturn]] void Corrupt() { throw ERegistryError("Испорченный ключ (нет заголовка)"); }

}  // namespace

bool KeyNameCharsValid(std::string_view name) {
  for (char c : name) {
    if (!AllowedChar(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

TRegistryTree::TRegistryTree(TShareMemManager& heap, TShareMemManager* notify)
    : heap_(heap), notify_(notify) {}

int32_t TRegistryTree::MaxNodes() const { return heap_.TotalSize() / kNodeSize + 1; }

void TRegistryTree::CreateRoot() {
  HeapLock guard(heap_);
  uint8_t* node = static_cast<uint8_t*>(heap_.Alloc(kNodeSize));
  root_ = heap_.PointerToOffset(node);
  for (int at : {kOffParent, kOffNext, kOffPrevious, kOffFirstChild, kOffLastChild, kOffName,
                 kOffValue, kOffSubscribers}) {
    SetField(root_, at, -1);
  }
  SetField(root_, kOffChildCount, 0);
  try {
    SetField(root_, kOffName, heap_.PointerToOffset(heap_.AllocString(kDefaultRootName)));
  } catch (...) {
    void* p = node;
    heap_.Free(p);
    root_ = -1;
    throw;
  }
  current_ = root_;
}

void TRegistryTree::AttachRoot() {
  root_ = heap_.PointerToOffset(heap_.DataStart());
  NodePtr(root_);
  current_ = root_;
}

uint8_t* TRegistryTree::NodePtr(int32_t node) const {
  int64_t data = heap_.DataStart() - heap_.Base();
  if (node < data || int64_t(node) + kNodeSize > heap_.TotalSize()) Corrupt();
  return heap_.Base() + node;
}

int32_t TRegistryTree::Field(int32_t node, int at) const {
  int32_t v;
  std::memcpy(&v, NodePtr(node) + at, 4);
  return v;
}

void TRegistryTree::SetField(int32_t node, int at, int32_t v) {
  std::memcpy(NodePtr(node) + at, &v, 4);
}

uint8_t TRegistryTree::Type(int32_t node) const { return NodePtr(node)[kOffType]; }
void TRegistryTree::SetType(int32_t node, uint8_t type) { NodePtr(node)[kOffType] = type; }

bool TRegistryTree::StringAt(int32_t offset, std::string_view* out) const {
  const uint8_t* p = heap_.OffsetToPointer(offset);
  if (!p) return false;
  const uint8_t* end = heap_.Base() + heap_.TotalSize();
  const void* nul = std::memchr(p, 0, static_cast<size_t>(end - p));
  if (!nul) return false;
  *out = std::string_view(reinterpret_cast<const char*>(p),
                          static_cast<size_t>(static_cast<const uint8_t*>(nul) - p));
  return true;
}

std::string_view TRegistryTree::NameView(int32_t node) const {
  std::string_view name;
  if (!StringAt(Field(node, kOffName), &name)) Corrupt();
  return name;
}

std::string TRegistryTree::Name(int32_t node) const { return std::string(NameView(node)); }

std::string_view TRegistryTree::ValueView(int32_t node) const {
  std::string_view value;
  int32_t at = Field(node, kOffValue);
  if (at != -1 && !StringAt(at, &value)) Corrupt();
  return value;
}

std::string TRegistryTree::Value(int32_t node) const { return std::string(ValueView(node)); }

std::string TRegistryTree::RootName() const {
  std::string name = Name(root_);
  return name.size() == kRootNameLength ? name : std::string(kDefaultRootName);
}

void TRegistryTree::RenameRoot(std::string_view name) {
  HeapLock guard(heap_);
  // The heap keeps NUL-terminated strings: the name is what comes before a
  // NUL, so that it is saved as it is read back.
  name = name.substr(0, name.find('\0'));
  char* fresh = heap_.AllocString(name.empty() ? std::string_view(kDefaultRootName) : name);
  void* old = heap_.OffsetToPointer(Field(root_, kOffName));
  heap_.Free(old);
  SetField(root_, kOffName, heap_.PointerToOffset(fresh));
}

int32_t TRegistryTree::FindChild(int32_t node, std::string_view name) const {
  if (name.empty()) return node;
  // Names are unique among siblings and only equal texts compare equal, so
  // a byte match is the answer. Looking for it needs no system comparison
  // (which costs far more than the bytes do), and it also finds a child in
  // a list that another program left out of order.
  int32_t steps = MaxNodes();
  for (int32_t child = FirstChild(node); child != -1; child = Next(child)) {
    if (--steps < 0) Corrupt();
    if (NameView(child) == name) return child;
  }
  return -1;
}

void TRegistryTree::LinkLast(int32_t parent, int32_t child) {
  int32_t last = LastChild(parent);
  SetField(child, kOffPrevious, last);
  SetField(child, kOffNext, -1);
  if (last == -1) {
    SetField(parent, kOffFirstChild, child);
  } else {
    SetField(last, kOffNext, child);
  }
  SetField(parent, kOffLastChild, child);
}

void TRegistryTree::LinkBefore(int32_t parent, int32_t before, int32_t child) {
  int32_t prev = Previous(before);
  SetField(child, kOffNext, before);
  SetField(child, kOffPrevious, prev);
  SetField(before, kOffPrevious, child);
  if (prev == -1) {
    SetField(parent, kOffFirstChild, child);
  } else {
    SetField(prev, kOffNext, child);
  }
}

int32_t TRegistryTree::CreateChild(int32_t node, std::string_view name, bool append) {
  if (name.empty()) throw ERegistryError("Реестр: Попытка создания раздела с пустым именем");
  if (!KeyNameCharsValid(name) || name.size() > kMaxNameOrValue) {
    throw ERegistryError(base::Format("Реестр: Недопустимое имя раздела '%s'.", {name}));
  }
  HeapLock guard(heap_);
  NodePtr(node);
  void* block = heap_.Alloc(kNodeSize);
  char* nameBlock;
  try {
    nameBlock = heap_.AllocString(name);
  } catch (...) {
    heap_.Free(block);
    throw;
  }
  int32_t child = heap_.PointerToOffset(block);
  SetField(child, kOffParent, node);
  for (int at :
       {kOffNext, kOffPrevious, kOffFirstChild, kOffLastChild, kOffValue, kOffSubscribers}) {
    SetField(child, at, -1);
  }
  SetField(child, kOffName, heap_.PointerToOffset(nameBlock));
  SetField(node, kOffChildCount, ChildCount(node) + 1);
  int32_t before = -1;
  if (!append && FirstChild(node) != -1) {
    int32_t steps = MaxNodes();
    for (int32_t c = FirstChild(node); c != -1; c = Next(c)) {
      if (--steps < 0) Corrupt();
      if (CompareKeyNames(NameView(c), name) > 0) {
        before = c;
        break;
      }
    }
  }
  if (before == -1) {
    LinkLast(node, child);
  } else {
    LinkBefore(node, before, child);
  }
  return child;
}

void TRegistryTree::SetValue(int32_t node, std::string_view value, bool notify) {
  HeapLock guard(heap_);
  std::string_view old = ValueView(node);
  if (!old.empty() && old == value) return;
  if (value.size() > kMaxNameOrValue) {
    throw ERegistryError(base::Format(
        "Реестр: Значение параметра '%s' длиннее 1024 символов и не может быть записано.",
        {Name(node)}));
  }
  char* fresh = heap_.AllocString(value);
  void* prev = heap_.OffsetToPointer(Field(node, kOffValue));
  if (Field(node, kOffValue) != -1) heap_.Free(prev);
  SetField(node, kOffValue, fresh ? heap_.PointerToOffset(fresh) : -1);
  if (notify) Notify(node);
}

void TRegistryTree::Notify(int32_t node) {
  if (!notify_) return;
  int32_t entry = Subscribers(node);
  int32_t steps = notify_->TotalSize() / kSubscriberSize + 1;
  while (entry != -1 && --steps >= 0) {
    const uint8_t* p = notify_->OffsetToPointer(entry);
    if (!p || int64_t(entry) + kSubscriberSize > notify_->TotalSize()) return;
    uint32_t window;
    std::memcpy(&window, p + 8, 4);
    base::PostToAppWindow(window, kRegistryChangedMessage, 0, node);
    std::memcpy(&entry, p, 4);
  }
}

bool TRegistryTree::NormalizeKeyPath(std::string_view path, std::string* out) const {
  if (path.empty()) return false;
  std::string p;
  for (char c : path) {
    if (c == '\\' && !p.empty() && p.back() == '\\') continue;
    p += c;
  }
  if (!p.empty() && p.front() == '\\') p.erase(0, 1);
  if (!p.empty() && p.back() == '\\') p.pop_back();
  if (p.empty()) return false;
  std::string root = RootName();
  bool valid = p == root || (p.size() > root.size() && p.compare(0, root.size(), root) == 0 &&
                             p[root.size()] == '\\');
  if (!valid && p.size() >= kRootNameLength && p.compare(5, 5, kRootTail) == 0) {
    // Any "?????-Софт" root stands for this registry's root. Only a whole
    // first component is replaced: "Тевра-СофтX\A" is not a path of this
    // registry.
    if (p.size() == kRootNameLength || p[kRootNameLength] == '\\') {
      valid = true;
    }
  }
  if (!valid) return false;
  if (!KeyNameCharsValid(p)) {
    throw ERegistryError(
        base::Format("Реестр: Недопустимые символы в имени ключа '%s'.", {std::string(path)}));
  }
  *out = root + p.substr(kRootNameLength);
  return true;
}

void TRegistryTree::OpenKey(std::string_view path) {
  std::string normal;
  if (!NormalizeKeyPath(path, &normal)) {
    throw ERegistryError(
        base::Format("Реестр: Недопустимый ключ реестра '%s'.", {std::string(path)}));
  }
  HeapLock guard(heap_);
  int32_t node = root_;
  // The normal form begins with RootName(), always ten characters long.
  size_t pos = kRootNameLength + 1;
  while (pos < normal.size()) {
    size_t end = normal.find('\\', pos);
    if (end == std::string::npos) end = normal.size();
    std::string_view part(normal.data() + pos, end - pos);
    if (part.empty()) break;
    int32_t child = FindChild(node, part);
    if (child == -1) {
      child = CreateChild(node, part, false);
      modified_ = true;
    }
    node = child;
    pos = end + 1;
  }
  current_ = node;
}

void TRegistryTree::WriteString(std::string_view name, std::string_view value) {
  HeapLock guard(heap_);
  bool literalDefault = name == kDefaultValueName;
  std::string_view childName = name.empty() ? std::string_view(kDefaultValueName) : name;
  int32_t child = FindChild(current_, childName);
  if (child == -1) {
    child = CreateChild(current_, childName, false);
    modified_ = true;
  }
  if (ValueView(child) != value) {
    SetValue(child, value, true);
    modified_ = true;
  }
  if (!literalDefault && ChildCount(child) == 0 && Type(child) != kRegString) {
    SetType(child, kRegString);
    modified_ = true;
  }
}

namespace {

struct ImportEntry {
  std::string name;
  uint8_t type;
  std::string value;
};

// One entry line: "name" = T:value. False for a line of any other shape.
bool ParseEntry(std::string_view line, ImportEntry* entry) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  std::string left = base::Trim(line.substr(0, eq));
  if (left.size() < 3 || left.front() != '"' || left.back() != '"') return false;
  std::string right = base::Trim(line.substr(eq + 1));
  size_t colon = right.find(':');
  if (colon == std::string::npos) return false;
  switch (right[0]) {
    case 'B': case 'b': entry->type = kRegBoolean; break;
    case 'D': case 'd': entry->type = kRegDateTime; break;
    case 'F': case 'f': entry->type = kRegFloat; break;
    case 'I': case 'i': entry->type = kRegInteger; break;
    case 'S': case 's': entry->type = kRegString; break;
    default: return false;
  }
  entry->name = left.substr(1, left.size() - 2);
  std::string value = base::Trim(std::string_view(right).substr(colon + 1));
  if (!value.empty() && value.front() == '"') value.erase(0, 1);
  if (!value.empty() && value.back() == '"') value.pop_back();
  entry->value = std::move(value);
  return true;
}

}  // namespace

void TRegistryTree::ImportText(std::string_view text) {
  // Lines end in CR, LF or CR LF.
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line = base::Trim(text.substr(pos, end - pos));
    if (!line.empty()) lines.push_back(std::move(line));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
      ++end;
    }
    pos = end + 1;
  }
  // Section names in file order; each name's entries come from its first
  // section.
  std::vector<std::string> sections;
  std::map<std::string, std::vector<std::string>> entries;
  std::vector<std::string>* open = nullptr;
  for (std::string& line : lines) {
    if (line.front() == '[') {
      open = nullptr;
      if (line.size() >= 2 && line.back() == ']') {
        std::string name = line.substr(1, line.size() - 2);
        sections.push_back(name);
        auto [it, fresh] = entries.try_emplace(name);
        if (fresh) open = &it->second;
      }
      continue;
    }
    if (open) open->push_back(std::move(line));
  }
  HeapLock guard(heap_);
  for (const std::string& section : sections) {
    OpenKey(section);
    SetType(current_, kRegKey);
    for (const std::string& line : entries[section]) {
      ImportEntry entry;
      if (!ParseEntry(line, &entry)) continue;
      int32_t child = FindChild(current_, entry.name);
      if (child == -1) child = CreateChild(current_, entry.name, false);
      SetType(child, entry.type);
      SetValue(child, entry.value, true);
    }
  }
  modified_ = true;
}

std::string TRegistryTree::ExportText() const {
  static const char kLetters[] = "?SIBDF";
  std::string out;
  struct Level {
    int32_t node;
    std::string path;
  };
  std::vector<Level> stack{{root_, RootName()}};
  int32_t budget = MaxNodes();
  while (!stack.empty()) {
    Level level = std::move(stack.back());
    stack.pop_back();
    out += '[';
    out += level.path;
    out += "]\r\n";
    std::vector<Level> sections;
    for (int32_t c = FirstChild(level.node); c != -1; c = Next(c)) {
      if (--budget < 0) Corrupt();
      uint8_t type = Type(c);
      bool hasChildren = FirstChild(c) != -1;
      if (type != kRegKey) {
        char letter = type <= kRegFloat ? kLetters[type] : 'S';
        out += '"';
        out += NameView(c);
        out += "\"=";
        out += letter;
        out += ":\"";
        out += ValueView(c);
        out += "\"\r\n";
      }
      if (type == kRegKey || hasChildren) {
        // Every section line carries its whole path: a tree nested deeper
        // than any real one would make the text grow with the square of
        // its depth.
        if (level.path.size() > kMaxExportPath) {
          throw ERegistryError("Реестр: Ключи вложены слишком глубоко для выгрузки в текст.");
        }
        std::string path = level.path;
        path += '\\';
        path += NameView(c);
        sections.push_back({c, std::move(path)});
      }
    }
    // Pushed in reverse: sections come out in sibling order.
    for (auto it = sections.rbegin(); it != sections.rend(); ++it) stack.push_back(std::move(*it));
  }
  return out;
}

}  // namespace registry
