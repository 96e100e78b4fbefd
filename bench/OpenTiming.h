#pragma once
// Timing and memory of opening a workbook file and of closing it again, for the open benchmarks
// (the executable includes CountingAllocator.h once). Each iteration reads the file, loads it into
// a new workbook container (as the workbook object reads a file it opens) and destroys the container:
// - seconds_per_open: reading the file and loading it;
// - peak_bytes: the allocator's peak during the open, above what was live before;
// - resident_bytes: what the opened workbook holds (live bytes after the open, the file's bytes
//   freed), which the per-cell counters compare with an empty workbook's;
// - seconds_per_close: destroying the opened workbook.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "CountingAllocator.h"
#include "Core/streams/FileBytes.h"
#include "Core/base/Utf.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/facade/WorkbookFileStream.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo::Bench {

// As the workbook object reads a file it opens.
inline TBytes ReadWholeFile(const std::string& path) {
  TBytes bytes;
  ReadFileBytes(path, bytes);
  return bytes;
}

struct TOpenFigures {
  double SecondsPerOpen = 0;
  double SecondsPerClose = 0;
  int64_t PeakBytes = 0;
  int64_t ResidentBytes = 0;
  int64_t Cells = 0;
};

// One open and close; load(stream, workbook) opens the file's bytes into the workbook.
template <class TLoad>
TOpenFigures OpenAndClose(const std::string& file, TLoad&& load) {
  using Clock = std::chrono::steady_clock;
  TOpenFigures figures;
  const int64_t before = g_liveBytes.load();
  g_peakBytes.store(before);
  const auto t0 = Clock::now();
  auto workbook = std::make_unique<TWorkbook>();
  {
    const std::unique_ptr<TFileReadStream> stream = OpenWorkbookFileStream(FromUtf8(file));
    load(*stream, *workbook);
  }
  const auto t1 = Clock::now();
  figures.PeakBytes = g_peakBytes.load() - before;
  figures.ResidentBytes = g_liveBytes.load() - before;
  for (int32_t s = 0; s < workbook->SheetCount(); ++s) figures.Cells += workbook->Sheets[s]->Cells.CellTotal();
  const auto t2 = Clock::now();
  workbook.reset();
  const auto t3 = Clock::now();
  figures.SecondsPerOpen = std::chrono::duration<double>(t1 - t0).count();
  figures.SecondsPerClose = std::chrono::duration<double>(t3 - t2).count();
  return figures;
}

// The iterations' mean times and largest memory figures.
template <class TLoad>
TOpenFigures MeasureOpen(benchmark::State& state, const std::string& file, TLoad&& load) {
  TOpenFigures total;
  for (auto _ : state) {
    const TOpenFigures one = OpenAndClose(file, load);
    total.SecondsPerOpen += one.SecondsPerOpen / double(state.max_iterations);
    total.SecondsPerClose += one.SecondsPerClose / double(state.max_iterations);
    total.PeakBytes = std::max(total.PeakBytes, one.PeakBytes);
    total.ResidentBytes = std::max(total.ResidentBytes, one.ResidentBytes);
    total.Cells = one.Cells;
  }
  return total;
}

inline void ReportOpen(benchmark::State& state, const TOpenFigures& figures, int64_t expectedCells) {
  if (figures.Cells != expectedCells) state.SkipWithError("the workbook did not load every cell");
  state.counters["seconds_per_open"] = figures.SecondsPerOpen;
  state.counters["seconds_per_close"] = figures.SecondsPerClose;
  state.counters["peak_bytes"] = double(figures.PeakBytes);
  state.counters["resident_bytes"] = double(figures.ResidentBytes);
  state.counters["cells"] = double(figures.Cells);
}

// bytes_per_<kind> and us_per_<kind>: what one cell of a workbook of cells of one kind costs,
// resident bytes above the empty workbook and open time.
inline void ReportPerCell(benchmark::State& state, const TOpenFigures& figures, const TOpenFigures& empty,
                          int64_t expectedCells, const std::string& kind) {
  ReportOpen(state, figures, expectedCells);
  const double cells = double(std::max<int64_t>(1, figures.Cells));
  state.counters["bytes_per_" + kind] = double(figures.ResidentBytes - empty.ResidentBytes) / cells;
  state.counters["us_per_" + kind] = (figures.SecondsPerOpen - empty.SecondsPerOpen) * 1e6 / cells;
}

}  // namespace Vexilo::Bench
