// Opening .xlsx workbooks of 1,000,000 cells, and closing them again (OpenTiming.h):
// - OpenXlsx: one sheet of 100,000 rows x 10 columns holding shared strings, numbers, dates and a
//   formula column with cached results, written once by python3's xlsxwriter and left in the build
//   tree as bench_xlsx_open_1M.xlsx (so other readers can open the same file);
// - OpenXlsxStreamingWriter: what a streaming writer writes (libxlsxwriter's constant-memory mode,
//   bench_xlsx_open_streaming_1M.xlsx): 100,000 unique inline strings, inline strings repeating
//   1,000 texts, numbers, dates, booleans and two formula columns with cached results;
// - FormulaCells, UniqueStrings: 1,000,000 cells of one kind written the same way, reported as
//   bytes_per_formula / bytes_per_unique_string (resident above an empty workbook) and the open time
//   per cell above the empty workbook's (us_per_formula / us_per_unique_string).
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "OpenTiming.h"
#include "XlsAdapter/xlsx/XlsxWorkbookFile.h"

using namespace Vexilo;

namespace {

constexpr int32_t kRows = 100000;
constexpr int32_t kCols = 10;
constexpr int64_t kCells = int64_t(kRows) * kCols;

std::string OutputPath(const char* name) { return std::string(VEXILO_BENCH_OUTPUT_DIR) + "/" + name; }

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

// The python-written workbook, written on first use.
const std::string& GeneratedFile() {
  static const std::string path = [] {
    const std::string file = OutputPath("bench_xlsx_open_1M.xlsx");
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

// A workbook written once by libxlsxwriter in constant-memory mode; fill(sheet, date) writes the cells.
std::string StreamedFile(const char* name, const std::function<void(lxw_worksheet*, lxw_format*)>& fill) {
  const std::string file = OutputPath(name);
  if (std::filesystem::exists(file)) return file;
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "yyyy-mm-dd");
  fill(sheet, date);
  if (workbook_close(book) != LXW_NO_ERROR) std::filesystem::remove(file);
  return file;
}

std::string UniqueText(int64_t n) { return "Nimi " + std::to_string(n * 7919 % 1000003) + " \xC3\xBC" "lem"; }

// Column 0 unique texts, 1 texts repeating 1,000 distinct ones, 2-3 numbers, 4-5 dates, 6 booleans,
// 7 numbers, 8-9 formulas over the row's numbers with their cached results.
void FillStreaming(lxw_worksheet* sheet, lxw_format* date) {
  std::string formula;
  for (int32_t r = 0; r < kRows; ++r) {
    const lxw_row_t row = lxw_row_t(r);
    const std::string r1 = std::to_string(r + 1);
    worksheet_write_string(sheet, row, 0, UniqueText(r).c_str(), nullptr);
    worksheet_write_string(sheet, row, 1, ("Kategooria " + std::to_string(r * 31 % 1000)).c_str(), nullptr);
    worksheet_write_number(sheet, row, 2, r * 1.25, nullptr);
    worksheet_write_number(sheet, row, 3, r % 1000, nullptr);
    worksheet_write_number(sheet, row, 4, 40000 + r % 3650, date);
    worksheet_write_number(sheet, row, 5, 41000 + r % 365, date);
    worksheet_write_boolean(sheet, row, 6, r % 3 == 0, nullptr);
    worksheet_write_number(sheet, row, 7, r * 0.5, nullptr);
    formula = "=C" + r1 + "*2+D" + r1;
    worksheet_write_formula_num(sheet, row, 8, formula.c_str(), nullptr, r * 2.5 + r % 1000);
    formula = "=IF(G" + r1 + ",H" + r1 + ",-H" + r1 + ")";
    worksheet_write_formula_num(sheet, row, 9, formula.c_str(), nullptr, r % 3 == 0 ? r * 0.5 : -r * 0.5);
  }
}

// Formulas of the shapes sheets hold, each over cells of its own row, with cached results.
void FillFormulas(lxw_worksheet* sheet, lxw_format*) {
  std::string formula;
  for (int32_t r = 0; r < kRows; ++r) {
    const std::string r1 = std::to_string(r + 1);
    for (int32_t c = 0; c < kCols; ++c) {
      switch (c % 4) {
        case 0: formula = "=ROW()*" + std::to_string(c + 1); break;
        case 1: formula = "=A" + r1 + "+B" + r1 + "*2"; break;
        case 2: formula = "=SUM(A" + r1 + ":B" + r1 + ")"; break;
        default: formula = "=IF(A" + r1 + ">5,C" + r1 + ",0)"; break;
      }
      worksheet_write_formula_num(sheet, lxw_row_t(r), lxw_col_t(c), formula.c_str(), nullptr, r + c);
    }
  }
}

void FillUniqueStrings(lxw_worksheet* sheet, lxw_format*) {
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < kCols; ++c)
      worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), UniqueText(int64_t(r) * kCols + c).c_str(), nullptr);
}

void LoadXlsx(TStream& stream, TWorkbook& workbook) { LoadXlsxWorkbook(stream, workbook, nullptr); }

const Bench::TOpenFigures& EmptyWorkbook() {
  static const Bench::TOpenFigures figures = [] {
    const std::string file = StreamedFile("bench_xlsx_open_empty.xlsx", [](lxw_worksheet*, lxw_format*) {});
    Bench::OpenAndClose(file, LoadXlsx);  // the engine's one-time set-up is not the workbook's
    return Bench::OpenAndClose(file, LoadXlsx);
  }();
  return figures;
}

void BM_OpenXlsx(benchmark::State& state) {
  const std::string& file = GeneratedFile();
  if (!std::filesystem::exists(file)) {
    state.SkipWithError("python3-xlsxwriter could not write the workbook");
    return;
  }
  Bench::ReportOpen(state, Bench::MeasureOpen(state, file, LoadXlsx), kCells);
}
BENCHMARK(BM_OpenXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenXlsxStreamingWriter(benchmark::State& state) {
  const std::string file = StreamedFile("bench_xlsx_open_streaming_1M.xlsx", FillStreaming);
  Bench::ReportOpen(state, Bench::MeasureOpen(state, file, LoadXlsx), kCells);
}
BENCHMARK(BM_OpenXlsxStreamingWriter)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FormulaCells(benchmark::State& state) {
  const std::string file = StreamedFile("bench_xlsx_open_formulas_1M.xlsx", FillFormulas);
  const Bench::TOpenFigures& empty = EmptyWorkbook();
  Bench::ReportPerCell(state, Bench::MeasureOpen(state, file, LoadXlsx), empty, kCells, "formula");
}
BENCHMARK(BM_FormulaCells)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UniqueStrings(benchmark::State& state) {
  const std::string file = StreamedFile("bench_xlsx_open_strings_1M.xlsx", FillUniqueStrings);
  const Bench::TOpenFigures& empty = EmptyWorkbook();
  Bench::ReportPerCell(state, Bench::MeasureOpen(state, file, LoadXlsx), empty, kCells, "unique_string");
}
BENCHMARK(BM_UniqueStrings)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
