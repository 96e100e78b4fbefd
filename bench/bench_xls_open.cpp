// Opening binary workbooks of 1,000,000 cells, and closing them again (OpenTiming.h), each written
// once by the engine's own writer and left in the build tree (so other readers can open the same
// files):
// - OpenXls (bench_xls_open_1M.xls): two sheets of 50,000 rows x 10 columns holding shared strings
//   (10,000 distinct texts), numbers and dates;
// - OpenXlsFormulaRecords (bench_xls_open_formulas_1M.xls): the same size as other programs write
//   it, texts, numbers, dates, formulas with their cached results each in its own FORMULA record
//   (no shared formulas) and booleans that are formulas;
// - OpenXlsSharedFormulas (bench_xls_open_shared_1M.xls): that workbook as LibreOffice saves it,
//   each formula column one shared formula (a SHRFMLA record its cells point to); made once with
//   LibreOffice (soffice), skipped where it is not installed;
// - FormulaCells (bench_xls_formulas_1M.xls): 1,000,000 formula cells, reported as bytes_per_formula
//   (resident above an empty workbook) and us_per_formula (open time above the empty workbook's).
// Each reports the allocator's peak during the open as peak_bytes.
// - OpenXlsEveryText: what a viewer does with bench_xls_open_formulas_1M.xls: the workbook object
//   opens it and asks for the display text of every stored cell (EveryTextTiming.h).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Core/cells/VxlFormat.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/FunctionTable.h"
#include "Core/functions/FunctionTokenTable.h"
#include "EveryTextTiming.h"
#include "OpenTiming.h"
#include "XlsAdapter/biff/XlsWorkbookFile.h"
#include "XlsAdapter/formats/FormatTables.h"
#include "XlsAdapter/records/FormulaRecord.h"

using namespace Vexilo;

namespace {

constexpr int32_t kRows = 50000;
constexpr int32_t kCols = 10;
constexpr int32_t kSheets = 2;
constexpr int64_t kCells = int64_t(kRows) * kCols * kSheets;

std::u16string Text(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
std::u16string Row1(int32_t r) { return Text(std::to_string(r + 1)); }

void SetFormula(TCellList& cells, int32_t r, int32_t c, const std::u16string& text, TSingleFormulaValue value) {
  TFormulaConvertTextToInternal parser(nullptr, 1, text);
  parser.SetBaseCell(r, c);
  parser.Parse();
  cells.SetCellRecord(r, c, std::make_unique<TFormulaRecord>(r, c, parser.GetParsedTokens(), std::move(value)));
}

void FillTextsNumbersDates(TCellList& cells, int32_t sheet, int32_t dateXF) {
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < kCols; ++c) {
      switch (c % 3) {
        case 0: cells.SetString(r, c, u"Tõlge " + Text(std::to_string((r * kCols + c + sheet) * 7919 % 10000))); break;
        case 1: cells.SetNumber(r, c, r * 1.25 + c + sheet); break;
        default: cells.SetNumber(r, c, 40000 + (r + c) % 3650, dateXF); break;
      }
    }
}

// Column 0 texts, 1-2 numbers, 3 dates, 4 texts repeating 1,000 distinct ones, 5-6 formulas over the
// row's numbers, 7 a boolean formula, 8 a number, 9 a formula choosing by the boolean.
void FillFormulaRecords(TCellList& cells, int32_t sheet, int32_t dateXF) {
  for (int32_t r = 0; r < kRows; ++r) {
    const std::u16string r1 = Row1(r);
    const double b = r * 1.25 + sheet, c = r % 1000;
    cells.SetString(r, 0, u"Nimi " + Text(std::to_string((int64_t(r) * kSheets + sheet) * 7919 % 1000003)));
    cells.SetNumber(r, 1, b);
    cells.SetNumber(r, 2, c);
    cells.SetNumber(r, 3, 40000 + r % 3650, dateXF);
    cells.SetString(r, 4, u"Kategooria " + Text(std::to_string(r * 31 % 1000)));
    SetFormula(cells, r, 5, u"=B" + r1 + u"*2+C" + r1, TSingleFormulaValue::CreateNumber(b * 2 + c));
    SetFormula(cells, r, 6, u"=SUM(B" + r1 + u":C" + r1 + u")", TSingleFormulaValue::CreateNumber(b + c));
    SetFormula(cells, r, 7, u"=B" + r1 + u">C" + r1, TSingleFormulaValue::CreateBoolean(b > c));
    cells.SetNumber(r, 8, r * 0.5);
    SetFormula(cells, r, 9, u"=IF(H" + r1 + u",I" + r1 + u",-I" + r1 + u")",
               TSingleFormulaValue::CreateNumber(b > c ? r * 0.5 : -r * 0.5));
  }
}

void FillFormulas(TCellList& cells, int32_t, int32_t) {
  for (int32_t r = 0; r < kRows; ++r) {
    const std::u16string r1 = Row1(r);
    for (int32_t c = 0; c < kCols; ++c) {
      std::u16string text;
      switch (c % 4) {
        case 0: text = u"=ROW()*" + Text(std::to_string(c + 1)); break;
        case 1: text = u"=A" + r1 + u"+B" + r1 + u"*2"; break;
        case 2: text = u"=SUM(A" + r1 + u":B" + r1 + u")"; break;
        default: text = u"=IF(A" + r1 + u">5,C" + r1 + u",0)"; break;
      }
      SetFormula(cells, r, c, text, TSingleFormulaValue::CreateNumber(r + c));
    }
  }
}

// A workbook of `sheets` sheets written once into the template's compound file; fill(cells, sheet,
// dateXF) writes the cells of one sheet.
std::string GeneratedFile(const char* name, int32_t sheets,
                          const std::function<void(TCellList&, int32_t, int32_t)>& fill) {
  const std::string file = std::string(VEXILO_BENCH_OUTPUT_DIR) + "/" + name;
  if (std::filesystem::exists(file)) return file;
  BuildFunctionTables();
  InstallFunctionTokenClasses();
  const TBytes templateBytes = Bench::ReadWholeFile(VEXILO_XLS_TEMPLATE);
  TWorkbook workbook;
  TMemoryStream source(templateBytes);
  LoadXlsWorkbook(source, workbook);
  const int32_t original = workbook.SheetCount();
  workbook.InsertSheets(-1, sheets, original);
  workbook.DeleteSheets(0, original);
  workbook.SetActiveSheet(0);
  TVxlFormat date;
  date.Format = u"yyyy-mm-dd";
  const int32_t dateXF = AddFormat(date, workbook.Globals().Tables());
  for (int32_t s = 0; s < sheets; ++s) fill(workbook.Sheets[s]->Cells, s, dateXF);
  TMemoryStream templateFile(templateBytes), target;
  SaveXlsWorkbook(workbook, templateFile, target);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(target.Bytes().data()), std::streamsize(target.Bytes().size()));
  return file;
}

