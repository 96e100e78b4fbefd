// What reading a saved file back before it replaces the target costs, on a workbook of 1,000,000
// cells: two sheets of 50,000 rows x 10 columns (a binary file holds at most 65,536 rows a sheet)
// holding shared strings (10,000 distinct texts), numbers, dates and a formula column, built once
// in the engine and saved through TXlsFile::Save as .xlsx and as .xls into the build tree. Each
// iteration times the whole save (which writes a temporary file, reads it back with the engine's
// readers and renames it) and then the read-back alone on the saved file (the same work: the file
// read back as the save reads it and its container and record or part structure checked).
// save_check_share is the read-back's seconds over the whole save's; seconds_per_save and
// check_seconds_per_save are the two times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/VxlFormat.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/streams/FileBytes.h"
#include "Core/streams/ReadOnlyMemoryStream.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/SavedFileCheck.h"
#include "XlsAdapter/facade/WorkbookFileStream.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/formats/FormatTables.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"

using namespace Vexilo;

namespace {

constexpr int32_t kRows = 50000;
constexpr int32_t kCols = 10;
constexpr int32_t kSheets = 2;

using Clock = std::chrono::steady_clock;

std::string OutputPath(const char* name) { return std::string(VEXILO_BENCH_OUTPUT_DIR) + "/" + name; }
std::u16string Text(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Columns 0-2 texts, 3-5 numbers, 6-8 dates, 9 a formula of the row with its result.
TXlsFile& Workbook() {
  static TXlsFile* file = [] {
    InitializeEngine();
    auto* xls = new TXlsFile(true);
    xls->NewFile(kSheets, 1);
    TWorkbook& book = xls->Workbook();
    TVxlFormat date = book.Globals().GetCellFormat(0);
    date.Format = u"yyyy-mm-dd";
    const int32_t dateXF = AddFormat(date, book.Globals().Tables());
    for (int32_t sheet = 0; sheet < kSheets; ++sheet) {
      TCellList& cells = book.Sheets[sheet]->Cells;
      for (int32_t r = 0; r < kRows; ++r) {
        for (int32_t c = 0; c < 3; ++c)
          cells.SetString(r, c, u"Tõlge " + Text(std::to_string(((r + sheet * kRows) * kCols + c) * 7919 % 10000)));
        for (int32_t c = 3; c < 6; ++c) cells.SetNumber(r, c, r * 1.25 + c);
        for (int32_t c = 6; c < 9; ++c) cells.SetNumber(r, c, 40000 + (r + c) % 3650, dateXF);
        TFormulaConvertTextToInternal parser(nullptr, 1, u"=D" + Text(std::to_string(r + 1)) + u"*2");
        parser.SetBaseCell(r, 9);
        parser.Parse();
        cells.SetCellRecord(r, 9, std::make_unique<TFormulaRecord>(r, 9, parser.GetParsedTokens(),
                                                                   TSingleFormulaValue::CreateNumber((r * 1.25 + 3) * 2)));
      }
    }
    return xls;
  }();
  return *file;
}

void BM_SaveCheck(benchmark::State& state) {
  const bool binary = state.range(0) == 1;
  const TFileFormats format = binary ? TFileFormats::Xls : TFileFormats::Xlsx;
  const std::string path = OutputPath(binary ? "bench_save_check_1M.xls" : "bench_save_check_1M.xlsx");
  TXlsFile& workbook = Workbook();
  double save = 0, check = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    workbook.Save(FromUtf8(path));
    save += SecondsSince(t0);
    const Clock::time_point t1 = Clock::now();
    const std::unique_ptr<TStream> saved = OpenSavedFileStream(FromUtf8(path));
    CheckSavedWorkbook(*saved, format, FromUtf8(path));
    check += SecondsSince(t1);
  }
  state.counters["seconds_per_save"] = save / double(state.iterations());
  state.counters["check_seconds_per_save"] = check / double(state.iterations());
  state.counters["save_check_share"] = check / save;
  state.SetLabel(binary ? "xls" : "xlsx");
}
BENCHMARK(BM_SaveCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
