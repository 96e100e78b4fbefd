// The cell storage at the size of a large sheet: 1,000,000 cells (100,000 rows x 10 columns, half
// numbers, half strings from 10,000 distinct texts) filled, then read back by row and column and by
// index. Memory is counted by the allocator (CountingAllocator.h).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "Core/base/SheetArena.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/records/SST.h"

using Vexilo::Bench::g_liveBytes;

using namespace Vexilo;

namespace {

constexpr int32_t kRows = 100000;
constexpr int32_t kCols = 10;
constexpr double kCells = double(kRows) * kCols;

const std::vector<std::u16string>& Texts() {
  static const std::vector<std::u16string> texts = [] {
    std::vector<std::u16string> t;
    for (int i = 0; i < 10000; ++i) {
      std::string s = "Tõlge " + std::to_string(i * 7919 % 100003);
      t.emplace_back(s.begin(), s.end());
    }
    return t;
  }();
  return texts;
}

void Fill(TCellList& cells) {
  const auto& texts = Texts();
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < kCols; ++c) {
      if (c % 2 == 0) cells.SetNumber(r, c, r * 1.25 + c, c);
      else cells.SetString(r, c, texts[size_t(r * kCols + c) % texts.size()], c);
    }
}

// What a viewer does with each cell: its number or its text length.
double Use(const TCell& c) {
  switch (c.Kind) {
    case TCellKind::Number: return c.Payload.Number;
    case TCellKind::String: return double(c.Payload.Entry->Length());
    default: return 0;
  }
}

// Filled as a program fills a new workbook (arena false), or as a sheet's load lays its cells (in
// the load's sheet arena, whose huge-page blocks hold the rows' cells: arena true).
void FillBench(benchmark::State& state, bool arena) {
  Texts();
  double bytesPerCell = 0;
  int64_t nanoseconds = 0;
  for (auto _ : state) {
    const int64_t before = g_liveBytes.load();
    const auto t0 = std::chrono::steady_clock::now();
    TSST sst;
    TCellList cells(sst);
    {
      std::unique_ptr<TSheetArenaScope> load(arena ? new TSheetArenaScope() : nullptr);
      Fill(cells);
    }
    nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
    // Everything the table and the list hold: entries, rows, strings and the table's index.
    bytesPerCell = double(g_liveBytes.load() - before) / kCells;
    benchmark::DoNotOptimize(cells.CellTotal());
  }
  state.counters["ns_per_cell"] = double(nanoseconds) / double(state.iterations()) / kCells;
  state.counters["bytes_per_cell"] = bytesPerCell;
}

void BM_FillCells(benchmark::State& state) { FillBench(state, false); }
BENCHMARK(BM_FillCells)->Unit(benchmark::kMillisecond);

void BM_FillCellsInALoad(benchmark::State& state) { FillBench(state, true); }
BENCHMARK(BM_FillCellsInALoad)->Unit(benchmark::kMillisecond);

template <class Read>
void ReadBench(benchmark::State& state, Read read) {
  TSST sst;
  TCellList cells(sst);
  Fill(cells);
  int64_t start = 0, total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(read(cells));
    total += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
    ++start;
  }
  state.counters["ns_per_cell"] = double(total) / double(start) / kCells;
}

void BM_ReadByRowAndColumn(benchmark::State& state) {
  ReadBench(state, [](const TCellList& cells) {
    double sum = 0;
    for (int32_t r = 0; r < kRows; ++r)
      for (int32_t c = 0; c < kCols; ++c) sum += Use(cells.GetCell(r, c));
    return sum;
  });
}
BENCHMARK(BM_ReadByRowAndColumn)->Unit(benchmark::kMillisecond);

void BM_ReadByIndex(benchmark::State& state) {
  ReadBench(state, [](const TCellList& cells) {
    double sum = 0;
    for (int32_t r = 0; r < cells.RowCount(); ++r)
      for (int32_t i = 0, n = cells.CellCount(r); i < n; ++i) sum += Use(cells.CellAt(r, i));
    return sum;
  });
}
BENCHMARK(BM_ReadByIndex)->Unit(benchmark::kMillisecond);

// Values as the workbook interface hands them out (a string value copies its text).
void BM_ReadValues(benchmark::State& state) {
  ReadBench(state, [](const TCellList& cells) {
    int64_t n = 0;
    for (int32_t r = 0; r < kRows; ++r)
      for (int32_t c = 0; c < kCols; ++c) n += cells.GetValue(r, c).IsString();
    return n;
  });
}
BENCHMARK(BM_ReadValues)->Unit(benchmark::kMillisecond);

}  // namespace
