// Statistics over a 100,000-row column (numbers, a text every 50 rows, a hidden row every 100): a
// thousand formulas of one function each, recalculated. Reported as ns_per_cell, the time per
// formula over the 100,000 cells it reads, beside SUM's figure as the yardstick.
#include <benchmark/benchmark.h>

#include <memory>

#include "../tests/Core/formula/FormulaTextUtil.h"
#include "../tests/XlsAdapter/records/SheetsBook.h"
#include "RecalcTiming.h"
#include "XlsAdapter/records/RowRecord.h"

namespace {

using namespace Vexilo;
using namespace Vexilo::Testing;

constexpr int32_t kRows = 100000;
constexpr int32_t kFormulas = 1000;

// Column A the data, column B a second column for SUMPRODUCT, C1:C100 the bins of FREQUENCY; the
// formulas in column AA.
std::unique_ptr<TSheetsBook> StatisticsSheet(const std::u16string& formula) {
  SetUpFormulaText();
  auto book = std::make_unique<TSheetsBook>(1);
  TCellList& cells = book->Cells();
  for (int32_t row = 0; row < kRows; ++row) {
    if (row % 50 == 49) cells.SetString(row, 0, u"x");
    else cells.SetNumber(row, 0, (row * 7919) % 100003 * 0.25);
    cells.SetNumber(row, 1, row % 13);
    if (row < 100) cells.SetNumber(row, 2, row * 250.0);
    if (row % 100 == 99) cells.EnsureRowRecord(row).SetHidden(true);
  }
  for (int32_t row = 0; row < kFormulas; ++row) book->SetFormula(1, row, 26, ParseText(book.get(), formula));
  return book;
}

void RunStatistic(benchmark::State& state, const char16_t* formula) {
  const std::unique_ptr<TSheetsBook> book = StatisticsSheet(formula);
  Bench::RunTimedRecalc(state, *book, kFormulas, [&] {
    return book->ResultAt(1, kFormulas - 1, 26).Kind == TFormulaValueKind::Number;
  });
  state.counters["ns_per_cell"] = state.counters["ns_per_formula"].value / kRows;
}

void BM_Sum(benchmark::State& state) { RunStatistic(state, u"=SUM(A1:A100000)"); }
void BM_StDev(benchmark::State& state) { RunStatistic(state, u"=STDEV(A1:A100000)"); }
void BM_Median(benchmark::State& state) { RunStatistic(state, u"=MEDIAN(A1:A100000)"); }
void BM_Percentile(benchmark::State& state) { RunStatistic(state, u"=PERCENTILE(A1:A100000,0.3)"); }
void BM_Large(benchmark::State& state) { RunStatistic(state, u"=LARGE(A1:A100000,5)"); }
void BM_Subtotal(benchmark::State& state) { RunStatistic(state, u"=SUBTOTAL(109,A1:A100000)"); }
void BM_Rank(benchmark::State& state) { RunStatistic(state, u"=RANK(A7,A1:A100000)"); }
void BM_Frequency(benchmark::State& state) { RunStatistic(state, u"=FREQUENCY(A1:A100000,C1:C100)"); }
void BM_SumProduct(benchmark::State& state) { RunStatistic(state, u"=SUMPRODUCT(A1:A100000,B1:B100000)"); }

BENCHMARK(BM_Sum)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_StDev)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Median)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Percentile)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Large)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Subtotal)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Rank)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Frequency)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SumProduct)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
