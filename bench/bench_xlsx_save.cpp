// Saving a workbook of 1,000,000 cells as a package: one sheet of 100,000 rows x 10 columns holding
// shared strings (10,000 distinct texts), numbers, dates and a formula column, built once in the
// engine. Each iteration saves it into a file in the build tree; seconds_per_save is the wall time
// of a save, peak_bytes the allocator's peak above what was live before it (the workbook itself
// not counted).
//
// The yardstick writes the same cells with libxlsxwriter in constant-memory mode (rows streamed to a
// temporary file as they are written). It allocates with malloc, so its peak_bytes is the growth of
// the resident set of a child process that does only that save. SaveVsLibxlsxwriter saves the cells
// both ways in each iteration and reports save_vs_libxlsxwriter, our save time over libxlsxwriter's.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "CountingAllocator.h"
#include "Core/cells/VxlFormat.h"
#include "Core/formula/FormulaConvertTextToInternal.h"
#include "Core/formula/FunctionTable.h"
#include "Core/functions/FunctionTokenTable.h"
#include "Core/streams/Stream.h"
#include "XlsAdapter/formats/FormatTables.h"
#include "XlsAdapter/records/FormulaRecord.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/xlsx/XlsxRecordWriter.h"

using Vexilo::Bench::g_liveBytes;
using Vexilo::Bench::g_peakBytes;

using namespace Vexilo;

namespace {

constexpr int32_t kRows = 100000;
constexpr int32_t kCols = 10;
constexpr int64_t kCells = int64_t(kRows) * kCols;

std::string OutputPath(const char* name) { return std::string(VEXILO_BENCH_OUTPUT_DIR) + "/" + name; }

// The number in the text of column c in row r: 10,000 distinct texts "Tõlge n" over the sheet.
std::string TextNumber(int32_t r, int32_t c) { return std::to_string((r * kCols + c) * 7919 % 10000); }
double CellNumber(int32_t r, int32_t c) { return r * 1.25 + c; }
double CellDate(int32_t r, int32_t c) { return 40000 + (r + c) % 3650; }

// Columns 0-2 texts, 3-5 numbers, 6-8 dates, 9 a formula of the row.
enum class TColumnKind { Text, Number, Date, Formula };
TColumnKind KindOf(int32_t c) {
  return c < 3 ? TColumnKind::Text : c < 6 ? TColumnKind::Number : c < 9 ? TColumnKind::Date : TColumnKind::Formula;
}

// A file written through the engine's stream interface.
class TFileStream final : public TStream {
 public:
  explicit TFileStream(const std::string& path) : file_(std::fopen(path.c_str(), "w+b")) {}
  ~TFileStream() override {
    if (file_) std::fclose(file_);
  }
  int64_t Read(void* buffer, int64_t count) override { return int64_t(std::fread(buffer, 1, size_t(count), file_)); }
  int64_t Write(const void* buffer, int64_t count) override {
    return int64_t(std::fwrite(buffer, 1, size_t(count), file_));
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int whence = origin == TSeekOrigin::Begin ? SEEK_SET : origin == TSeekOrigin::Current ? SEEK_CUR : SEEK_END;
    std::fseek(file_, long(offset), whence);
    return int64_t(std::ftell(file_));
  }
  int64_t GetSize() override {
    const long here = std::ftell(file_);
    std::fseek(file_, 0, SEEK_END);
    const long size = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    return size;
  }
  void SetSize(int64_t) override {}

