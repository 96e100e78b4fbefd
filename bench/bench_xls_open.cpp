// Opening a binary workbook of 1,000,000 cells: two sheets of 50,000 rows x 10 columns holding shared
// strings (10,000 distinct texts), numbers and dates, written once by the engine's own writer and
// left in the build tree as bench_xls_open_1M.xls (so other readers can open the same file). Each
// iteration reads the file and loads it into the workbook container; peak_bytes is the allocator's
// peak above what was live before.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "Core/cells/VxlFormat.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/biff/XlsWorkbookFile.h"
#include "XlsAdapter/formats/FormatTables.h"
#include "XlsAdapter/workbook/Workbook.h"

using Vexilo::Bench::g_liveBytes;
using Vexilo::Bench::g_peakBytes;

using namespace Vexilo;

namespace {

constexpr int32_t kRows = 50000;
constexpr int32_t kCols = 10;
constexpr int32_t kSheets = 2;

TBytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void FillSheet(TCellList& cells, int32_t sheet, int32_t dateXF) {
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < kCols; ++c) {
      switch (c % 3) {
        case 0: {
          const std::string number = std::to_string((r * kCols + c + sheet) * 7919 % 10000);
          cells.SetString(r, c, u"Tõlge " + std::u16string(number.begin(), number.end()));
          break;
        }
        case 1: cells.SetNumber(r, c, r * 1.25 + c + sheet); break;
        default: cells.SetNumber(r, c, 40000 + (r + c) % 3650, dateXF); break;
      }
    }
}

// The generated workbook, written on first use.
const std::string& GeneratedFile() {
  static const std::string path = [] {
    const std::string file = std::string(VEXILO_BENCH_OUTPUT_DIR) + "/bench_xls_open_1M.xls";
    const TBytes templateBytes = ReadFile(VEXILO_XLS_TEMPLATE);
    TWorkbook workbook;
    TMemoryStream source(templateBytes);
    LoadXlsWorkbook(source, workbook);
    const int32_t original = workbook.SheetCount();
    workbook.InsertSheets(-1, kSheets, original);
    workbook.DeleteSheets(0, original);
    workbook.SetActiveSheet(0);
    TVxlFormat date;
    date.Format = u"yyyy-mm-dd";
    const int32_t dateXF = AddFormat(date, workbook.Globals().Tables());
    for (int32_t s = 0; s < kSheets; ++s) FillSheet(workbook.Sheets[s]->Cells, s, dateXF);
    TMemoryStream templateFile(templateBytes), target;
    SaveXlsWorkbook(workbook, templateFile, target);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(target.Bytes().data()), std::streamsize(target.Bytes().size()));
    return file;
  }();
  return path;
}

void BM_OpenXls(benchmark::State& state) {
  const std::string& file = GeneratedFile();
  double seconds = 0;
  int64_t peak = 0;
  int64_t cells = 0;
  for (auto _ : state) {
    const int64_t before = g_liveBytes.load();
    g_peakBytes.store(before);
    const auto t0 = std::chrono::steady_clock::now();
    {
      TMemoryStream stream(ReadFile(file));
      TWorkbook workbook;
      LoadXlsWorkbook(stream, workbook);
      cells = 0;
      for (int32_t s = 0; s < workbook.SheetCount(); ++s) cells += workbook.Sheets[s]->Cells.CellTotal();
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      peak = std::max(peak, g_peakBytes.load() - before);
    }
  }
  if (cells != int64_t(kRows) * kCols * kSheets) state.SkipWithError("the workbook did not load every cell");
  state.counters["seconds_per_open"] = seconds / double(state.iterations());
  state.counters["peak_bytes"] = double(peak);
  state.counters["cells"] = double(cells);
}
BENCHMARK(BM_OpenXls)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
