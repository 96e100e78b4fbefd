#include "Core/base/SheetArena.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include <sys/mman.h>

#include "Core/base/SheetArenaPause.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VEXILO_ARENA_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define VEXILO_ARENA_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define VEXILO_ARENA_POISON(address, size) ((void)(address), (void)(size))
#define VEXILO_ARENA_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace Vexilo {

namespace {

constexpr int kBlockShift = 16;
constexpr size_t kBlockSize = size_t(1) << kBlockShift;  // also the alignment of a block
constexpr size_t kGrain = 8;
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kRedZone = 16;  // poisoned room after each object, so that overruns are seen
#else
constexpr size_t kRedZone = 0;
#endif

thread_local TSheetArenaScope* t_scope = nullptr;
thread_local TSheetArenaFreeBatch* t_batch = nullptr;

constexpr size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

// The room an object of the size takes in a block, red zone included.
constexpr size_t RoomOf(size_t size) { return AlignUp(size + kRedZone, kGrain); }

void*& LinkOf(void* room) { return *static_cast<void**>(room); }

// Which 64 KiB stretches of the address space are blocks: one bit per stretch, in leaves of 2^16
// bits (8 KiB, made when first needed and kept) under a root of 2^16 leaves, which covers the
// 48-bit addresses a process is given. A delete asks it without touching memory outside its object.
constexpr int kLeafShift = 16;
constexpr uintptr_t kAddressLimit = uintptr_t(1) << (kBlockShift + kLeafShift + 16);
std::atomic<std::atomic<uint64_t>*> g_blockMap[size_t(1) << 16];

std::atomic<uint64_t>& MapWordOf(uintptr_t address, std::atomic<uint64_t>* leaf) {
  return leaf[((address >> kBlockShift) & ((uintptr_t(1) << kLeafShift) - 1)) / 64];
}
uint64_t MapBitOf(uintptr_t address) { return uint64_t(1) << ((address >> kBlockShift) % 64); }

// Marks the block's stretch; false when its address lies beyond what the map covers.
bool MapBlock(const void* block) {
  const auto address = reinterpret_cast<uintptr_t>(block);
  if (address >= kAddressLimit) return false;
  std::atomic<std::atomic<uint64_t>*>& root = g_blockMap[address >> (kBlockShift + kLeafShift)];
  std::atomic<uint64_t>* leaf = root.load(std::memory_order_acquire);
  if (leaf == nullptr) {
    constexpr size_t kWords = (size_t(1) << kLeafShift) / 64;
    auto* made = static_cast<std::atomic<uint64_t>*>(std::calloc(kWords, sizeof(uint64_t)));
    if (made == nullptr) return false;
    if (root.compare_exchange_strong(leaf, made, std::memory_order_acq_rel)) {
      leaf = made;
    } else {
      std::free(made);  // another thread made the leaf first
    }
  }
  MapWordOf(address, leaf).fetch_or(MapBitOf(address), std::memory_order_release);
  return true;
}

void UnmapBlock(const void* block) {
  const auto address = reinterpret_cast<uintptr_t>(block);
  std::atomic<uint64_t>* leaf = g_blockMap[address >> (kBlockShift + kLeafShift)].load(std::memory_order_acquire);
  MapWordOf(address, leaf).fetch_and(~MapBitOf(address), std::memory_order_release);
}

// The block the object lies in, or nullptr for an object of its own on the heap.
TSheetArenaScope::TBlock* BlockOf(const void* object) {
  const auto address = reinterpret_cast<uintptr_t>(object);
  if (address >= kAddressLimit) return nullptr;
  std::atomic<uint64_t>* leaf = g_blockMap[address >> (kBlockShift + kLeafShift)].load(std::memory_order_acquire);
  if (leaf == nullptr || (MapWordOf(address, leaf).load(std::memory_order_acquire) & MapBitOf(address)) == 0)
    return nullptr;
  return reinterpret_cast<TSheetArenaScope::TBlock*>(address & ~(kBlockSize - 1));
}

// A load that goes past its first blocks takes the others from stretches of 2 MiB mapped at once
// and advised to lie in huge pages: the first write to each page the system gives a process costs
// far more than the write (the page is cleared, and under a virtual machine mapped once more), and
// a huge page comes in one step where 512 small ones come one by one. A small load keeps to blocks
// of the heap, so that it does not clear 2 MiB for a few objects.
constexpr size_t kStretchSize = size_t(2) << 20;
constexpr size_t kBlocksPerStretch = kStretchSize / kBlockSize;
constexpr int32_t kHeapBlocksPerScope = 8;

// The stretches mapped, by their start: how many of their blocks are given out. Blocks of a
// stretch not given out wait in Free; a stretch whose last block comes back goes back to the
// system, but for one kept for the next load.
struct TStretches {
  std::mutex Lock;
  std::unordered_map<uintptr_t, size_t> GivenOut;
  std::vector<void*> Free;
  uintptr_t Spare = 0;  // a stretch with no block given out, kept mapped
};

std::atomic<int64_t> g_stretchBlockBytes{0};

// Never destroyed: a block may be freed while the program ends.
TStretches& Stretches() {
  static TStretches* stretches = new TStretches();
  return *stretches;
}

uintptr_t StretchOf(const void* block) { return reinterpret_cast<uintptr_t>(block) & ~(kStretchSize - 1); }

// A stretch on a 2 MiB boundary (mapped twice as large, the ends given back), or 0.
uintptr_t MapStretch() {
  void* mapped = mmap(nullptr, 2 * kStretchSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return 0;
  const auto start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t stretch = AlignUp(start, kStretchSize);
  if (stretch > start) munmap(mapped, stretch - start);
  if (stretch + kStretchSize < start + 2 * kStretchSize)
    munmap(reinterpret_cast<void*>(stretch + kStretchSize), start + 2 * kStretchSize - stretch - kStretchSize);
#if defined(MADV_HUGEPAGE)
  madvise(reinterpret_cast<void*>(stretch), kStretchSize, MADV_HUGEPAGE);  // refused where there are none
#endif
  return stretch;
}

// A block's memory: from a stretch, or from the heap when asked or when no stretch can be mapped.
void* NewBlockMemory(bool fromStretch) {
  if (fromStretch) {
    TStretches& stretches = Stretches();
    std::lock_guard<std::mutex> lock(stretches.Lock);
    if (stretches.Free.empty()) {
      const uintptr_t stretch = MapStretch();
      if (stretch != 0) {
        stretches.GivenOut.emplace(stretch, 0);
        // Taken from the back: the stretch fills from its start.
        for (size_t i = kBlocksPerStretch; i-- > 0;)
          stretches.Free.push_back(reinterpret_cast<void*>(stretch + i * kBlockSize));
      }
    }
    if (!stretches.Free.empty()) {
      void* block = stretches.Free.back();
      stretches.Free.pop_back();
      const uintptr_t stretch = StretchOf(block);
      if (stretches.Spare == stretch) stretches.Spare = 0;
      ++stretches.GivenOut[stretch];
      g_stretchBlockBytes.fetch_add(int64_t(kBlockSize), std::memory_order_relaxed);
      return block;
    }
  }
  return ::operator new(kBlockSize, std::align_val_t(kBlockSize));
}

void FreeBlockMemory(void* block) noexcept {
  TStretches& stretches = Stretches();
  std::unique_lock<std::mutex> lock(stretches.Lock);
  const uintptr_t stretch = StretchOf(block);
  const auto it = stretches.GivenOut.find(stretch);
  if (it == stretches.GivenOut.end()) {
    lock.unlock();
    ::operator delete(block, std::align_val_t(kBlockSize));
    return;
  }
  stretches.Free.push_back(block);
  g_stretchBlockBytes.fetch_sub(int64_t(kBlockSize), std::memory_order_relaxed);
  if (--it->second > 0) return;
  // The stretch is empty: the spare one before it goes back, and it becomes the spare.
  const uintptr_t gone = stretches.Spare;
  stretches.Spare = stretch;
  if (gone == 0) return;
  stretches.GivenOut.erase(gone);
  std::erase_if(stretches.Free, [gone](void* free) { return StretchOf(free) == gone; });
  munmap(reinterpret_cast<void*>(gone), kStretchSize);
}

}  // namespace

struct TSheetArenaScope::TBlock {
  std::atomic<int64_t> Count{1};  // the objects in the block, and one for the scope laying them
};

namespace {

constexpr size_t kFirstObject = AlignUp(sizeof(TSheetArenaScope::TBlock), 16);

// Counts off objects of the block (and the scope's count among them); the last goes with the block.
void Release(TSheetArenaScope::TBlock* block, int64_t objects = 1) noexcept {
  if (block->Count.fetch_sub(objects, std::memory_order_acq_rel) != objects) return;
  UnmapBlock(block);
  block->~TBlock();
  VEXILO_ARENA_UNPOISON(block, kBlockSize);
  FreeBlockMemory(block);
}

}  // namespace

int64_t SheetArenaStretchBytes() { return g_stretchBlockBytes.load(std::memory_order_relaxed); }

TSheetArenaScope::TSheetArenaScope() : outer_(t_scope) { t_scope = this; }

TSheetArenaPause::TSheetArenaPause() : paused_(t_scope) { t_scope = nullptr; }

TSheetArenaPause::~TSheetArenaPause() { t_scope = paused_; }

TSheetArenaScope::~TSheetArenaScope() {
  t_scope = outer_;
  for (auto& rooms : freeRooms_) {
    for (void* room : rooms) {
      while (room != nullptr) {
        void* next = LinkOf(room);
        Release(BlockOf(room));
        room = next;
      }
    }
  }
  if (block_) Release(block_);
}

bool TSheetArenaScope::StartBlock() {
  void* memory = NewBlockMemory(blocksStarted_ >= kHeapBlocksPerScope);
  ++blocksStarted_;
  if (!MapBlock(memory)) {
    FreeBlockMemory(memory);
    return false;
  }
#if defined(MADV_POPULATE_WRITE)
  // The block fills from its start within moments: its pages made present in one call cost less than
  // a fault each. A kernel without the advice refuses it, and the pages fault in one by one as before.
  madvise(memory, kBlockSize, MADV_POPULATE_WRITE);
#endif
  TBlock* block = new (memory) TBlock();
  if (block_) Release(block_);
  block_ = block;
  next_ = static_cast<char*>(memory) + kFirstObject;
  end_ = static_cast<char*>(memory) + kBlockSize;
  VEXILO_ARENA_POISON(next_, size_t(end_ - next_));
  return true;
}

void* SheetArenaNew(size_t size, size_t alignment) {
  TSheetArenaScope* scope = t_scope;
  if (scope == nullptr || size > TSheetArenaScope::kLargestInBlock) return ::operator new(size);
  const size_t room = RoomOf(size);
  const bool wide = alignment > kGrain;
  void** freed = &scope->freeRooms_[1][room / kGrain];
  if (!wide && *freed == nullptr) freed = &scope->freeRooms_[0][room / kGrain];
  if (*freed != nullptr) {
    // A freed room of this size; its block still holds its count.
    void* object = *freed;
    *freed = LinkOf(object);
    VEXILO_ARENA_UNPOISON(object, size);
    return object;
  }
  char* at = wide ? reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(scope->next_), 16)) : scope->next_;
  if (scope->block_ == nullptr || at > scope->end_ || size_t(scope->end_ - at) < room) {
    if (!scope->StartBlock()) return ::operator new(size);
    at = scope->next_;
  }
  scope->next_ = at + room;
  VEXILO_ARENA_UNPOISON(at, size);
  scope->block_->Count.fetch_add(1, std::memory_order_relaxed);
  return at;
}

