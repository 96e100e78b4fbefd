// Criteria and lookups over a long range: ten thousand formulas, each over the same 100,000-row
// column, recalculated over the real cell storage. Reported as ns_per_formula, the time of RecalcAll
// only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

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

// A1:B100000: a key (1,000,000 plus a shuffled row number) and twice the key; C1:C10000 keys drawn
// at random from A; D1:D10000 =VLOOKUP(C1,$A$1:$B$100000,2,FALSE).
std::unique_ptr<TSheetsBook> VLookupSheet() {
  SetUpFormulaText();
  auto book = std::make_unique<TSheetsBook>(1);
  TCellList& cells = book->Cells();
  std::vector<int32_t> keys(kRangeRows);
  std::iota(keys.begin(), keys.end(), 1000000);
  std::mt19937 random(31);
  std::shuffle(keys.begin(), keys.end(), random);
  for (int32_t row = 0; row < kRangeRows; ++row) {
    cells.SetNumber(row, 0, keys[size_t(row)]);
    cells.SetNumber(row, 1, 2.0 * keys[size_t(row)]);
  }
  for (int32_t row = 0; row < kFormulas; ++row) {
    cells.SetNumber(row, 2, keys[random() % kRangeRows]);
    book->SetFormula(1, row, 3,
                     ParseText(book.get(), u"=VLOOKUP(C" + IntToString(row + 1) + u",$A$1:$B$100000,2,FALSE)"));
  }
  return book;
}

void BM_ExactVLookup(benchmark::State& state) {
  static std::unique_ptr<TSheetsBook> book = VLookupSheet();
  const int32_t last = kFormulas - 1;
  RunRecalc(state, *book, last, 3, 2 * book->Cells().GetValue(last, 2).Number);
}
BENCHMARK(BM_ExactVLookup)->Unit(benchmark::kMillisecond)->Iterations(5);

// A1:B100000: sorted keys, each of 0..9999 in a run of ten rows, and twice the key; C1:C10000 values
// sought at random, every other one a key and the others a key and a half; D1:D10000
// =VLOOKUP(C1,$A$1:$B$100000,2) and E1:E10000 =MATCH(C1,$A$1:$A$100000,1), sorted searches that
// halve the column.
std::unique_ptr<TSheetsBook> SortedLookupSheet() {
  SetUpFormulaText();
  auto book = std::make_unique<TSheetsBook>(1);
  TCellList& cells = book->Cells();
  for (int32_t row = 0; row < kRangeRows; ++row) {
    cells.SetNumber(row, 0, row / 10);
    cells.SetNumber(row, 1, 2.0 * (row / 10));
  }
  std::mt19937 random(37);
  for (int32_t row = 0; row < kFormulas; ++row) {
    const double sought = random() % (kRangeRows / 10) + (row % 2 == 0 ? 0.0 : 0.5);
    cells.SetNumber(row, 2, sought);
    const std::u16string at = IntToString(row + 1);
    book->SetFormula(1, row, 3, ParseText(book.get(), u"=VLOOKUP(C" + at + u",$A$1:$B$100000,2)"));
    book->SetFormula(1, row, 4, ParseText(book.get(), u"=MATCH(C" + at + u",$A$1:$A$100000,1)"));
  }
  return book;
}

void BM_SortedLookups(benchmark::State& state) {
  static std::unique_ptr<TSheetsBook> book = SortedLookupSheet();
  const int32_t last = kFormulas - 1;
  const double key = std::floor(book->Cells().GetValue(last, 2).Number);
  // Two formulas per sought value; the position is that of the last row of the key's run.
  Bench::RunTimedRecalc(state, *book, 2 * kFormulas, [&] {
    return book->ResultAt(1, last, 3).Number == 2 * key && book->ResultAt(1, last, 4).Number == 10 * key + 10;
  });
}
BENCHMARK(BM_SortedLookups)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
