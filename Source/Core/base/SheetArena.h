#pragma once
// Memory for the small objects a sheet's load makes by the million (formula records, token lists
// and tokens). Inside a TSheetArenaScope they are laid one after another in blocks of 64 KiB; each
// block counts the objects it holds and goes back to the heap when the last of them is freed, so
// closing a workbook frees some blocks instead of millions of allocations, each of which costs the
// heap's bookkeeping. Outside a scope each object is a heap allocation of its own. Either way an
// object is freed by the delete of its class, whenever and on whichever thread, and a block lives
// exactly as long as one of its objects does.
//
// Objects carry no header: blocks lie on 64 KiB boundaries, and a map of the address space tells
// whether an object lies in one. A class whose objects need no more than 8-byte alignment (no long
// double, no over-aligned member) asks for 8 and is laid without the padding to 16 bytes.

#include <cstddef>
#include <cstdint>
#include <new>

namespace Vexilo {

// The operator new and delete of the classes that take part (one line each in the class).
// alignment: 16 (what operator new promises) or 8.
void* SheetArenaNew(size_t size, size_t alignment = 16);
void SheetArenaDelete(void* object, size_t size) noexcept;
// The bytes of the blocks in use that were not taken from the heap (a load past its first blocks
// maps its own): what a count of the heap's allocations leaves out.
int64_t SheetArenaStretchBytes();

// An allocator for the containers a load makes by the thousand (a row's cells): their memory comes
// from the blocks of the scope that lives when they grow, as the objects' does, so a sheet's load
// fills whole blocks made present at once instead of faulting in the heap's pages one by one. Holds
// nothing: any two are equal, and memory one allocated any other frees.
template <class T>
struct TSheetArenaAllocator {
  using value_type = T;
  static_assert(alignof(T) <= 16, "the blocks align their objects to 16 bytes at most");

  TSheetArenaAllocator() = default;
  template <class U>
  TSheetArenaAllocator(const TSheetArenaAllocator<U>&) noexcept {}

  T* allocate(size_t count) {
    if (count > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(SheetArenaNew(count * sizeof(T), alignof(T) > 8 ? 16 : 8));
  }
  void deallocate(T* memory, size_t count) noexcept { SheetArenaDelete(memory, count * sizeof(T)); }

  template <class U>
  bool operator==(const TSheetArenaAllocator<U>&) const noexcept { return true; }
};

// The objects this thread makes while the scope lives come from its blocks, and the room of one
// freed meanwhile takes the next object of its size and alignment (a load frees its temporary
// objects as it goes). Scopes nest: an inner one has blocks of its own and the outer one goes on
// when it ends.
class TSheetArenaScope {
 public:
  TSheetArenaScope();
  ~TSheetArenaScope();
  TSheetArenaScope(const TSheetArenaScope&) = delete;
  TSheetArenaScope& operator=(const TSheetArenaScope&) = delete;

  struct TBlock;

 private:
  friend void* SheetArenaNew(size_t size, size_t alignment);
  friend void SheetArenaDelete(void* object, size_t size) noexcept;
  static constexpr size_t kLargestInBlock = 1024;  // larger objects are heap allocations of their own
  static constexpr size_t kRoomSizes = kLargestInBlock / 8 + 5;

  bool StartBlock();

  TBlock* block_ = nullptr;  // where objects are laid now; the scope holds one count of it
  int32_t blocksStarted_ = 0;
  char* next_ = nullptr;
  char* end_ = nullptr;
  // Freed rooms by size (in 8 bytes), those on 16-byte boundaries apart from the others, linked
  // through their first word; each still holds a count of its block.
  void* freeRooms_[2][kRoomSizes] = {};
  TSheetArenaScope* outer_;
};

// While it lives, the frees of this thread lower their blocks' counts in one step for each run of
// objects of one block rather than one step each (a count is shared between threads, and each step
// is a locked instruction that waits for the memory operations before it). For a walk that frees
// millions of objects laid one after another, closing a sheet; a block goes once the batch has
// given back all of its counts, at the latest when the batch ends.
class TSheetArenaFreeBatch {
 public:
  TSheetArenaFreeBatch();
  ~TSheetArenaFreeBatch();
  TSheetArenaFreeBatch(const TSheetArenaFreeBatch&) = delete;
  TSheetArenaFreeBatch& operator=(const TSheetArenaFreeBatch&) = delete;

 private:
  friend void SheetArenaDelete(void* object, size_t size) noexcept;
  void Flush() noexcept;

  TSheetArenaScope::TBlock* block_ = nullptr;  // the block whose objects are being freed
  int64_t freed_ = 0;                          // its objects freed and not yet counted off
  TSheetArenaFreeBatch* outer_;
};

}  // namespace Vexilo
