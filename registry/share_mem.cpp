/*
 * Manages a heap inside a named shared-memory region that several processes map at once. The
 * region starts with a header, then a table of 8-byte fragment entries (start and end of each
 * block, relative to the data area, sorted by start), then the data area, which begins a quarter
 * of the way in. Alloc, Free and the header changes run under HeapLock, which nests within one
 * object and takes the named inter-process lock only at the outermost level. Open raises the
 * header's attach count and the destructor lowers it.
 */
#include "registry/share_mem.h"

#include <algorithm>
#include <cstring>

#include "base/errors.h"
#include "base/strings.h"

namespace registry {
namespace {

// Header fields after the ten-byte name: a u16 mode marker at 10, then i32 values; the high-water
// mark and fragment entries count from the data area, the rest are region offsets or counts.
constexpr int32_t kOffMarker = 10;
constexpr int32_t kOffHighWater = 12;
constexpr int32_t kOffTotal = 16;
constexpr int32_t kOffFree = 20;
constexpr int32_t kOffDataStart = 24;
constexpr int32_t kOffAttach = 28;
constexpr int32_t kOffCapacity = 32;
constexpr int32_t kOffUsed = 36;

// Region and lock names use forward slashes, so "a\b" and "a/b" name the same region.
std::string SlashName(const std::string& name) {
  std::string out = name;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

}  // namespace

std::string LockNameFor(const std::string& regionName) { return regionName + " -=- Lock"; }

// The named lock is held across Open, so formatting a fresh region and raising the attach count
// are never seen half-done by another process.
TShareMemManager::TShareMemManager(const std::string& name, int32_t size)
    : name_(SlashName(name)), lock_(OpenNamedLock(LockNameFor(SlashName(name)))) {
  HeapLock guard(*this);
  Open(OpenSharedRegion(name_, size));
}

TShareMemManager::TShareMemManager(const std::string& name, std::unique_ptr<SharedRegion> region,
                                   std::unique_ptr<NamedLock> lock)
    : name_(SlashName(name)), lock_(std::move(lock)) {
  HeapLock guard(*this);
  Open(std::move(region));
}

void TShareMemManager::Open(std::unique_ptr<SharedRegion> region) {
  region_ = std::move(region);
  base_ = region_->Base();
  mapped_ = region_->Size();
  if (region_->Created()) Format();
  // A region made by a caller with another size is used with the size its
  // header states; a header that claims more than is mapped is refused.
  int32_t total = Get(kOffTotal);
  int32_t data = Get(kOffDataStart);
  int32_t cap = Get(kOffCapacity);
  // The fragment table must fit between the header and the data area, and its used count must lie
  // within its capacity.
  if (mapped_ < kHeaderSize || total < kHeaderSize || total > mapped_ || data < kHeaderSize ||
      data > total || cap < 0 || cap > (data - kHeaderSize) / 8 || Get(kOffUsed) < 0 ||
      Get(kOffUsed) > cap) {
    // attached_ stays false, so the destructor does not lower the count of a region that was never
    // counted.
    region_.reset();
    base_ = nullptr;
    throw base::EError(base::Format("Не удалось открыть общую память %s", {name_}));
  }
  Set(kOffAttach, Get(kOffAttach) + 1);
  attached_ = true;
}

TShareMemManager::~TShareMemManager() {
  if (base_ && attached_) {
    HeapLock guard(*this);
    Set(kOffAttach, Get(kOffAttach) - 1);
    region_.reset();
    base_ = nullptr;
  }
}

void TShareMemManager::Reset() {
  HeapLock guard(*this);
  Format();
  Set(kOffAttach, 1);
}

// For a 131,072-byte region the data area starts at 32,768, 98,304 bytes are free and the table
// holds (32,768 - kHeaderSize) / 8 entries. At most nine name bytes are copied, so the tenth stays
// NUL.
void TShareMemManager::Format() {
  int32_t size = mapped_;
  std::memset(base_, 0, static_cast<size_t>(size));
  char headerName[10] = {};
  std::memcpy(headerName, name_.data(), std::min<size_t>(9, name_.size()));
  std::memcpy(base_, headerName, sizeof headerName);
  // Every freshly formatted region starts in append mode with no block yet (high-water -1).
  uint16_t marker = kAppendMode;
  std::memcpy(base_ + kOffMarker, &marker, 2);
  Set(kOffHighWater, -1);
  Set(kOffTotal, size);
  Set(kOffFree, size - size / 4);
  Set(kOffDataStart, size / 4);
  Set(kOffAttach, 0);
  Set(kOffCapacity, (size / 4 - kHeaderSize) / 8);
  Set(kOffUsed, 0);
}

int32_t TShareMemManager::Get(int32_t at) const {
  int32_t v;
  std::memcpy(&v, base_ + at, 4);
  return v;
}

void TShareMemManager::Set(int32_t at, int32_t v) { std::memcpy(base_ + at, &v, 4); }

bool TShareMemManager::AppendMode() const {
  uint16_t marker;
  std::memcpy(&marker, base_ + kOffMarker, 2);
  return marker == kAppendMode;
}

// Only the outermost Lock and Unlock reach the named lock; with a null lock_ only the depth
// changes.
void TShareMemManager::Lock() {
  if (lockDepth_++ == 0 && lock_) lock_->Lock();
}

void TShareMemManager::Unlock() {
  if (--lockDepth_ == 0 && lock_) lock_->Unlock();
}

// Finds where an n-byte block goes: the table index its entry takes and its first and last
// data-area byte; false when the table is full or the block would reach past the region.
bool TShareMemManager::FindGap(int32_t n, int32_t* index, int32_t* start, int32_t* end) const {
  int32_t used = Get(kOffUsed);
  if (used >= Get(kOffCapacity)) return false;
  int64_t total = Get(kOffTotal);
  int64_t high = Get(kOffHighWater);
  int64_t s = 0, e = n - 1;
  int32_t idx = 0;
  // With high-water 86 and n 10 the block is 87..96 at the end of the table; if that fails the end
  // check below, no lower gap is tried.
  if (AppendMode() && n < total - high) {
    // Append mode places the block after the highest one and never falls
    // back to a lower gap.
    s = high + 1;
    e = high + n;
    idx = used;
  } else {
    // First fit: with blocks 0..36 and 50..86 and n 10, 0..9 overlaps the first block, then 37..46
    // ends before 50, so the block is 37..46 at index 1.
    bool stopped = false;
    for (int32_t i = 0; i < used; ++i) {
      if (e < FragStart(i)) {
        idx = i;
        stopped = true;
        break;
      }
      s = int64_t(FragEnd(i)) + 1;
      e = int64_t(FragEnd(i)) + n;
    }
    if (!stopped) idx = used;
  }
  // The data area covers region bytes dataStart..total-1, so the block's last byte e must stay
  // below total - dataStart.
  if (s < 0 || int64_t(Get(kOffDataStart)) + e >= total) return false;
  *index = idx;
  *start = static_cast<int32_t>(s);
  *end = static_cast<int32_t>(e);
  return true;
}

void* TShareMemManager::Alloc(int32_t n) {
  if (n <= 0) return nullptr;
  HeapLock guard(*this);
  int32_t idx, s, e;
  if (!FindGap(n, &idx, &s, &e)) throw base::EError(ExhaustionMessage(n));
  int32_t used = Get(kOffUsed);
  uint8_t* table = base_ + kHeaderSize;
  // Shifting the later entries up keeps the table sorted by start, which Free's binary search
  // relies on.
  std::memmove(table + 8 * (idx + 1), table + 8 * idx, static_cast<size_t>(used - idx) * 8);
  Set(kHeaderSize + 8 * idx, s);
  Set(kHeaderSize + 8 * idx + 4, e);
  Set(kOffUsed, used + 1);
  Set(kOffFree, Get(kOffFree) - n);
  if (AppendMode() && e > Get(kOffHighWater)) Set(kOffHighWater, e);
  uint8_t* p = DataStart() + s;
  // The zero fill also gives AllocString's copy its terminating NUL.
  std::memset(p, 0, static_cast<size_t>(n));
  return p;
}

// An empty text gets no block and null, which the tree stores as offset -1.
char* TShareMemManager::AllocString(std::string_view text) {
  if (text.empty()) return nullptr;
  char* p = static_cast<char*>(Alloc(static_cast<int32_t>(text.size() + 1)));
  std::memcpy(p, text.data(), text.size());
  return p;
}

// A pointer that is not the start of a listed block is left unchanged and nothing is freed.
void TShareMemManager::Free(void*& p) {
  if (!p) return;
  HeapLock guard(*this);
  int64_t rel = static_cast<const uint8_t*>(p) - DataStart();
  int32_t used = Get(kOffUsed);
  // The table is sorted by start: the first entry whose start >= rel.
  int32_t lo = 0, hi = used;
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (FragStart(mid) < rel) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo >= used || FragStart(lo) != rel) return;
  int32_t s = FragStart(lo), e = FragEnd(lo);
  // Only freeing the highest block lowers the mark, and only to just below that block; gaps freed
  // lower down stay unused while append placement succeeds.
  if (AppendMode() && e == Get(kOffHighWater)) Set(kOffHighWater, s - 1);
  uint8_t* table = base_ + kHeaderSize;
  std::memmove(table + 8 * lo, table + 8 * (lo + 1), static_cast<size_t>(used - lo - 1) * 8);
  std::memset(table + 8 * (used - 1), 0, 8);
  Set(kOffUsed, used - 1);
  Set(kOffFree, Get(kOffFree) + (e - s + 1));
  // The table only ever holds blocks inside the data area; a damaged entry
  // is not followed outside the view.
  if (s >= 0 && e >= s && int64_t(Get(kOffDataStart)) + e < mapped_) {
    // Freed bytes are cleared, as Alloc clears new ones.
    std::memset(DataStart() + s, 0, static_cast<size_t>(e - s + 1));
  }
  p = nullptr;
}

// Offsets from 0 up to and including TotalSize() are accepted; anything else gives null, as
// PointerToOffset gives -1.
uint8_t* TShareMemManager::OffsetToPointer(int32_t offset) const {
  if (offset < 0 || offset > TotalSize()) return nullptr;
  return base_ + offset;
}

int32_t TShareMemManager::PointerToOffset(const void* p) const {
  if (!p) return -1;
  const uint8_t* q = static_cast<const uint8_t*>(p);
  if (q < base_ || q > base_ + TotalSize()) return -1;
  return static_cast<int32_t>(q - base_);
}

int32_t TShareMemManager::AttachCount() const { return Get(kOffAttach); }
uint8_t* TShareMemManager::DataStart() const { return base_ + Get(kOffDataStart); }
int32_t TShareMemManager::TotalSize() const { return Get(kOffTotal); }
int32_t TShareMemManager::FreeBytes() const { return Get(kOffFree); }
int32_t TShareMemManager::FragmentsUsed() const { return Get(kOffUsed); }
int32_t TShareMemManager::FragmentCapacity() const { return Get(kOffCapacity); }
int32_t TShareMemManager::HighWaterMark() const { return Get(kOffHighWater); }

std::string TShareMemManager::HeaderName() const {
  const char* p = reinterpret_cast<const char*>(base_);
  return std::string(p, strnlen(p, 9));
}

// Takes the largest of the gap before the first block, those between neighbours and the one after
// the last. A 98,304-byte data area with blocks 0..36 and 50..86 gives 0, 13 and 98,217, so
// 98,217.
int32_t TShareMemManager::LargestFreeGap() const {
  int32_t used = Get(kOffUsed);
  if (used == 0) return FreeBytes();
  int64_t best = FragStart(0);
  for (int32_t i = 1; i < used; ++i) {
    best = std::max<int64_t>(best, int64_t(FragStart(i)) - FragEnd(i - 1) - 1);
  }
  int64_t dataSize = int64_t(TotalSize()) - Get(kOffDataStart);
  best = std::max<int64_t>(best, dataSize - FragEnd(used - 1) - 1);
  return static_cast<int32_t>(best);
}

std::string TShareMemManager::ExhaustionMessage(int32_t n) const {
  return base::Format(
      "Исчерпаны ресурсы менеджера общей памяти: \r\rИмя менеджера: «%s»\r\r"
      "Фрагменты (расп./предел): %d/%d\rРазмеры (всего/свободно): %d/%d\r"
      "Максимальный непрерывный фрамгмент: %d\rЗатребован фрагмент: %d",
      {HeaderName(), FragmentsUsed(), FragmentCapacity(), TotalSize(), FreeBytes(),
       LargestFreeGap(), n});
}

}  // namespace registry
