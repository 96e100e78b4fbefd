#include "Core/base/SheetArena.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <set>

#include <sys/mman.h>

#include "Core/base/HugePageMemory.h"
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
constexpr int64_t kScopeCounts = int64_t(kBlockSize / kGrain);  // more than the objects a block holds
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

// Blocks are cut from huge-page chunks of 32: a load lays tens of MiB of objects, and fresh memory
// faults in once for each 4 KiB page written, once for each 2 MiB huge page. A chunk goes back to the
// system when the last of its blocks is given back; the lowest chunk with room gives the next block,
// so that the chunks a closed workbook left part-used fill again first.
constexpr size_t kBlocksPerChunk = kHugePageSize / kBlockSize;
static_assert(kBlocksPerChunk == 32, "a chunk's blocks are the bits of one 32-bit mask");

class TBlockChunks {
 public:
  void* Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (withRoom_.empty()) {
      void* chunk = AllocateHugePageMemory(kHugePageSize);
      if (chunk == nullptr) return nullptr;
      const auto address = reinterpret_cast<uintptr_t>(chunk);
      used_[address] = 0;
      withRoom_.insert(address);
    }
    const uintptr_t chunk = *withRoom_.begin();
    uint32_t& used = used_[chunk];
    const int index = std::countr_one(used);
    used |= uint32_t(1) << index;
    if (used == ~uint32_t(0)) withRoom_.erase(chunk);
    return reinterpret_cast<void*>(chunk + size_t(index) * kBlockSize);
  }

  void GiveBack(void* block) noexcept {
    const auto address = reinterpret_cast<uintptr_t>(block);
    const uintptr_t chunk = address & ~uintptr_t(kHugePageSize - 1);
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = used_.find(chunk);
    if (found == used_.end()) return;
    found->second &= ~(uint32_t(1) << ((address - chunk) / kBlockSize));
    if (found->second != 0) {
      withRoom_.insert(chunk);
      return;
    }
    used_.erase(found);
    withRoom_.erase(chunk);
    FreeHugePageMemory(reinterpret_cast<void*>(chunk), kHugePageSize);
  }

 private:
  std::mutex mutex_;
  std::map<uintptr_t, uint32_t> used_;  // each chunk: a bit for each of its blocks handed out
  std::set<uintptr_t> withRoom_;        // the chunks with a block not handed out
};

// Never destroyed: a workbook that outlives the statics of this file still gives its blocks back.
TBlockChunks& BlockChunks() {
  static TBlockChunks* chunks = new TBlockChunks();
  return *chunks;
}

}  // namespace

// A block's count: its objects, and while a scope lays objects in it, the counts that scope holds.
// The scope takes at once more counts than the block has room for objects and hands one to each
// object it lays (a plain addition in the scope, where a locked one on the shared count would cost
// each of a load's million objects); on leaving the block it gives back those it did not hand out.
// The count stays above the objects freed meanwhile, on any thread, until the scope has left.
struct TSheetArenaScope::TBlock {
  std::atomic<int64_t> Count{kScopeCounts};
};

namespace {

constexpr size_t kFirstObject = AlignUp(sizeof(TSheetArenaScope::TBlock), 16);

// Counts off objects of the block (and the scope's count among them); the last goes with the block.
void Release(TSheetArenaScope::TBlock* block, int64_t objects = 1) noexcept {
  if (block->Count.fetch_sub(objects, std::memory_order_acq_rel) != objects) return;
  UnmapBlock(block);
  block->~TBlock();
  VEXILO_ARENA_UNPOISON(block, kBlockSize);
  BlockChunks().GiveBack(block);
}

}  // namespace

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
  LeaveBlock();
}

void TSheetArenaScope::LeaveBlock() noexcept {
  if (block_) Release(block_, kScopeCounts - laid_);
  block_ = nullptr;
  laid_ = 0;
}

bool TSheetArenaScope::StartBlock() {
  void* memory = BlockChunks().Take();
  if (memory == nullptr) return false;
  if (!MapBlock(memory)) {
    BlockChunks().GiveBack(memory);
    return false;
  }
#if defined(MADV_POPULATE_WRITE)
  // The block fills from its start within moments: its pages made present in one call cost less than
  // a fault each (one call for the chunk's huge page, where the kernel gave one). A kernel without the
  // advice refuses it, and the pages fault in one by one as before.
  madvise(memory, kBlockSize, MADV_POPULATE_WRITE);
#endif
  TBlock* block = new (memory) TBlock();
  LeaveBlock();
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
  ++scope->laid_;  // one of the counts the scope holds of its block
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
