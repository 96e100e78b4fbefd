// The iterative worksheet functions: 10,000 formulas each of NORMSINV (Newton's method), GAMMAINV
// (the bracketed gamma quantile) and IRR over 360 monthly flows, recalculated. Counter:
// ns_per_formula. The probabilities vary by row, so that no two formulas solve the same problem.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../tests/Core/formula/FormulaTextUtil.h"
#include "../tests/XlsAdapter/records/SheetsBook.h"
#include "RecalcTiming.h"

namespace {

using namespace Vexilo;
using namespace Vexilo::Testing;

constexpr int32_t kFormulas = 10000;
constexpr int32_t kFlows = 360;

// Column A the probabilities (0.0001 .. 0.9999), column B a loan of 100,000 and 359 payments; the
// formulas in column AA, each over its own row's probability.
std::unique_ptr<TSheetsBook> SolverSheet(const std::u16string& formula) {
  SetUpFormulaText();
  auto book = std::make_unique<TSheetsBook>(1);
  TCellList& cells = book->Cells();
  for (int32_t row = 0; row < kFormulas; ++row) cells.SetNumber(row, 0, (row + 1) / double(kFormulas + 1));
  for (int32_t row = 0; row < kFlows; ++row) cells.SetNumber(row, 1, row == 0 ? -100000 : 420 + row % 7);
  for (int32_t row = 0; row < kFormulas; ++row) {
    std::u16string text = formula;
    const size_t at = text.find(u'#');
    if (at != std::u16string::npos) text.replace(at, 1, FromUtf8(std::to_string(row + 1)));
    book->SetFormula(1, row, 26, ParseText(book.get(), text));
  }
  return book;
}

void RunSolver(benchmark::State& state, const char16_t* formula) {
  const std::unique_ptr<TSheetsBook> book = SolverSheet(formula);
  Bench::RunTimedRecalc(state, *book, kFormulas, [&] {
    return book->ResultAt(1, kFormulas - 1, 26).Kind == TFormulaValueKind::Number;
  });
}

void BM_NormSInv(benchmark::State& state) { RunSolver(state, u"=NORMSINV(A#)"); }
void BM_GammaInv(benchmark::State& state) { RunSolver(state, u"=GAMMAINV(A#,9,2)"); }
void BM_Irr(benchmark::State& state) { RunSolver(state, u"=IRR(B1:B360,A#/100)"); }

BENCHMARK(BM_NormSInv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GammaInv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Irr)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
