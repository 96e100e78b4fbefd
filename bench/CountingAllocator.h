#pragma once
// Memory counted by the allocator, for the benchmarks that report bytes: the executable that
// includes this header (from one source file only) replaces the global operator new and delete
// (the aligned forms too, which the engine's blocks of small objects come from) and keeps the live
// and the peak byte count: usable sizes, as malloc hands them out, so a block counts in full
// however little of it is used; malloc's own few bytes before each allocation are not counted.
// The blocks a big load maps apart from the heap count in full as well (g_liveBytes adds them).

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "Core/base/SheetArena.h"

namespace Vexilo::Bench {
// The heap's live bytes, read with the arena's mapped blocks added.
struct TLiveBytes {
  std::atomic<int64_t> Heap{0};
  int64_t load() const { return Heap.load(std::memory_order_relaxed) + SheetArenaStretchBytes(); }
};
inline TLiveBytes g_liveBytes;
inline std::atomic<int64_t> g_peakBytes{0};

inline void* Counted(void* p) {
  if (!p) throw std::bad_alloc();
  const int64_t bytes = int64_t(malloc_usable_size(p));
  const int64_t live = g_liveBytes.Heap.fetch_add(bytes, std::memory_order_relaxed) + bytes + SheetArenaStretchBytes();
  int64_t peak = g_peakBytes.load(std::memory_order_relaxed);
  while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  return p;
}
}  // namespace Vexilo::Bench

void* operator new(size_t size) { return Vexilo::Bench::Counted(std::malloc(size ? size : 1)); }
void* operator new(size_t size, std::align_val_t alignment) {
  const auto align = static_cast<size_t>(alignment);
  return Vexilo::Bench::Counted(std::aligned_alloc(align, ((size ? size : 1) + align - 1) / align * align));
}
void operator delete(void* p) noexcept {
  if (!p) return;
  Vexilo::Bench::g_liveBytes.Heap.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { operator delete(p); }
