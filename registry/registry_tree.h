// The key tree of the product registry as it lies in a shared-memory heap.
// Every process that opens the same registry file sees the same tree; all
// links are offsets from the start of the main region, -1 meaning none.
//
// Key node (37 bytes, packed, little-endian):
//    0 i32 parent (-1 only for the root)     20 i32 last child
//    4 i32 next sibling                      24 i32 name (NUL-terminated string)
//    8 i32 previous sibling                  28 i32 value (string; -1 when empty)
//   12 i32 child count                       32 u8  type (TRegType)
//   16 i32 first child                       33 i32 first subscriber entry
// Subscriber entry (12 bytes, in the notification heap, offsets from its
// start): next i32, previous i32, window u32. A change of a node's value
// posts message 0x527 (wParam 0, lParam = the node's offset) to each.
//
// Children are kept in ascending name order (collate.h); names are unique
// among siblings. The root is the first block of a fresh heap, so it lies at
// the start of the data area in every process.
//
// This is the platform-free core of TShareRegistry: the tree operations, the
// key-path rules and the text import. Callers hold the heap's lock around
// every operation (TShareRegistry does).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "registry/share_mem.h"

namespace registry {

// Every failure of the registry.
class ERegistryError : public base::EError {
 public:
  using EError::EError;
};

enum TRegType : uint8_t {
  kRegKey = 0,
  kRegString = 1,
  kRegInteger = 2,
  kRegBoolean = 3,
  kRegDateTime = 4,
  kRegFloat = 5,
};

constexpr int32_t kNodeSize = 37;
constexpr int32_t kSubscriberSize = 12;
constexpr uint32_t kRegistryChangedMessage = 0x527;
// Names and values longer than this cannot be stored in a registry file.
constexpr size_t kMaxNameOrValue = 1024;

// "Тевра-Софт", the default root name.
extern const char kDefaultRootName[];
// "(По умолчанию)", the child that holds a key's default value.
extern const char kDefaultValueName[];

// True when every character may appear in a key name or path.
bool KeyNameCharsValid(std::string_view name);

class TRegistryTree {
 public:
  // `notify` may be null: values then change without notifications.
  TRegistryTree(TShareMemManager& heap, TShareMemManager* notify);

  // Allocates the root of a fresh heap ("Тевра-Софт", no value) and makes it
  // current.
  void CreateRoot();
  // Takes the root at the start of the data area (a heap another opener
  // filled) and makes it current.
  void AttachRoot();

  int32_t Root() const { return root_; }
  // The root node's name when it is exactly ten characters long, otherwise
  // "Тевра-Софт".
  std::string RootName() const;

  // Node fields. A node offset that does not lead to a whole node inside the
  // region raises "Испорченный ключ (нет заголовка)".
  int32_t Parent(int32_t node) const { return Field(node, kOffParent); }
  int32_t Next(int32_t node) const { return Field(node, kOffNext); }
  int32_t Previous(int32_t node) const { return Field(node, kOffPrevious); }
  int32_t ChildCount(int32_t node) const { return Field(node, kOffChildCount); }
  int32_t FirstChild(int32_t node) const { return Field(node, kOffFirstChild); }
  int32_t LastChild(int32_t node) const { return Field(node, kOffLastChild); }
  int32_t Subscribers(int32_t node) const { return Field(node, kOffSubscribers); }
  uint8_t Type(int32_t node) const;
  void SetType(int32_t node, uint8_t type);
  std::string Name(int32_t node) const;
  std::string Value(int32_t node) const;  // empty when none
  // The same, pointing into the heap: valid until the node changes.
  std::string_view NameView(int32_t node) const;
  std::string_view ValueView(int32_t node) const;
  // Replaces the root's name (when a file is loaded) by what comes before
  // the first NUL of `name`; an empty name gives "Тевра-Софт".
  void RenameRoot(std::string_view name);

  // The child of that name, -1 when none; an empty name finds the node.
  int32_t FindChild(int32_t node, std::string_view name) const;
  // A new child (checked name, no value). With `append` or as the first
  // child it goes last; otherwise into its sorted place.
  int32_t CreateChild(int32_t node, std::string_view name, bool append);
  // Stores a value (none when empty) unless the node already has this
  // non-empty value; with `notify` posts the change to the subscribers.
  void SetValue(int32_t node, std::string_view value, bool notify);
  void SetSubscribers(int32_t node, int32_t first) { SetField(node, kOffSubscribers, first); }

  // Key paths. Normalises `path` into the form rooted at RootName(); false
  // when it is not a key path of this registry. Raises "Реестр:
  // Недопустимые символы в имени ключа '%s'." for a valid path with a
  // forbidden character.
  bool NormalizeKeyPath(std::string_view path, std::string* out) const;

  // The session of one registry object: the current key and the modified
  // flag.
  int32_t CurrentKey() const { return current_; }
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

  // Makes the key at `path` current, creating missing keys.
  void OpenKey(std::string_view path);
  // Sets a value under the current key; an empty name is the key's default
  // value "(По умолчанию)".
  void WriteString(std::string_view name, std::string_view value);
  // Applies registry text (Windows-1251, the import format).
  void ImportText(std::string_view text);
  // The tree as registry text: a section for the root and for every key
  // that is of type 0 or has children, each followed by its valued leaf
  // children as "name"=T:"value". Importing it into an empty registry gives
  // the same tree, as long as no name holds "=" and no value has line
  // breaks or surrounding blanks, and no key of type 0 carries a value.
  std::string ExportText() const;

  TShareMemManager& Heap() const { return heap_; }
  // More nodes than this cannot exist; walks stop there on a damaged tree.
  int32_t MaxNodes() const;

 private:
  // Offsets of a key node's fields (the layout above).
  static constexpr int kOffParent = 0;
  static constexpr int kOffNext = 4;
  static constexpr int kOffPrevious = 8;
  static constexpr int kOffChildCount = 12;
  static constexpr int kOffFirstChild = 16;
  static constexpr int kOffLastChild = 20;
  static constexpr int kOffName = 24;
  static constexpr int kOffValue = 28;
  static constexpr int kOffType = 32;
  static constexpr int kOffSubscribers = 33;

  uint8_t* NodePtr(int32_t node) const;
  int32_t Field(int32_t node, int at) const;
  void SetField(int32_t node, int at, int32_t v);
  // The NUL-terminated string at a region offset; false when the offset or
  // the string does not lie inside the region.
  bool StringAt(int32_t offset, std::string_view* out) const;
  void LinkLast(int32_t parent, int32_t child);
  void LinkBefore(int32_t parent, int32_t before, int32_t child);
  void Notify(int32_t node);

  TShareMemManager& heap_;
  TShareMemManager* notify_;
  int32_t root_ = -1;
  int32_t current_ = -1;
  bool modified_ = false;
};

}  // namespace registry
