// Opening .xlsx workbooks of 1,000,000 cells, and closing them again (OpenTiming.h):
// - OpenXlsx: the workbook of XlsxBenchWorkbook.h (shared strings, numbers, dates and a formula
//   column with cached results, written by python3's xlsxwriter);
// - OpenXlsxStreamingWriter: what a streaming writer writes (libxlsxwriter's constant-memory mode,
//   bench_xlsx_open_streaming_1M.xlsx): 100,000 unique inline strings, inline strings repeating
//   1,000 texts, numbers, dates, booleans and two formula columns with cached results;
// - TextResults: 100,000 formulas whose cached results are texts of 200 characters, seconds_per_open;
// - LongTextResults: 21,492 formulas whose cached texts run up to 9,999 characters (every 20th one
//   of 9,999, the others of 100), seconds_per_open;
// - FormulaCells, UniqueStrings: 1,000,000 cells of one kind written the same way, reported as
//   bytes_per_formula / bytes_per_unique_string (resident above an empty workbook) and the open time
//   per cell above the empty workbook's (us_per_formula / us_per_unique_string);
// - OpenXlsxEveryText: what a viewer does with the peer workbook (PeerWorkbookCells.h, written by
//   libxlsxwriter with shared strings as bench_xlsx_open_peer_1M.xlsx): the workbook object opens it
//   and asks for the display text of every stored cell (EveryTextTiming.h). The allocator counts
//   bytes here, which adds a little to every allocation;
// - CellNumberTexts: the number texts of cells read as doubles, ns_per_number.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "EveryTextTiming.h"
#include "OpenTiming.h"
#include "PeerWorkbookXlsxwriter.h"
#include "XlsxBenchWorkbook.h"
#include "XlsAdapter/xlsx/XlsxWorkbookFile.h"
#include "XlsAdapter/xlsx/sheets/XlsxCellValues.h"

using namespace Vexilo;

namespace {

constexpr int32_t kRows = Bench::kXlsxRows;
constexpr int32_t kCols = Bench::kXlsxCols;
constexpr int64_t kCells = Bench::kXlsxCells;
using Bench::OutputPath;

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

constexpr int32_t kTextResultRows = 10000;
constexpr int32_t kTextResultCols = 10;

// Formulas filled down each column, each with a cached text result of 200 characters.
void FillTextResults(lxw_worksheet* sheet, lxw_format*) {
  std::string result;
  for (int32_t r = 0; r < kTextResultRows; ++r) {
    for (int32_t c = 0; c < kTextResultCols; ++c) {
      const char* formula = "=REPT(CHAR(64+COLUMN()),195)&ROW()";
      result = UniqueText(int64_t(r) * kTextResultCols + c);
      result.resize(200, 'x');
      worksheet_write_formula_str(sheet, lxw_row_t(r), lxw_col_t(c), formula, nullptr, result.c_str());
    }
  }
}

constexpr int32_t kLongTextResults = 21492;

// One column of formulas whose cached texts are of 100 characters, every 20th of 9,999.
void FillLongTextResults(lxw_worksheet* sheet, lxw_format*) {
  std::string result;
  for (int32_t r = 0; r < kLongTextResults; ++r) {
    result = UniqueText(r);
    result.resize(r % 20 == 0 ? 9999 : 100, char('a' + r % 26));
    worksheet_write_formula_str(sheet, lxw_row_t(r), 0, "=REPT(\"a\",ROW())", nullptr, result.c_str());
  }
}

void FillUniqueStrings(lxw_worksheet* sheet, lxw_format*) {
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < kCols; ++c)
      worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), UniqueText(int64_t(r) * kCols + c).c_str(), nullptr);
}

// The peer workbook as scripts/bench-peers.sh has libxlsxwriter write it (shared strings).
std::string PeerFile() {
  const std::string file = OutputPath("bench_xlsx_open_peer_1M.xlsx");
  if (!std::filesystem::exists(file) && PeerWriteXlsx(file.c_str(), 0) != LXW_NO_ERROR) std::filesystem::remove(file);
  return file;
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
  const std::string& file = Bench::GeneratedXlsxFile();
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

void BM_TextResults(benchmark::State& state) {
  const std::string file = StreamedFile("bench_xlsx_open_text_results_100k.xlsx", FillTextResults);
  Bench::ReportOpen(state, Bench::MeasureOpen(state, file, LoadXlsx), int64_t(kTextResultRows) * kTextResultCols);
}
BENCHMARK(BM_TextResults)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LongTextResults(benchmark::State& state) {
  const std::string file = StreamedFile("bench_xlsx_open_long_text_results.xlsx", FillLongTextResults);
  Bench::ReportOpen(state, Bench::MeasureOpen(state, file, LoadXlsx), kLongTextResults);
}
BENCHMARK(BM_LongTextResults)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UniqueStrings(benchmark::State& state) {
  const std::string file = StreamedFile("bench_xlsx_open_strings_1M.xlsx", FillUniqueStrings);
  const Bench::TOpenFigures& empty = EmptyWorkbook();
  Bench::ReportPerCell(state, Bench::MeasureOpen(state, file, LoadXlsx), empty, kCells, "unique_string");
}
BENCHMARK(BM_UniqueStrings)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenXlsxEveryText(benchmark::State& state) {
  Bench::MeasureOpenAndEveryText(state, PeerFile(), int64_t(kPeerRows) * kPeerCols);
}
BENCHMARK(BM_OpenXlsxEveryText)->Unit(benchmark::kMillisecond)->Iterations(5);

// The number texts of a sheet's v elements read as doubles: 1,000,000 texts as writers put them
// (shortest round-trip decimals of the streaming workbook's columns, whole numbers, and every tenth
// one with 17 significant digits or an exponent), ns_per_number.
void BM_CellNumberTexts(benchmark::State& state) {
  std::vector<std::string> texts;
  texts.reserve(size_t(kCells));
  char buffer[32];
  for (int64_t n = 0; n < kCells; ++n) {
    double value = 0;
    switch (n % 10) {
      case 0: value = double(n) * 1.25; break;
      case 1: value = double(n % 1000); break;
      case 2: value = double(n) * 0.37; break;
      case 3: value = double(n % 1000) / 1000.0; break;
      case 4: value = 1.0 / double(n + 3); break;  // 17 significant digits
      case 5: value = double(n) * 1e-9; break;     // an exponent
      default: value = double(40000 + n % 3650); break;
    }
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    texts.emplace_back(buffer, end);
  }
  double sum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (const std::string& text : texts) sum += XlsxNumber(text);
    benchmark::DoNotOptimize(sum);
  }
  const double nanoseconds = double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now() - start).count());
  state.counters["ns_per_number"] = nanoseconds / double(state.iterations()) / double(kCells);
}
BENCHMARK(BM_CellNumberTexts)->Unit(benchmark::kMillisecond);

}  // namespace
