/*
 * Tests a heap that hands out zero-filled blocks from a memory region, which is either a private
 * byte block or a named region shared between managers. The region's first quarter holds a header
 * and a table of fragments, and the data area fills the rest. Alloc, AllocString and Free keep the
 * free-byte count, the fragment count and the high-water mark in step. PointerToOffset and
 * OffsetToPointer convert between pointers and offsets from the region's base.
 */
#include "registry/share_mem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/errors.h"

namespace registry {
namespace {

// A heap over a private block, formatted as a fresh region.
struct BlockHeap {
  // The 0xAA fill means the zero checks below only pass if the heap clears the memory itself.
  explicit BlockHeap(int32_t size, const std::string& name = "TESTHEAP")
      : bytes(static_cast<size_t>(size), 0xAA),
        heap(name, std::make_unique<MemoryRegion>(bytes.data(), size, true), nullptr) {}
  // This must be declared before heap: members are built in declaration order, and heap is given
  // bytes.data().
  std::vector<uint8_t> bytes;
  TShareMemManager heap;
};

// Measures from DataStart, not from Base as PointerToOffset does, so the first block's offset is
// 0.
int32_t Rel(const TShareMemManager& h, const void* p) {
  return static_cast<int32_t>(static_cast<const uint8_t*>(p) - h.DataStart());
}

TEST(ShareMemTest, FreshRegionHeader) {
  struct Case {
    int32_t size;
    int32_t capacity;
  } cases[] = {{5242880, 163835}, {163840, 5115}, {400, 7}};
  for (const Case& c : cases) {
    BlockHeap b(c.size, "AB\\CD\\EFGHIJK");
    const TShareMemManager& h = b.heap;
    EXPECT_EQ(h.FragmentCapacity(), c.capacity) << c.size;
    EXPECT_EQ(h.TotalSize(), c.size);
    EXPECT_EQ(h.FreeBytes(), c.size - c.size / 4);
    EXPECT_EQ(h.DataStart(), h.Base() + c.size / 4);
    EXPECT_EQ(h.AttachCount(), 1);
    EXPECT_EQ(h.FragmentsUsed(), 0);
    // -1 means no block has been used yet.
    EXPECT_EQ(h.HighWaterMark(), -1);
    // Slashes for backslashes, nine characters and a NUL in ten bytes.
    EXPECT_EQ(h.HeaderName(), "AB/CD/EFG");
    EXPECT_EQ(std::memcmp(h.Base(), "AB/CD/EFG\0\x08\x07", 12), 0);
    EXPECT_EQ(h.Name(), "AB/CD/EFGHIJK");
  }
}

TEST(ShareMemTest, AllocZeroFillsAndAccounts) {
  BlockHeap b(4000);
  TShareMemManager& h = b.heap;
  uint8_t* p = static_cast<uint8_t*>(h.Alloc(37));
  EXPECT_EQ(p, h.DataStart()) << "the first block lies at the start of the data area";
  for (int i = 0; i < 37; ++i) ASSERT_EQ(p[i], 0);
  char* s = h.AllocString("abc");
  EXPECT_STREQ(s, "abc");
  EXPECT_EQ(Rel(h, s), 37);
  // The data area is 4000 − 1000 = 3000 bytes. "abc" takes 4 of them, counting its NUL.
  EXPECT_EQ(h.FreeBytes(), 3000 - 37 - 4);
  EXPECT_EQ(h.FragmentsUsed(), 2);
  // The mark is the last used byte: the string occupies offsets 37..40.
  EXPECT_EQ(h.HighWaterMark(), 40);
  EXPECT_EQ(h.AllocString(""), nullptr);
  EXPECT_EQ(h.FragmentsUsed(), 2);
  EXPECT_EQ(h.Alloc(0), nullptr);
}

TEST(ShareMemTest, OffsetsAndPointers) {
  BlockHeap b(4000);
  TShareMemManager& h = b.heap;
  EXPECT_EQ(h.PointerToOffset(nullptr), -1);
  EXPECT_EQ(h.OffsetToPointer(-1), nullptr);
  EXPECT_EQ(h.OffsetToPointer(0), h.Base());
  EXPECT_EQ(h.OffsetToPointer(4000), h.Base() + 4000) << "the end itself is allowed";
  EXPECT_EQ(h.OffsetToPointer(4001), nullptr);
  EXPECT_EQ(h.PointerToOffset(h.Base() + 4000), 4000);
  EXPECT_EQ(h.PointerToOffset(h.Base() + 4001), -1);
  EXPECT_EQ(h.PointerToOffset(h.Base() - 1), -1);
  void* p = h.Alloc(8);
  EXPECT_EQ(h.OffsetToPointer(h.PointerToOffset(p)), p);
}

TEST(ShareMemTest, FreeOfTheHighestBlockLowersTheMark) {
  BlockHeap b(4000);
  TShareMemManager& h = b.heap;
  void* a = h.Alloc(10);
  void* c = h.Alloc(20);
  void* cWas = c;
  std::memset(c, 0x55, 20);
  h.Free(c);
  // Free takes the pointer by reference and sets it to null.
  EXPECT_EQ(c, nullptr);
  // Offset 9 is the last byte of the 10-byte block that is still held.
  EXPECT_EQ(h.HighWaterMark(), 9);
  EXPECT_EQ(h.FreeBytes(), 3000 - 10);
  EXPECT_EQ(static_cast<uint8_t*>(cWas)[5], 0) << "freed blocks are zero-filled";
  EXPECT_EQ(h.Alloc(5), cWas) << "the next block takes the freed place";
  // A pointer into a block (not its start) is ignored.
  void* inside = static_cast<uint8_t*>(a) + 1;
  h.Free(inside);
  // Only a block's start pointer is freed and nulled. An inner pointer changes nothing.
  EXPECT_NE(inside, nullptr);
  EXPECT_EQ(h.FragmentsUsed(), 2);
}

TEST(ShareMemTest, AppendModeDoesNotReuseLowerGaps) {
  BlockHeap b(4000);  // data area 3000 bytes
  TShareMemManager& h = b.heap;
  void* low = h.Alloc(1000);
  h.Alloc(1500);
  h.Free(low);  // a 1000-byte gap at the bottom, 500 bytes left at the top
  try {
    h.Alloc(600);
    FAIL() << "no exhaustion error";
  } catch (const base::EError& e) {
    // The largest gap is 1000 bytes, enough for 600, but append mode only looks above the mark,
    // where 500 bytes remain.
    EXPECT_EQ(e.Message(),
              "Исчерпаны ресурсы менеджера общей памяти: \r\rИмя менеджера: «TESTHEAP»\r\r"
              "Фрагменты (расп./предел): 1/120\rРазмеры (всего/свободно): 4000/1500\r"
              "Максимальный непрерывный фрамгмент: 1000\rЗатребован фрагмент: 600");
  }
  EXPECT_EQ(h.FragmentsUsed(), 1) << "a failed allocation leaves the heap unchanged";
  EXPECT_EQ(h.FreeBytes(), 1500);
  EXPECT_NE(h.Alloc(500), nullptr) << "what fits above the mark is still given";
}

TEST(ShareMemTest, FirstFitWithoutAppendMode) {
  BlockHeap b(4000);
  TShareMemManager& h = b.heap;
  // These are the two bytes right after the ten-byte name.
  std::memset(h.Base() + 10, 0, 2);  // another mode marker: first fit
  void* a = h.Alloc(100);
  void* c = h.Alloc(100);
  h.Alloc(100);
  h.Free(a);
  h.Free(c);  // gap [0, 199]
  // Blocks sat at 0, 100 and 200. Taking 150 at 0 leaves 150..199 free.
  EXPECT_EQ(Rel(h, h.Alloc(150)), 0);
  EXPECT_EQ(Rel(h, h.Alloc(60)), 300) << "50 bytes left below: the next gap that fits";
  EXPECT_EQ(Rel(h, h.Alloc(50)), 150);
  // The highest block ends at 359, so the space from 360 to 3000 is free.
  EXPECT_EQ(h.LargestFreeGap(), 3000 - 360);
}

TEST(ShareMemTest, FullTableRefusesWhateverIsFree) {
  BlockHeap b(400);  // capacity 7
  TShareMemManager& h = b.heap;
  for (int i = 0; i < 7; ++i) h.Alloc(1);
  EXPECT_EQ(h.FreeBytes(), 300 - 7);
  // 293 bytes are free, but all 7 table entries are in use.
  EXPECT_THROW(h.Alloc(1), base::EError);
}

TEST(ShareMemTest, NamedRegionIsSharedAndCounted) {
  auto first = std::make_unique<TShareMemManager>("SHARE\\MEM\\TEST", 65536);
  char* s = first->AllocString("shared");
  int32_t at = first->PointerToOffset(s);
  {
    TShareMemManager second("SHARE\\MEM\\TEST", 65536);
    EXPECT_EQ(second.AttachCount(), 2);
    EXPECT_STREQ(reinterpret_cast<char*>(second.OffsetToPointer(at)), "shared");
    EXPECT_EQ(second.FragmentsUsed(), 1);
  }
  EXPECT_EQ(first->AttachCount(), 1);
  first.reset();
  TShareMemManager again("SHARE\\MEM\\TEST", 65536);
  // A fresh region starts again at one holder with no fragments.
  EXPECT_EQ(again.AttachCount(), 1) << "the region went with its last holder";
  EXPECT_EQ(again.FragmentsUsed(), 0);
}

}  // namespace
}  // namespace registry
