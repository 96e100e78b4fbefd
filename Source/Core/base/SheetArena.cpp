#include "Core/base/SheetArena.h"

#include <atomic>
#include <cstdint>
#include <new>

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

constexpr size_t kBlockSize = 64 * 1024;
constexpr size_t kAlignment = 16;  // what operator new promises
// Each object is preceded by the block it lies in (nullptr for one of its own on the heap).
constexpr size_t kHeaderSize = sizeof(void*);
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kRedZone = 16;  // poisoned room after each object, so that overruns are seen
#else
constexpr size_t kRedZone = 0;
#endif

thread_local TSheetArenaScope* t_scope = nullptr;

constexpr size_t AlignUp(size_t value) { return (value + kAlignment - 1) & ~(kAlignment - 1); }

// The room an object of the size takes in a block, header and red zone included.
constexpr size_t RoomOf(size_t size) { return AlignUp(size + kRedZone + kHeaderSize); }

void*& LinkOf(void* room) { return *static_cast<void**>(room); }

}  // namespace

struct TSheetArenaScope::TBlock {
  std::atomic<int64_t> Count{1};  // the objects in the block, and one for the scope laying them
};

namespace {

constexpr size_t kFirstObject = AlignUp(sizeof(TSheetArenaScope::TBlock) + kHeaderSize);

TSheetArenaScope::TBlock*& HeaderOf(void* object) {
  return *reinterpret_cast<TSheetArenaScope::TBlock**>(static_cast<char*>(object) - kHeaderSize);
}

void Release(TSheetArenaScope::TBlock* block) noexcept {
  if (block->Count.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  block->~TBlock();
  VEXILO_ARENA_UNPOISON(block, kBlockSize);
  ::operator delete(static_cast<void*>(block));
}

}  // namespace

TSheetArenaScope::TSheetArenaScope() : outer_(t_scope) { t_scope = this; }

TSheetArenaScope::~TSheetArenaScope() {
  t_scope = outer_;
  for (void* room : freeRooms_) {
    while (room != nullptr) {
      void* next = LinkOf(room);
      Release(HeaderOf(room));
      room = next;
    }
  }
  if (block_) Release(block_);
}

void TSheetArenaScope::StartBlock() {
  auto* memory = static_cast<char*>(::operator new(kBlockSize));
  TBlock* block = new (memory) TBlock();
  if (block_) Release(block_);
  block_ = block;
  next_ = memory + kFirstObject;
  end_ = memory + kBlockSize;
  VEXILO_ARENA_POISON(memory + sizeof(TBlock), kBlockSize - sizeof(TBlock));
}

void* SheetArenaNew(size_t size) {
  TSheetArenaScope* scope = t_scope;
  if (scope == nullptr || size > TSheetArenaScope::kLargestInBlock) {
    // Its own heap allocation, with the header where the block would be.
    auto* memory = static_cast<char*>(::operator new(kAlignment + size));
    void* object = memory + kAlignment;
    HeaderOf(object) = nullptr;
    return object;
  }
  const size_t room = RoomOf(size);
  void*& freed = scope->freeRooms_[room / kAlignment];
  if (freed != nullptr) {
    // A freed room of this size; its header still names its block, whose count it kept.
    void* object = freed;
    freed = LinkOf(object);
    VEXILO_ARENA_UNPOISON(object, size);
    return object;
  }
  if (scope->block_ == nullptr || size_t(scope->end_ - scope->next_) < room) scope->StartBlock();
  void* object = scope->next_;
  scope->next_ += room;
  VEXILO_ARENA_UNPOISON(static_cast<char*>(object) - kHeaderSize, kHeaderSize + size);
  HeaderOf(object) = scope->block_;
  scope->block_->Count.fetch_add(1, std::memory_order_relaxed);
  return object;
}

void SheetArenaDelete(void* object, size_t size) noexcept {
  if (object == nullptr) return;
  TSheetArenaScope::TBlock* block = HeaderOf(object);
  if (block == nullptr) {
    ::operator delete(static_cast<char*>(object) - kAlignment);
    return;
  }
  if (TSheetArenaScope* scope = t_scope) {
    // A load goes on on this thread: the room takes its next object of the size.
    void*& freed = scope->freeRooms_[RoomOf(size) / kAlignment];
    LinkOf(object) = freed;
    freed = object;
    if (size > sizeof(void*)) VEXILO_ARENA_POISON(static_cast<char*>(object) + sizeof(void*), size - sizeof(void*));
    return;
  }
  VEXILO_ARENA_POISON(object, size);
  Release(block);
}

}  // namespace Vexilo
