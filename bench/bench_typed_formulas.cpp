// Formulas typed through the workbook object, as a program fills a sheet: the two formula columns of
// the peer workbook (PeerWorkbookCells.h), =A{r}*2+F{r} and =IF(E{r},A{r},F{r}/4), down 100,000 rows,
// each set with SetCellValue and its result. ns_per_formula is the time of one such call,
// bytes_per_formula what the formulas hold once set (the allocator's count, CountingAllocator.h).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "PeerWorkbookCells.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"

using Vexilo::Bench::g_liveBytes;

using namespace Vexilo;

namespace {

constexpr double kFormulas = 2.0 * double(kPeerRows);

// The values typed, made before the clock runs.
const std::vector<TCellValue>& TypedValues() {
  static const std::vector<TCellValue> values = [] {
    std::vector<TCellValue> made;
    char text[64];
    for (int row = 0; row < kPeerRows; ++row) {
      PeerFormulaGText(row + 1, text, sizeof text);
      made.push_back(TCellValue::CreateFormula(
          TFormula::CreateWithResult(FromUtf8(text), TSingleFormulaValue::CreateNumber(PeerFormulaG(row)))));
      PeerFormulaHText(row + 1, text, sizeof text);
      made.push_back(TCellValue::CreateFormula(
          TFormula::CreateWithResult(FromUtf8(text), TSingleFormulaValue::CreateNumber(PeerFormulaH(row)))));
    }
    return made;
  }();
  return values;
}

void BM_TypeFormulas(benchmark::State& state) {
  InitializeEngine();
  const std::vector<TCellValue>& values = TypedValues();
  int64_t nanoseconds = 0;
  double bytesPerFormula = 0;
  for (auto _ : state) {
    TXlsFile book(true);
    book.NewFile(1, 3);
    const int64_t before = g_liveBytes.load();
    const auto t0 = std::chrono::steady_clock::now();
    for (int32_t row = 0; row < kPeerRows; ++row) {
      book.SetCellValue(row + 1, 7, values[size_t(2 * row)], -1);
      book.SetCellValue(row + 1, 8, values[size_t(2 * row + 1)], -1);
    }
    nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
    bytesPerFormula = double(g_liveBytes.load() - before) / kFormulas;
  }
  state.counters["ns_per_formula"] = double(nanoseconds) / double(state.iterations()) / kFormulas;
  state.counters["bytes_per_formula"] = bytesPerFormula;
}
BENCHMARK(BM_TypeFormulas)->Unit(benchmark::kMillisecond);

}  // namespace
