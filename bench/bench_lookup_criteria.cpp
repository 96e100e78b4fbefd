// Criteria and lookups over a long range: ten thousand formulas, each over the same 100,000-row
// column, recalculated over the real cell storage. Reported as ns_per_formula, the time of RecalcAll
// only.
#include <benchmark/benchmark.h>

#include <memory>

#include "../tests/Core/formula/FormulaTextUtil.h"
#include "../tests/XlsAdapter/records/SheetsBook.h"
#include "RecalcTiming.h"

namespace {

using namespace Vexilo;
using namespace Vexilo::Testing;

constexpr int32_t kRangeRows = 100000;
constexpr int32_t kFormulas = 10000;
constexpr int32_t kDistinct = 1000;  // the range repeats the values 0..999

void RunRecalc(benchmark::State& state, TSheetsBook& book, int32_t checkRow, int32_t checkCol, double expected) {
  Bench::RunTimedRecalc(state, book, kFormulas, [&] { return book.ResultAt(1, checkRow, checkCol).Number == expected; });
}

// A1:A100000 the numbers row % 1000; B1:B10000 the numbers sought, row % 1000; C1:C10000
// =COUNTIF($A$1:$A$100000,B1).
std::unique_ptr<TSheetsBook> CountIfSheet() {
  SetUpFormulaText();
  auto book = std::make_unique<TSheetsBook>(1);
  TCellList& cells = book->Cells();
  for (int32_t row = 0; row < kRangeRows; ++row) cells.SetNumber(row, 0, row % kDistinct);
  for (int32_t row = 0; row < kFormulas; ++row) {
    cells.SetNumber(row, 1, row % kDistinct);
    book->SetFormula(1, row, 2, ParseText(book.get(), u"=COUNTIF($A$1:$A$100000,B" + IntToString(row + 1) + u")"));
  }
  return book;
}

void BM_CountIf(benchmark::State& state) {
  static std::unique_ptr<TSheetsBook> book = CountIfSheet();
  // Every value stands in one row of a thousand.
  RunRecalc(state, *book, kFormulas - 1, 2, kRangeRows / kDistinct);
}
BENCHMARK(BM_CountIf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