void SheetArenaDelete(void* object, size_t size) noexcept {
  if (object == nullptr) return;
  TSheetArenaScope::TBlock* block = BlockOf(object);
  if (block == nullptr) {
    ::operator delete(object);
    return;
  }
  if (TSheetArenaScope* scope = t_scope) {
    // A load goes on on this thread: the room takes its next object of the size.
    const bool wide = reinterpret_cast<uintptr_t>(object) % 16 == 0;
    void*& freed = scope->freeRooms_[wide ? 1 : 0][RoomOf(size) / kGrain];
    LinkOf(object) = freed;
    freed = object;
    if (size > sizeof(void*)) VEXILO_ARENA_POISON(static_cast<char*>(object) + sizeof(void*), size - sizeof(void*));
    return;
  }
  VEXILO_ARENA_POISON(object, size);
  if (TSheetArenaFreeBatch* batch = t_batch) {
    if (block != batch->block_) {
      batch->Flush();
      batch->block_ = block;
    }
    ++batch->freed_;
    return;
  }
  Release(block);
}

TSheetArenaFreeBatch::TSheetArenaFreeBatch() : outer_(t_batch) { t_batch = this; }

TSheetArenaFreeBatch::~TSheetArenaFreeBatch() {
  Flush();
  t_batch = outer_;
}

void TSheetArenaFreeBatch::Flush() noexcept {
  if (freed_ > 0) Release(block_, freed_);
  block_ = nullptr;
  freed_ = 0;
}

}  // namespace Vexilo
