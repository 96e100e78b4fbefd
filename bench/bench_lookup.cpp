// Recalculation of lookup formulas over the real cell storage: ten thousand exact
// VLOOKUP formulas into one table of a hundred thousand rows (numeric keys in a shuffled order,
// looked up at random). Reported as ns_per_formula, the time of RecalcAll only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "../tests/Core/formula/FormulaTextUtil.h"
#include "../tests/XlsAdapter/records/SheetsBook.h"

namespace {

using namespace Vexilo;
using namespace Vexilo::Testing;

constexpr int32_t kTableRows = 100000;
constexpr int32_t kFormulas = 10000;

// A1:B100000: a key (1,000,000 plus a shuffled row number) and its value, twice the key. Column D
// holds the formulas, each looking up the key written beside it in column C.
std::unique_ptr<TSheetsBook> VLookupSheet() {
  SetUpFormulaText();
  auto book = std::make_unique<TSheetsBook>(1);
  TCellList& cells = book->Cells();
  std::vector<int32_t> keys(kTableRows);
  std::iota(keys.begin(), keys.end(), 1000000);
  std::mt19937 random(31);
  std::shuffle(keys.begin(), keys.end(), random);
  for (int32_t row = 0; row < kTableRows; ++row) {
    cells.SetNumber(row, 0, keys[size_t(row)]);
    cells.SetNumber(row, 1, 2.0 * keys[size_t(row)]);
  }
  for (int32_t row = 0; row < kFormulas; ++row) {
    cells.SetNumber(row, 2, keys[random() % kTableRows]);
    book->SetFormula(1, row, 3,
                     ParseText(book.get(), u"=VLOOKUP(C" + IntToString(row + 1) + u",$A$1:$B$100000,2,FALSE)"));
  }
  return book;
}

void BM_ExactVLookupRecalc(benchmark::State& state) {
  static std::unique_ptr<TSheetsBook> book = VLookupSheet();
  TCellList& cells = book->Cells();
  int64_t nanoseconds = 0;
  for (auto _ : state) {
    cells.Formulas().ResetCalcFlags();
    const auto start = std::chrono::steady_clock::now();
    cells.RecalcAll(book.get(), 1);
    nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    const int32_t last = kFormulas - 1;
    if (book->ResultAt(1, last, 3).Number != 2 * cells.GetValue(last, 2).Number) {
      state.SkipWithError("wrong result");
      break;
    }
  }
  state.counters["ns_per_formula"] = double(nanoseconds) / double(state.iterations()) / double(kFormulas);
}
BENCHMARK(BM_ExactVLookupRecalc)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
