#pragma once
// Timing the recalculation of a workbook of cell lists, per formula over the given number of
// formulas: ns_per_formula is a full recalculation (every formula marked uncalculated, then
// RecalcAll), as the workbook object's recalculation does it; calc_ns_per_formula is RecalcAll alone.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "../tests/XlsAdapter/records/SheetsBook.h"

namespace Vexilo::Bench {

// resultsRight answers whether the recalculated book holds the expected results.
template <class TCheck>
void RunTimedRecalc(benchmark::State& state, Testing::TSheetsBook& book, int64_t formulas, TCheck&& resultsRight) {
  using Clock = std::chrono::steady_clock;
  int64_t nanoseconds = 0, calcNanoseconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    book.Cells().Formulas().ResetCalcFlags();
    const auto reset = Clock::now();
    book.Cells().RecalcAll(&book, 1);
    const auto end = Clock::now();
    nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
    calcNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(end - reset).count();
    if (!resultsRight()) {
      state.SkipWithError("wrong result");
      break;
    }
  }
  state.counters["ns_per_formula"] = double(nanoseconds) / double(state.iterations()) / double(formulas);
  state.counters["calc_ns_per_formula"] = double(calcNanoseconds) / double(state.iterations()) / double(formulas);
}

}  // namespace Vexilo::Bench
