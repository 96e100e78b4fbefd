// Search, replace and sort on a sheet of 100,000 rows x 10 columns of numbers and texts, through
// the workbook object: seconds_per_find (an absent text, by rows and by columns),
// seconds_per_replace (a text held by 100,000 cells) and seconds_per_sort (by two keys, also with
// 100,000 formulas reading the sorted lines).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellAddress.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/facade/RangeSort.h"
#include "XlsAdapter/facade/XlsFile.h"

using namespace Vexilo;

namespace {

constexpr int32_t kRows = 100000;
constexpr int32_t kCols = 10;

// Even columns numbers, odd columns texts; column 2 of every row holds "needle".
std::unique_ptr<TXlsFile> Sheet() {
  auto workbook = std::make_unique<TXlsFile>();
  workbook->NewFile(1, 0);
  for (int32_t row = 1; row <= kRows; ++row)
    for (int32_t col = 1; col <= kCols; ++col) {
      if (col == 2) workbook->SetCellValueKeepFormat(row, col, TCellValue::CreateString(u"needle"));
      else if (col % 2 == 1) workbook->SetCellValueKeepFormat(row, col, TCellValue::CreateNumber((row * 7919) % 1000 + col));
      else workbook->SetCellValueKeepFormat(row, col, TCellValue::CreateString(u"text " + std::u16string(1, char16_t(u'a' + (row % 26)))));
    }
  return workbook;
}

void Report(benchmark::State& state, const char* counter, double seconds, int64_t runs) {
  state.counters[counter] = seconds / double(runs);
}

void BM_FindAbsentText(benchmark::State& state) {
  auto workbook = Sheet();
  const bool byColumns = state.range(0) != 0;
  double seconds = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const TCellAddress found = workbook->Find(TCellValue::CreateString(u"absent"), TXlsCellRange::CreateNull(),
                                              TCellAddress(), byColumns, true, false, false);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
    benchmark::DoNotOptimize(found);
  }
  Report(state, "seconds_per_find", seconds, runs);
}
BENCHMARK(BM_FindAbsentText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReplaceText(benchmark::State& state) {
  double seconds = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto workbook = Sheet();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const int32_t count = workbook->Replace(TCellValue::CreateString(u"needle"), TCellValue::CreateString(u"pin"),
                                            TXlsCellRange::CreateNull(), false, false, true, nullptr);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
    benchmark::DoNotOptimize(count);
  }
  Report(state, "seconds_per_replace", seconds, runs);
}
BENCHMARK(BM_ReplaceText)->Unit(benchmark::kMillisecond)->Iterations(2);

// The whole block, by two keys; with formulas, column K of every row reads column A of its row,
// so that every formula follows the line it reads (arg 1).
void BM_SortByTwoKeys(benchmark::State& state) {
  const bool formulas = state.range(0) != 0;
  double seconds = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto workbook = Sheet();
    if (formulas)
      for (int32_t row = 1; row <= kRows; ++row)
        workbook->SetCellFromText(row, kCols + 1, u"=A" + FromUtf8(std::to_string(row)) + u"*2");
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    workbook->SortRange(TXlsCellRange::Create(1, 1, kRows, kCols), true, {3, 4}, {}, nullptr);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  Report(state, "seconds_per_sort", seconds, runs);
}
BENCHMARK(BM_SortByTwoKeys)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
