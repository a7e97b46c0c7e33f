#include "registry/disk_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "base/app_messages.h"
#include "base/strings.h"
#include "registry/collate.h"

namespace registry {

const std::string_view kRegistrySignature =
    "Tevra-Soft(R) software registry(TM) disk file. Never edit by third-party software.\r\n";
const std::string_view kRegistryVersion = "TSSR-1.0";
const std::string_view kWritingMark = "~TSW~";

static_assert(sizeof("Tevra-Soft(R) software registry(TM) disk file. Never edit by third-party "
                     "software.\r\n") == 85);

namespace {

// The smallest node record: two lengths, the type and the child count.
constexpr uint64_t kMinRecord = 4 + 4 + 1 + 4;
// Pending window messages are let through every so many records while a
// long file loads.
constexpr int kRecordsPerMessagePump = 64;

enum class Damage {
  kCutShort,
  kNameTooLong,
  kValueTooLong,
  kTooManyChildren,
  kTrailingBytes,
  kDuplicateName,
};

std::string DamageText(Damage d) {
  switch (d) {
    case Damage::kCutShort:
      return "файл обрывается";
    case Damage::kNameTooLong:
      return "длина имени раздела больше 1024";
    case Damage::kValueTooLong:
      return "длина значения больше 1024";
    case Damage::kTooManyChildren:
      return "число подразделов больше, чем может поместиться в файле";
    case Damage::kTrailingBytes:
      return "после последнего раздела есть лишние данные";
    case Damage::kDuplicateName:
      return "два раздела с одним именем";
  }
  return std::string();
}

// Buffered, bounded reading of the source.
class Reader {
 public:
  Reader(base::ReadableFile& source, const std::string& fileName)
      : source_(source), fileName_(fileName), size_(source.Size()) {}

  uint64_t Offset() const { return offset_; }
  uint64_t Remaining() const { return size_ - offset_; }

  [[noreturn]] void Fail(Damage d, uint64_t at) const {
    throw ERegistryError(base::Format(
        "Реестр: Файл реестра программных продуктов Тевра-Софт %s повреждён: %s (смещение %d).",
        {fileName_, DamageText(d), static_cast<unsigned long long>(at)}));
  }

  // False when fewer than n bytes are left.
  bool Read(void* out, size_t n) {
    if (n > Remaining()) return false;
    uint8_t* dst = static_cast<uint8_t*>(out);
    while (n > 0) {
      if (pos_ == buf_.size()) Fill();
      size_t take = std::min(n, buf_.size() - pos_);
      std::memcpy(dst, buf_.data() + pos_, take);
      pos_ += take;
      offset_ += take;
      dst += take;
      n -= take;
    }
    return true;
  }
  uint32_t U32() {
    uint8_t b[4];
    if (!Read(b, 4)) Fail(Damage::kCutShort, offset_);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  uint8_t U8() {
    uint8_t b;
    if (!Read(&b, 1)) Fail(Damage::kCutShort, offset_);
    return b;
  }
  // True when every byte from here to the end is zero.
  bool RestIsZero() {
    uint8_t chunk[4096];
    while (Remaining() > 0) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof chunk, Remaining()));
      Read(chunk, n);
      if (std::any_of(chunk, chunk + n, [](uint8_t b) { return b != 0; })) return false;
    }
    return true;
  }
  std::string Text(Damage tooLong) {
    uint64_t at = offset_;
    uint32_t n = U32();
    if (n > kMaxNameOrValue) Fail(tooLong, at);
    std::string s(n, '\0');
    if (!Read(s.data(), n)) Fail(Damage::kCutShort, offset_);
    return s;
  }

 private:
  void Fill() {
    buf_.resize(static_cast<size_t>(std::min<uint64_t>(64 * 1024, Remaining())));
    size_t got = 0;
    if (!source_.ReadAt(offset_, buf_.data(), buf_.size(), &got) || got != buf_.size()) {
      throw ERegistryError(
          base::Format("Реестр: Не удалось прочитать файл реестра %s.", {fileName_}));
    }
    pos_ = 0;
  }

  base::ReadableFile& source_;
  const std::string& fileName_;
  uint64_t size_;
  uint64_t offset_ = 0;
  std::vector<uint8_t> buf_;
  size_t pos_ = 0;
};

void PutU32(std::string& out, uint32_t v) {
  char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
               char((v >> 24) & 0xFF)};
  out.append(b, 4);
}

void PutRecordHead(std::string& out, std::string_view name, std::string_view value,
                   uint8_t type) {
  PutU32(out, static_cast<uint32_t>(name.size()));
  out.append(name);
  PutU32(out, static_cast<uint32_t>(value.size()));
  out.append(value);
  out += static_cast<char>(type);
}

constexpr std::string_view kCopyTag = "TSSR-CPY";

