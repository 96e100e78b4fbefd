// Merged blocks of a sheet with 50,000 of them (two blocks a row over 25,000 rows, B:C and E:G, as a
// report laid out in merged cells has), merged through the workbook object, saved as a package and
// opened again, so that each block is a merged-cell record of its own as in any opened package.
// ByIndex lists them one by one as a program walking all merged ranges does; ByCell asks for the
// block of cells across the sheet, as the viewer does for each cell it draws. ns_per_merged_lookup
// is the time of one call.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "Core/cells/XlsCellRange.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"

namespace {

constexpr int32_t kRows = 25000;
constexpr int32_t kMerged = 2 * kRows;

Vexilo::TXlsFile& MergedBook() {
  static Vexilo::TXlsFile* book = [] {
    Vexilo::InitializeEngine();
    Vexilo::TXlsFile made(true);
    made.NewFile(1, 0);
    for (int32_t row = 1; row <= kRows; ++row) {
      made.MergeCells(row, 2, row, 3);
      made.MergeCells(row, 5, row, 7);
    }
    Vexilo::TMemoryStream package;
    made.SaveStream(package, Vexilo::TFileFormats::Xlsx);
    package.SetPosition(0);
    auto* opened = new Vexilo::TXlsFile(true);
    opened->OpenStream(package, Vexilo::TFileFormats::Xlsx);
    return opened;
  }();
  return *book;
}

using TClock = std::chrono::steady_clock;

void ReportPerLookup(benchmark::State& state, TClock::duration spent, int64_t lookups) {
  const double ns = double(std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count());
  state.counters["ns_per_merged_lookup"] = ns / double(state.iterations()) / double(lookups);
}

void BM_MergedRangeByIndex(benchmark::State& state) {
  Vexilo::TXlsFile& book = MergedBook();
  if (book.GetCellMergedListCount() != kMerged) state.SkipWithError("the sheet does not hold 50,000 merged ranges");
  TClock::duration spent{};
  for (auto _ : state) {
    const TClock::time_point start = TClock::now();
    int64_t rows = 0;
    for (int32_t i = 1; i <= kMerged; ++i) rows += book.GetMergedRangeByIndex(i).Bottom;
    benchmark::DoNotOptimize(rows);
    spent += TClock::now() - start;
  }
  ReportPerLookup(state, spent, kMerged);
}
BENCHMARK(BM_MergedRangeByIndex)->Unit(benchmark::kMillisecond);

void BM_MergedRangeByCell(benchmark::State& state) {
  Vexilo::TXlsFile& book = MergedBook();
  constexpr int32_t kCols = 8;  // merged and plain cells of each row
  TClock::duration spent{};
  for (auto _ : state) {
    const TClock::time_point start = TClock::now();
    int64_t merged = 0;
    for (int32_t row = 1; row <= kRows; row += 5)
      for (int32_t col = 1; col <= kCols; ++col) {
        Vexilo::TXlsCellRange range;
        merged += book.GetMergedCellRange(row, col, range) ? 1 : 0;
      }
    benchmark::DoNotOptimize(merged);
    spent += TClock::now() - start;
  }
  ReportPerLookup(state, spent, int64_t(kRows / 5) * kCols);
}
BENCHMARK(BM_MergedRangeByCell)->Unit(benchmark::kMillisecond);

}  // namespace
