#pragma once
// The mean time of an action over a benchmark's iterations and the allocator's peak above what was
// live before it (the executable includes CountingAllocator.h once): `counter` in seconds and
// "peak_bytes".

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "CountingAllocator.h"

namespace Vexilo::Bench {

template <class TAction>
void MeasureSecondsAndPeak(benchmark::State& state, const char* counter, TAction&& action) {
  double seconds = 0;
  int64_t peak = 0;
  for (auto _ : state) {
    const int64_t before = g_liveBytes.load();
    g_peakBytes.store(before);
    const auto t0 = std::chrono::steady_clock::now();
    action();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    peak = std::max(peak, g_peakBytes.load() - before);
  }
  state.counters[counter] = seconds / double(state.iterations());
  state.counters["peak_bytes"] = double(peak);
}

}  // namespace Vexilo::Bench