uint32_t Crc32(std::string_view bytes) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (char ch : bytes) crc = table[(crc ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

uint32_t GetU32(std::string_view at) {
  return uint32_t(uint8_t(at[0])) | uint32_t(uint8_t(at[1])) << 8 |
         uint32_t(uint8_t(at[2])) << 16 | uint32_t(uint8_t(at[3])) << 24;
}

}  // namespace

std::string PendingCopyOf(std::string_view file) {
  std::string out(file);
  out.append(kCopyTag);
  PutU32(out, static_cast<uint32_t>(file.size()));
  PutU32(out, Crc32(file));
  return out;
}

bool FileFromPendingCopy(std::string_view copy, std::string* file) {
  const size_t tail = kCopyTag.size() + 8;
  if (copy.size() < tail) return false;
  const std::string_view bytes = copy.substr(0, copy.size() - tail);
  const std::string_view trailer = copy.substr(bytes.size());
  if (trailer.substr(0, kCopyTag.size()) != kCopyTag ||
      GetU32(trailer.substr(kCopyTag.size())) != bytes.size() ||
      GetU32(trailer.substr(kCopyTag.size() + 4)) != Crc32(bytes)) {
    return false;
  }
  file->assign(bytes);
  return true;
}

void LoadTree(TRegistryTree& tree, base::ReadableFile& source, const std::string& fileName) {
  Reader in(source, fileName);
  char head[84 + 8];
  bool wholeSignature = in.Read(head, kRegistrySignature.size());
  if (!wholeSignature ||
      std::string_view(head + 5, 79) != kRegistrySignature.substr(5)) {
    throw ERegistryError(base::Format(
        "Реестр: Файл %s не является файлом реестра программных продуктов Тевра-Софт",
        {fileName}));
  }
  if (!in.Read(head + 84, 8) || std::string_view(head + 84, 8) != kRegistryVersion) {
    throw ERegistryError(base::Format(
        "Реестр: Файл реестра программных продуктов Тевра-Софт %s имеет версию, отличную от "
        "версии, поддерживаемой программой",
        {fileName}));
  }
  HeapLock guard(tree.Heap());
  int32_t root = tree.Root();
  tree.RenameRoot(in.Text(Damage::kNameTooLong));
  tree.SetValue(root, in.Text(Damage::kValueTooLong), false);
  tree.SetType(root, in.U8());

  // An explicit stack: a file nests as deep as it likes without using up
  // the thread's stack.
  struct Level {
    int32_t node;
    uint32_t childrenLeft;
  };
  std::vector<Level> stack;
  auto pushChildren = [&](int32_t node) {
    uint64_t at = in.Offset();
    uint32_t count = in.U32();
    if (uint64_t(count) * kMinRecord > in.Remaining()) in.Fail(Damage::kTooManyChildren, at);
    if (count > 0) stack.push_back({node, count});
  };
  int records = 0;
  pushChildren(root);
  while (!stack.empty()) {
    if (stack.back().childrenLeft == 0) {
      stack.pop_back();
      continue;
    }
    --stack.back().childrenLeft;
    int32_t parent = stack.back().node;
    uint64_t at = in.Offset();
    std::string name = in.Text(Damage::kNameTooLong);
    // The file is in sibling order: each child goes last. A file written
    // with another comparison is put in this system's order instead.
    int32_t last = tree.LastChild(parent);
    int32_t child;
    if (last == -1 || CompareKeyNames(tree.NameView(last), name) < 0) {
      child = tree.CreateChild(parent, name, true);
    } else {
      if (tree.FindChild(parent, name) != -1) in.Fail(Damage::kDuplicateName, at);
      child = tree.CreateChild(parent, name, false);
    }
    tree.SetValue(child, in.Text(Damage::kValueTooLong), false);
    tree.SetType(child, in.U8());
    pushChildren(child);
    if (++records % kRecordsPerMessagePump == 0) base::ProcessPendingMessages();
  }
  // Zero bytes after the root record are the padding of a flush that was
  // stopped before it cut the file to the new tree's length; anything else
  // is a tree the counts do not describe.
  const uint64_t end = in.Offset();
  if (!in.RestIsZero()) in.Fail(Damage::kTrailingBytes, end);
}

std::string SaveTree(const TRegistryTree& tree) {
  std::string out;
  out.reserve(static_cast<size_t>(tree.Heap().TotalSize() - tree.Heap().FreeBytes()) / 2 + 256);
  out.append(kRegistrySignature);
  out.append(kRegistryVersion);
  struct Level {
    size_t countAt;  // where this node's child count goes
    uint32_t count;
    int32_t nextChild;
  };
  std::vector<Level> stack;
  int32_t budget = tree.MaxNodes();
  auto putNode = [&](int32_t node) {
    if (--budget < 0) throw ERegistryError("Испорченный ключ (нет заголовка)");
    PutRecordHead(out, tree.NameView(node), tree.ValueView(node), tree.Type(node));
    stack.push_back({out.size(), 0, tree.FirstChild(node)});
    PutU32(out, 0);
  };
  putNode(tree.Root());
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.nextChild == -1) {
      // The count written is the number of records that follow, whatever
      // the node's counter says.
      uint32_t n = top.count;
      for (int i = 0; i < 4; ++i) out[top.countAt + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
      stack.pop_back();
      continue;
    }
    int32_t child = top.nextChild;
    ++top.count;
    top.nextChild = tree.Next(child);
    putNode(child);
  }
  return out;
}

std::string EmptyRegistryFile() {
  std::string out;
  out.append(kRegistrySignature);
  out.append(kRegistryVersion);
  PutRecordHead(out, kDefaultRootName, "", kRegKey);
  PutU32(out, 0);
  return out;
}

}  // namespace registry
