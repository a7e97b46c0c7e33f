// The registry disk file, read and written by our own code.
//
//   signature  84 bytes  "Tevra-Soft(R) software registry(TM) disk file. Never
//                        edit by third-party software." CR LF
//   version     8 bytes  "TSSR-1.0"
//   the root's node record, which holds its descendants
// Node record (little-endian, strings Windows-1251 without terminator):
//   u32 name length, name bytes; u32 value length (0: none), value bytes;
//   u8 type; u32 child count; the child records in sibling order.
// Names and values are at most 1,024 bytes. A reader ignores the first five
// signature bytes; the version must match exactly. Zero bytes may follow the
// root record: a writer that shrinks the file pads the old length with zeros
// in the same write before it cuts the file, so a writer stopped between the
// two leaves the new tree whole.
//
// A writer of this system also puts the whole new file beside the file
// first, as a pending copy (the file's bytes, then "TSSR-CPY", their length
// and their CRC-32, both u32), and marks the file with kWritingMark in the
// first five bytes while it writes the file in place. A file that carries
// the mark, or does not load, next to a complete pending copy was left by a
// writer that was stopped: the copy is the tree (share_registry.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/env.h"
#include "registry/registry_tree.h"

namespace registry {

extern const std::string_view kRegistrySignature;  // 84 bytes
extern const std::string_view kRegistryVersion;    // 8 bytes

// Loads a file into a tree whose root was just created (and nothing else):
// renames the root, sets its value and type and builds its descendants.
// Raises ERregistryError for a file of another kind or version, for a file
// that cannot be read, and for a damaged file (cut short, a length above
// 1,024 or past the end, a child count the rest of the file cannot hold,
// bytes other than zeros after the root record, two siblings of one name); `fileName` goes
// into the messages. Heap exhaustion comes from the heap.
void LoadTree(TRegistryTree& tree, base::ReadableFile& source, const std::string& fileName);

// The whole file for the tree as it is now (callers hold the heap's lock).
std::string SaveTree(const TRegistryTree& tree);

// The file of a fresh registry: an empty root "Тевра-Софт".
std::string EmptyRegistryFile();

// The first five bytes of a file while a writer writes it in place.
extern const std::string_view kWritingMark;
// A pending copy of the file's bytes, and back: false for a copy that is
// cut short or damaged.
std::string PendingCopyOf(std::string_view file);
bool FileFromPendingCopy(std::string_view copy, std::string* file);

}  // namespace registry
