// TShareMemManager: a small heap inside a named shared memory region, so
// that every process of the product family that opens the same name sees
// and changes the same data. Blocks are handed out zero-filled; everything
// stored in the region refers to other parts of it by offset, because each
// process maps the region at its own address.
//
// Region layout (little-endian, offsets from the region start):
//    0  char[10] manager name: the first 9 characters of the opening name
//   10  u16      mode marker; 0x0708 switches on append mode
//   12  i32      high-water mark (data-relative end of the highest block
//                placed in append mode), -1 when none
//   16  i32      total size of the region
//   20  i32      free bytes in the data area
//   24  i32      data-area start (region offset) = size div 4
//   28  i32      attach count (manager objects attached, in all processes)
//   32  i32      fragment-table capacity = (size div 4 - 40) div 8
//   36  i32      fragments in use
//   40  pairs (start i32, end i32), data-relative, inclusive, sorted by
//       start, not overlapping: one per allocated block
// The first quarter holds the header and the table, the rest is data.
//
// The heap algorithm works on any block of memory (MemoryRegion); the named
// region and the cross-process lock come from the platform (shared_region.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "registry/shared_region.h"

namespace registry {

class TShareMemManager {
 public:
  static constexpr uint16_t kAppendMode = 0x0708;
  static constexpr int32_t kHeaderSize = 40;

  // Opens or creates the named region of `size` bytes (backslashes in the
  // name become slashes), formats it when this call created it, and
  // attaches. Raises base::EError when the region cannot be opened.
  TShareMemManager(const std::string& name, int32_t size);
  // Works over a region the caller provides (tests, the fuzz target):
  // formats it when region->Created(), then attaches. `lock` may be null.
  TShareMemManager(const std::string& name, std::unique_ptr<SharedRegion> region,
                   std::unique_ptr<NamedLock> lock);
  // Detaches (attach count - 1) and releases the mapping.
  ~TShareMemManager();
  TShareMemManager(const TShareMemManager&) = delete;
  TShareMemManager& operator=(const TShareMemManager&) = delete;

  // A zero-filled block of exactly n bytes (n > 0; nullptr for n <= 0).
  // Raises the exhaustion error, leaving the heap unchanged, when no gap
  // fits.
  void* Alloc(int32_t n);
  // nullptr for an empty text; otherwise a block with the text and a NUL.
  char* AllocString(std::string_view text);
  // Releases the block that starts at p, zero-fills it and sets p to
  // nullptr. A pointer that is not the start of a block is ignored.
  void Free(void*& p);

  // nullptr for a negative offset or one beyond the end (the end itself is
  // allowed).
  uint8_t* OffsetToPointer(int32_t offset) const;
  // -1 for nullptr or a pointer outside [base, base + size].
  int32_t PointerToOffset(const void* p) const;

  int32_t AttachCount() const;
  uint8_t* DataStart() const;
  uint8_t* Base() const { return base_; }
  int32_t TotalSize() const;
  int32_t FreeBytes() const;
  int32_t FragmentsUsed() const;
  int32_t FragmentCapacity() const;
  int32_t HighWaterMark() const;
  int32_t LargestFreeGap() const;
  std::string HeaderName() const;  // the 9-character name in the header
  const std::string& Name() const { return name_; }

  // Formats the region afresh, dropping every block; this object stays
  // attached as the only one. For a region whose contents are known to be
  // unusable and that nobody else has attached to (its loader died).
  void Reset();

  // The cross-process lock of this region; recursive for this object. Heap
  // changes take it themselves; callers take it around a whole change of
  // the data they keep in the heap (and around reading a snapshot).
  void Lock();
  void Unlock();

  // The exhaustion message for a request of n bytes.
  std::string ExhaustionMessage(int32_t n) const;

 private:
  void Open(std::unique_ptr<SharedRegion> region);
  void Format();
  int32_t Get(int32_t at) const;
  void Set(int32_t at, int32_t v);
  // The header's mode marker says append mode.
  bool AppendMode() const;
  int32_t FragStart(int32_t i) const { return Get(kHeaderSize + 8 * i); }
  int32_t FragEnd(int32_t i) const { return Get(kHeaderSize + 8 * i + 4); }
  // Gap search: false when no gap fits; otherwise the insertion index and
  // the data-relative range.
  bool FindGap(int32_t n, int32_t* index, int32_t* start, int32_t* end) const;

  std::string name_;
  std::unique_ptr<NamedLock> lock_;
  std::unique_ptr<SharedRegion> region_;
  uint8_t* base_ = nullptr;
  int32_t mapped_ = 0;  // bytes of this process's view
  int lockDepth_ = 0;
  bool attached_ = false;
};

// Holds a manager's lock for a scope.
class HeapLock {
 public:
  explicit HeapLock(TShareMemManager& heap) : heap_(heap) { heap_.Lock(); }
  ~HeapLock() { heap_.Unlock(); }
  HeapLock(const HeapLock&) = delete;
  HeapLock& operator=(const HeapLock&) = delete;

 private:
  TShareMemManager& heap_;
};

}  // namespace registry
