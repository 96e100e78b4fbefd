#pragma once
// Memory counted by the allocator, for the benchmarks that report bytes: the executable that
// includes this header (from one source file only) replaces the global operator new and delete
// (the aligned forms too) and keeps the live and the peak byte count: usable sizes, as malloc hands
// them out, so a block counts in full however little of it is used; malloc's own few bytes before
// each allocation are not counted. The huge-page memory the engine maps (the sheet arena's chunks,
// a package read whole) counts in full too, through the hook it offers.

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "Core/base/HugePageMemory.h"

namespace Vexilo::Bench {
inline std::atomic<int64_t> g_liveBytes{0};
inline std::atomic<int64_t> g_peakBytes{0};

inline void Counted(int64_t bytes) {
  const int64_t live = g_liveBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  int64_t peak = g_peakBytes.load(std::memory_order_relaxed);
  while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
}
inline void* Counted(void* p) {
  if (!p) throw std::bad_alloc();
  Counted(int64_t(malloc_usable_size(p)));
  return p;
}
// Huge-page memory (the sheet arena's chunks, a package read whole) is mapped apart from the heap:
// counted in full as it is mapped and unmapped.
inline void CountHugePages(int64_t bytes) {
  if (bytes > 0) {
    Counted(bytes);
  } else {
    g_liveBytes.fetch_add(bytes, std::memory_order_relaxed);
  }
}
inline const bool g_hugePagesCounted = (Vexilo::SetHugePageMemoryHook(&CountHugePages), true);
}  // namespace Vexilo::Bench

void* operator new(size_t size) { return Vexilo::Bench::Counted(std::malloc(size ? size : 1)); }
void* operator new(size_t size, std::align_val_t alignment) {
  const auto align = static_cast<size_t>(alignment);
  return Vexilo::Bench::Counted(std::aligned_alloc(align, ((size ? size : 1) + align - 1) / align * align));
}
void operator delete(void* p) noexcept {
  if (!p) return;
  Vexilo::Bench::g_liveBytes.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { operator delete(p); }