 private:
  FILE* file_;
};

TWorkbook& Workbook() {
  static TWorkbook* workbook = [] {
    BuildFunctionTables();
    InstallFunctionTokenClasses();
    auto* book = new TWorkbook();
    book->NewFile(1, 1);
    TVxlFormat date = book->Globals().GetCellFormat(0);
    date.Format = u"yyyy-mm-dd";
    const int32_t dateXF = AddFormat(date, book->Globals().Tables());
    TCellList& cells = book->Sheets[0]->Cells;
    for (int32_t r = 0; r < kRows; ++r) {
      for (int32_t c = 0; c < kCols; ++c) {
        switch (KindOf(c)) {
          case TColumnKind::Text: {
            const std::string number = TextNumber(r, c);
            cells.SetString(r, c, u"Tõlge " + std::u16string(number.begin(), number.end()));
            break;
          }
          case TColumnKind::Number: cells.SetNumber(r, c, CellNumber(r, c)); break;
          case TColumnKind::Date: cells.SetNumber(r, c, CellDate(r, c), dateXF); break;
          case TColumnKind::Formula: {
            const std::string row = std::to_string(r + 1);
            const std::u16string text = u"=D" + std::u16string(row.begin(), row.end()) + u"*2";
            TFormulaConvertTextToInternal parser(nullptr, 1, text);
            parser.SetBaseCell(r, c);
            parser.Parse();
            cells.SetCellRecord(r, c, std::make_unique<TFormulaRecord>(r, c, parser.GetParsedTokens(),
                                                                       TSingleFormulaValue::CreateNumber(CellNumber(r, 3) * 2)));
            break;
          }
        }
      }
    }
    return book;
  }();
  return *workbook;
}

void BM_SaveXlsx(benchmark::State& state) {
  TWorkbook& workbook = Workbook();
  const std::string path = OutputPath("bench_xlsx_save_1M.xlsx");
  double seconds = 0;
  int64_t peak = 0;
  for (auto _ : state) {
    const int64_t before = g_liveBytes.load();
    g_peakBytes.store(before);
    const auto t0 = std::chrono::steady_clock::now();
    {
      TFileStream file(path);
      SaveXlsxWorkbook(workbook, file);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    peak = std::max(peak, g_peakBytes.load() - before);
  }
  state.counters["seconds_per_save"] = seconds / double(state.iterations());
  state.counters["peak_bytes"] = double(peak);
  state.counters["cells"] = double(workbook.Sheets[0]->Cells.CellTotal());
}
BENCHMARK(BM_SaveXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same cells through libxlsxwriter; returns false when it reports an error.
bool WriteWithLibxlsxwriter(const std::string& path) {
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "yyyy-mm-dd");
  std::string formula;
  for (int32_t r = 0; r < kRows; ++r) {
    for (int32_t c = 0; c < kCols; ++c) {
      switch (KindOf(c)) {
        case TColumnKind::Text:
          worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), ("Tõlge " + TextNumber(r, c)).c_str(), nullptr);
          break;
        case TColumnKind::Number: worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), CellNumber(r, c), nullptr); break;
        case TColumnKind::Date: worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), CellDate(r, c), date); break;
        case TColumnKind::Formula:
          formula = "=D" + std::to_string(r + 1) + "*2";
          worksheet_write_formula_num(sheet, lxw_row_t(r), lxw_col_t(c), formula.c_str(), nullptr, CellNumber(r, 3) * 2);
          break;
      }
    }
  }
  return workbook_close(book) == LXW_NO_ERROR;
}

void BM_SaveVsLibxlsxwriter(benchmark::State& state) {
  TWorkbook& workbook = Workbook();
  using Clock = std::chrono::steady_clock;
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      TFileStream file(OutputPath("bench_xlsx_save_1M.xlsx"));
      SaveXlsxWorkbook(workbook, file);
    }
    const auto t1 = Clock::now();
    if (!WriteWithLibxlsxwriter(OutputPath("bench_xlsx_save_1M_libxlsxwriter.xlsx"))) {
      state.SkipWithError("libxlsxwriter reported an error");
      return;
    }
    const auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    theirs += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["seconds_per_save"] = ours / double(state.iterations());
  state.counters["libxlsxwriter_seconds_per_save"] = theirs / double(state.iterations());
  state.counters["save_vs_libxlsxwriter"] = ours / theirs;
}
BENCHMARK(BM_SaveVsLibxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(3);

int64_t MaxResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return int64_t(usage.ru_maxrss) * 1024;
}

void BM_SaveXlsxLibxlsxwriter(benchmark::State& state) {
  const std::string path = OutputPath("bench_xlsx_save_1M_libxlsxwriter.xlsx");
  double seconds = 0;
  int64_t peak = 0;
  for (auto _ : state) {
    // A child process, so that the growth of its resident set is this save's memory alone.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
      state.SkipWithError("pipe failed");
      return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      close(pipeEnds[0]);
      const int64_t before = MaxResidentBytes();
      const int64_t growth = WriteWithLibxlsxwriter(path) ? MaxResidentBytes() - before : -1;
      (void)!write(pipeEnds[1], &growth, sizeof growth);
      _exit(0);
    }
    close(pipeEnds[1]);
    int64_t growth = -1;
    (void)!read(pipeEnds[0], &growth, sizeof growth);
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (growth < 0) {
      state.SkipWithError("libxlsxwriter reported an error");
      return;
    }
    peak = std::max(peak, growth);
  }
  state.counters["seconds_per_save"] = seconds / double(state.iterations());
  state.counters["peak_bytes"] = double(peak);
  state.counters["cells"] = double(kCells);
}
BENCHMARK(BM_SaveXlsxLibxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