void LoadXls(TStream& stream, TWorkbook& workbook) { LoadXlsWorkbook(stream, workbook); }

// The file as LibreOffice saves it as .xls, made once beside it; empty when LibreOffice failed.
std::string LibreOfficeCopy(const std::string& source, const char* name) {
  const std::string file = std::string(VEXILO_BENCH_OUTPUT_DIR) + "/" + name;
  if (std::filesystem::exists(file)) return file;
  const std::string folder = std::string(VEXILO_BENCH_OUTPUT_DIR) + "/libreoffice";
  std::filesystem::create_directories(folder);
  const std::string command =
      "soffice --headless --convert-to xls --outdir '" + folder + "' '" + source + "' >/dev/null 2>&1";
  const std::string converted = folder + "/" + std::filesystem::path(source).filename().string();
  if (std::system(command.c_str()) != 0 || !std::filesystem::exists(converted)) return {};
  std::filesystem::rename(converted, file);
  return file;
}

void BM_OpenXls(benchmark::State& state) {
  static const std::string file = GeneratedFile("bench_xls_open_1M.xls", kSheets, FillTextsNumbersDates);
  Bench::ReportOpen(state, Bench::MeasureOpen(state, file, LoadXls), kCells);
}
BENCHMARK(BM_OpenXls)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenXlsFormulaRecords(benchmark::State& state) {
  static const std::string file = GeneratedFile("bench_xls_open_formulas_1M.xls", kSheets, FillFormulaRecords);
  Bench::ReportOpen(state, Bench::MeasureOpen(state, file, LoadXls), kCells);
}
BENCHMARK(BM_OpenXlsFormulaRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenXlsSharedFormulas(benchmark::State& state) {
  static const std::string file = LibreOfficeCopy(
      GeneratedFile("bench_xls_open_formulas_1M.xls", kSheets, FillFormulaRecords), "bench_xls_open_shared_1M.xls");
  if (file.empty()) {
    state.SkipWithError("LibreOffice (soffice) could not make the workbook");
    return;
  }
  // LibreOffice adds the date column's format as 1,000 blank cells under each sheet's rows.
  constexpr int64_t kBlanksAdded = 1000 * kSheets;
  Bench::ReportOpen(state, Bench::MeasureOpen(state, file, LoadXls), kCells + kBlanksAdded);
}
BENCHMARK(BM_OpenXlsSharedFormulas)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FormulaCells(benchmark::State& state) {
  static const std::string file = GeneratedFile("bench_xls_formulas_1M.xls", kSheets, FillFormulas);
  static const Bench::TOpenFigures empty = [] {
    const std::string emptyFile = GeneratedFile("bench_xls_empty.xls", 1, [](TCellList&, int32_t, int32_t) {});
    Bench::OpenAndClose(emptyFile, LoadXls);  // the engine's one-time set-up is not the workbook's
    return Bench::OpenAndClose(emptyFile, LoadXls);
  }();
  Bench::ReportPerCell(state, Bench::MeasureOpen(state, file, LoadXls), empty, kCells, "formula");
}
BENCHMARK(BM_FormulaCells)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenXlsEveryText(benchmark::State& state) {
  static const std::string file = GeneratedFile("bench_xls_open_formulas_1M.xls", kSheets, FillFormulaRecords);
  Bench::MeasureOpenAndEveryText(state, file, kCells);
}
BENCHMARK(BM_OpenXlsEveryText)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
