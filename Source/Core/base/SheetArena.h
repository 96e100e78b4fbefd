#pragma once
// Memory for the small objects a sheet's load makes by the million (formula records, token lists
// and tokens). Inside a TSheetArenaScope they are laid one after another in blocks of 64 KiB, cut
// from huge-page memory (HugePageMemory.h); each block counts the objects it holds and goes back when
// the last of them is freed, so closing a workbook frees some blocks instead of millions of
// allocations, each of which costs the heap's bookkeeping. Outside a scope each object is a heap allocation of its own. Either way an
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

// An allocator of the arena's memory for a container whose elements a load makes by the million (the
// cells of a sheet's rows): its storage lies in the scope's blocks while a load goes on, and on the
// heap otherwise or where it outgrows what a block holds.
template <class T>
struct TSheetArenaAllocator {
  using value_type = T;
  TSheetArenaAllocator() = default;
  template <class U>
  TSheetArenaAllocator(const TSheetArenaAllocator<U>&) noexcept {}
  T* allocate(size_t count) {
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(SheetArenaNew(count * sizeof(T), alignof(T) > 8 ? 16 : 8));
  }
  void deallocate(T* storage, size_t count) noexcept { SheetArenaDelete(storage, count * sizeof(T)); }
  template <class U>
  bool operator==(const TSheetArenaAllocator<U>&) const noexcept {
    return true;
  }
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
  // Gives back the counts of block_ that no object took.
  void LeaveBlock() noexcept;

  TBlock* block_ = nullptr;  // where objects are laid now; the scope holds counts of it (SheetArena.cpp)
  int64_t laid_ = 0;         // the objects laid in block_, each holding one of those counts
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
