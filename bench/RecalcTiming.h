#pragma once
// Timing the recalculation of a workbook of cell lists: every formula marked uncalculated, then
// RecalcAll timed alone and reported as ns_per_formula over the given number of formulas.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "../tests/XlsAdapter/records/SheetsBook.h"

namespace Vexilo::Bench {

// resultsRight answers whether the recalculated book holds the expected results.
template <class TCheck>
void RunTimedRecalc(benchmark::State& state, Testing::TSheetsBook& book, int64_t formulas, TCheck&& resultsRight) {
  int64_t nanoseconds = 0;
  for (auto _ : state) {
    book.Cells().Formulas().ResetCalcFlags();
    const auto start = std::chrono::steady_clock::now();
    book.Cells().RecalcAll(&book, 1);
    nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    if (!resultsRight()) {
      state.SkipWithError("wrong result");
      break;
    }
  }
  state.counters["ns_per_formula"] = double(nanoseconds) / double(state.iterations()) / double(formulas);
}

}  // namespace Vexilo::Bench
