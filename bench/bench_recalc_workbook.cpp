// Recalculation of a workbook over the real cell storage: a million formula cells, half arithmetic
// on the row's own cells (=B1*2+C1) and half sums of ten-cell ranges (=SUM(E1:N1)), and a chain of a
// million formulas each adding 1 to the cell above it, added bottom first so that the first formula
// calculated waits for the whole chain. Reported as ns_per_formula, the time of RecalcAll only.
#include <benchmark/benchmark.h>

#include <memory>

#include "../tests/Core/formula/FormulaTextUtil.h"
#include "../tests/XlsAdapter/records/SheetsBook.h"
#include "RecalcTiming.h"

namespace {

using namespace Vexilo;
using namespace Vexilo::Testing;

constexpr int32_t kRows = 500000;
constexpr int32_t kChain = 1000000;

std::u16string Row1(int32_t row) { return IntToString(row + 1); }

std::unique_ptr<TSheetsBook> MixedSheet() {
  SetUpFormulaText();
  auto book = std::make_unique<TSheetsBook>(1);
  TCellList& cells = book->Cells();
  for (int32_t row = 0; row < kRows; ++row) {
    cells.SetNumber(row, 1, row % 97);
    cells.SetNumber(row, 2, 0.5 * row);
    for (int32_t col = 4; col < 14; ++col) cells.SetNumber(row, col, row + col);
    const std::u16string r = Row1(row);
    book->SetFormula(1, row, 0, ParseText(book.get(), u"=B" + r + u"*2+C" + r));
    book->SetFormula(1, row, 14, ParseText(book.get(), u"=SUM(E" + r + u":N" + r + u")"));
  }
  return book;
}

std::unique_ptr<TSheetsBook> ChainSheet() {
  SetUpFormulaText();
  auto book = std::make_unique<TSheetsBook>(1);
  book->Cells().SetNumber(0, 0, 0);
  for (int32_t row = kChain; row >= 1; --row)
    book->SetFormula(1, row, 0, ParseText(book.get(), u"=A" + IntToString(row) + u"+1"));
  return book;
}

void RunRecalc(benchmark::State& state, TSheetsBook& book, int64_t formulas, int32_t checkRow, double expected) {
  Bench::RunTimedRecalc(state, book, formulas, [&] {
    return book.ResultAt(1, checkRow, checkRow == kChain ? 0 : 14).Number == expected;
  });
}

void BM_RecalcArithmeticAndSums(benchmark::State& state) {
  static std::unique_ptr<TSheetsBook> book = MixedSheet();
  const int32_t last = kRows - 1;
  double sum = 0;
  for (int32_t col = 4; col < 14; ++col) sum += last + col;
  RunRecalc(state, *book, 2 * int64_t(kRows), last, sum);
}
BENCHMARK(BM_RecalcArithmeticAndSums)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RecalcChain(benchmark::State& state) {
  static std::unique_ptr<TSheetsBook> book = ChainSheet();
  RunRecalc(state, *book, kChain, kChain, kChain);
}
BENCHMARK(BM_RecalcChain)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
