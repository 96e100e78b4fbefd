#pragma once
// Memory for large stretches that are written through soon after they are taken (a package read
// whole, the sheet arena's blocks): anonymous mappings on 2 MiB boundaries that the kernel is asked
// to back with huge pages. Fresh memory costs a page fault for every 4 KiB first written, and a load
// of a million cells writes tens of MiB of it; a huge page takes one fault for 2 MiB. Where the
// kernel has no huge page to give, the pages fault in one by one as from the heap.

#include <cstddef>
#include <cstdint>

namespace Vexilo {

// The boundary and the unit huge pages come in.
inline constexpr size_t kHugePageSize = size_t(2) << 20;

// size bytes (more than 0) starting on a kHugePageSize boundary, zeroed as fresh mappings are;
// nullptr when the system refuses the mapping. Freed by FreeHugePageMemory with the same size. From
// one huge page on, the mapping reaches the next huge-page boundary, so that its last stretch is a
// huge page too.
void* AllocateHugePageMemory(size_t size) noexcept;
void FreeHugePageMemory(void* memory, size_t size) noexcept;

// Memory accounting (a benchmark's counting allocator): the hook hears of every mapping made
// (bytes > 0) and freed (bytes < 0), from whichever thread does it; nullptr for none.
using THugePageMemoryHook = void (*)(int64_t bytes);
void SetHugePageMemoryHook(THugePageMemoryHook hook) noexcept;

// A buffer of bytes not zeroed first by the program, of a size told at its making: a large one
// (from 1 MiB) in huge-page memory, a smaller one, or a large one the system would not map, from the
// heap. std::bad_alloc when neither gives it.
class TLargeBuffer {
 public:
  TLargeBuffer() = default;
  explicit TLargeBuffer(size_t size);
  ~TLargeBuffer() { Free(); }
  TLargeBuffer(TLargeBuffer&& other) noexcept;
  TLargeBuffer& operator=(TLargeBuffer&& other) noexcept;
  TLargeBuffer(const TLargeBuffer&) = delete;
  TLargeBuffer& operator=(const TLargeBuffer&) = delete;

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool InHugePageMemory() const { return mapped_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  void Free() noexcept;

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;  // from AllocateHugePageMemory, not the heap
};

}  // namespace Vexilo
