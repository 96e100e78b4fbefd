// Analysis-pack functions over long inputs, calculated through the workbook object (which knows
// the add-in names they are called by): 10,000 formulas each of XIRR over 120 dated flows and of
// NETWORKDAYS.INTL over 30 years with 1,000 holidays. Counter: ns_per_formula, the time of a forced
// recalculation of the workbook divided by its formulas. Every formula differs by its row (the
// guess of XIRR, the first day of NETWORKDAYS.INTL), so that no two solve the same problem.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"

namespace {

using namespace Vexilo;

constexpr int32_t kFormulas = 10000;
constexpr int32_t kFlows = 120;
constexpr int32_t kHolidays = 1000;
constexpr int32_t kFormulaCol = 6;

// Column A a number per row (0.0001 .. 0.9999), B1:B120 a loan and its payments, C1:C120 their
// dates a month apart, D1:D1000 holidays every eleventh day of the 30 years; the formulas in
// column F, every '#' of the text replaced by the formula's row.
std::unique_ptr<TXlsFile> AnalysisPackBook(const std::u16string& formula) {
  InitializeEngine();
  auto book = std::make_unique<TXlsFile>();
  book->NewFile(1, 0);
  for (int32_t row = 1; row <= kFormulas; ++row)
    book->SetCellValue(row, 1, TCellValue::CreateNumber(row / double(kFormulas + 1)), -1);
  for (int32_t row = 1; row <= kFlows; ++row) {
    book->SetCellValue(row, 2, TCellValue::CreateNumber(row == 1 ? -100000 : 1000 + 10 * (row % 7)), -1);
    book->SetCellValue(row, 3, TCellValue::CreateNumber(40000 + 30 * (row - 1)), -1);
  }
  for (int32_t row = 1; row <= kHolidays; ++row)
    book->SetCellValue(row, 4, TCellValue::CreateNumber(40000 + 11 * row), -1);
  for (int32_t row = 1; row <= kFormulas; ++row) {
    std::u16string text = formula;
    const std::u16string number = FromUtf8(std::to_string(row));
    for (size_t at; (at = text.find(u'#')) != std::u16string::npos;) text.replace(at, 1, number);
    book->SetCellValue(row, kFormulaCol, TCellValue::CreateFormula(TFormula::CreateFromText(text)), -1);
  }
  return book;
}

void RunAnalysisPack(benchmark::State& state, const char16_t* formula, double low, double high) {
  const std::unique_ptr<TXlsFile> book = AnalysisPackBook(formula);
  using Clock = std::chrono::steady_clock;
  int64_t nanoseconds = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    book->RecalcForced();
    nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    // The first and the last formula give a number in the expected range.
    for (const int32_t row : {1, kFormulas}) {
      const TSingleFormulaValue result = book->GetCellValueOnly(row, kFormulaCol).Result;
      if (result.Kind != TFormulaValueKind::Number || result.Number < low || result.Number > high) {
        state.SkipWithError("wrong result");
        return;
      }
    }
  }
  state.counters["ns_per_formula"] = double(nanoseconds) / double(state.iterations()) / double(kFormulas);
}

// 100,000 lent, 119 payments of about 1,030 a month: a yearly rate of about 5%.
void BM_Xirr(benchmark::State& state) { RunAnalysisPack(state, u"=XIRR(B$1:B$120,C$1:C$120,A#)", 0.01, 0.2); }
// Working days of 30 years with only Sundays off and the holidays that fall on other days.
void BM_NetworkDaysIntl(benchmark::State& state) {
  RunAnalysisPack(state, u"=NETWORKDAYS.INTL(40000+MOD(#,7),40000+MOD(#,7)+10957,11,D$1:D$1000)", 8000, 9500);
}

BENCHMARK(BM_Xirr)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NetworkDaysIntl)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
