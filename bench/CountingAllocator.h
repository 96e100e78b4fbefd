#pragma once
// Memory counted by the allocator, for the benchmarks that report bytes: the executable that
// includes this header (from one source file only) replaces the global operator new and delete and
// keeps the live and the peak byte count (usable sizes, as malloc hands them out).

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace Vexilo::Bench {
inline std::atomic<int64_t> g_liveBytes{0};
inline std::atomic<int64_t> g_peakBytes{0};
}  // namespace Vexilo::Bench

void* operator new(size_t size) {
  using namespace Vexilo::Bench;
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  const int64_t bytes = int64_t(malloc_usable_size(p));
  const int64_t live = g_liveBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  int64_t peak = g_peakBytes.load(std::memory_order_relaxed);
  while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  Vexilo::Bench::g_liveBytes.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
