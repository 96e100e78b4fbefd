// Opening an .xlsx of 1,000,000 cells: one sheet of 100,000 rows x 10 columns holding shared
// strings, numbers, dates and a formula column with cached results, written once by python3's
// xlsxwriter and left in the build tree as bench_xlsx_open_1M.xlsx (so other readers can open the
// same file). Each iteration reads the file and loads it into the workbook container; peak_bytes is
// the allocator's peak above what was live before.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "CountingAllocator.h"
#include "Core/streams/MemoryStream.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxWorkbookFile.h"

using Vexilo::Bench::g_liveBytes;
using Vexilo::Bench::g_peakBytes;

using namespace Vexilo;

namespace {

constexpr int32_t kRows = 100000;
constexpr int32_t kCols = 10;

// Columns 0, 3, 6: shared strings (10,000 distinct texts); 1, 4, 7: numbers; 2, 5, 8: dates; 9: a
// formula over the row's numbers with its cached result.
constexpr const char* kGenerator = R"(
import sys, datetime, xlsxwriter
book = xlsxwriter.Workbook(sys.argv[1])
sheet = book.add_worksheet()
date = book.add_format({'num_format': 'yyyy-mm-dd'})
base = datetime.date(2010, 1, 1)
for r in range(100000):
    for c in range(9):
        kind = c % 3
        if kind == 0:
            sheet.write_string(r, c, 'Tõlge %d' % ((r * 10 + c) * 7919 % 10000))
        elif kind == 1:
            sheet.write_number(r, c, r * 1.25 + c)
        else:
            sheet.write_datetime(r, c, base + datetime.timedelta(days=(r + c) % 3650), date)
    sheet.write_formula(r, 9, '=B%d+E%d*2' % (r + 1, r + 1), None, (r * 1.25 + 1) + (r * 1.25 + 4) * 2)
book.close()
)";

TBytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The generated workbook, written on first use.
const std::string& GeneratedFile() {
  static const std::string path = [] {
    const std::string file = std::string(VEXILO_BENCH_OUTPUT_DIR) + "/bench_xlsx_open_1M.xlsx";
    if (!std::filesystem::exists(file)) {
      const std::string script = file + ".py";
      std::ofstream(script) << kGenerator;
      const std::string command = "/usr/bin/python3 '" + script + "' '" + file + "'";
      if (std::system(command.c_str()) != 0) std::filesystem::remove(file);
      std::filesystem::remove(script);
    }
    return file;
  }();
  return path;
}

void BM_OpenXlsx(benchmark::State& state) {
  const std::string& file = GeneratedFile();
  if (!std::filesystem::exists(file)) {
    state.SkipWithError("python3-xlsxwriter could not write the workbook");
    return;
  }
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
      LoadXlsxWorkbook(stream, workbook, nullptr);
      cells = 0;
      for (int32_t s = 0; s < workbook.SheetCount(); ++s) cells += workbook.Sheets[s]->Cells.CellTotal();
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      peak = std::max(peak, g_peakBytes.load() - before);
    }
  }
  if (cells != int64_t(kRows) * kCols) state.SkipWithError("the workbook did not load every cell");
  state.counters["seconds_per_open"] = seconds / double(state.iterations());
  state.counters["peak_bytes"] = double(peak);
  state.counters["cells"] = double(cells);
}
BENCHMARK(BM_OpenXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
