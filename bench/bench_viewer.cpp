// The viewer on a workbook of 1,000,000 cells (62,500 rows x 16 columns of texts, numbers with a
// number format and dates), written once by the engine and left in the build tree as
// bench_viewer_1M.xls. FirstScreen opens the file as the viewer does and formats the cells of one
// screen (40 rows x 12 columns); ScrollScreen formats the screen at a new place of the open sheet.
// texts_computed counts the display texts the workbook was asked for: one screen's worth, however
// large the sheet. DisplayTextWalk asks the opened workbook for the display text of every stored
// cell, row by row, as a walk over the whole sheet does: ns_per_display_text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/cells/VxlFormat.h"
#include "QuietMessages.h"
#include "XlsAdapter/facade/EngineSetup.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "core/ExcelViewer.h"
#include "core/XlsWorkbook.h"

using namespace Tabrovik;
using Tabrovik::Bench::TQuietMessages;

namespace {

constexpr int32_t kRows = 62500;
constexpr int32_t kCols = 16;
constexpr int32_t kScreenRows = 40;
constexpr int32_t kScreenCols = 12;

const std::u16string& GeneratedFile() {
  static const std::u16string path = [] {
    Vexilo::InitializeEngine();
    const std::string file = std::string(VEXILO_BENCH_OUTPUT_DIR) + "/bench_viewer_1M.xls";
    if (std::filesystem::exists(file)) return Vexilo::FromUtf8(file);
    Vexilo::TXlsFile book(true);
    book.NewFile(1, 0);
    Vexilo::TVxlFormat format = book.GetFormat(0);
    format.Format = u"#,##0.00";
    const int32_t numberXF = book.AddFormat(format);
    format.Format = u"dd.mm.yyyy";
    const int32_t dateXF = book.AddFormat(format);
    for (int32_t row = 1; row <= kRows; ++row)
      for (int32_t col = 1; col <= kCols; ++col) {
        switch (col % 3) {
          case 0: book.SetCellValueKeepFormat(row, col, Vexilo::TCellValue::CreateString(u"Tekst " + Vexilo::FromUtf8(std::to_string(row * col % 5000)))); break;
          case 1: book.SetCellValue(row, col, Vexilo::TCellValue::CreateNumber(row * 1.25 + col), numberXF); break;
          default: book.SetCellValue(row, col, Vexilo::TCellValue::CreateNumber(40000 + (row + col) % 3650), dateXF);
        }
      }
    book.Save(Vexilo::FromUtf8(file));
    return Vexilo::FromUtf8(file);
  }();
  return path;
}

// The engine's workbook, counting the display texts it is asked for.
class TCountingWorkbook : public TXlsWorkbook {
 public:
  explicit TCountingWorkbook(int64_t& count) : count_(count) {}
  TCellDisplay GetCellDisplay(int32_t row, int32_t col) override {
    ++count_;
    return TXlsWorkbook::GetCellDisplay(row, col);
  }

 private:
  int64_t& count_;
};

// What the grid asks of the viewer for one screen.
size_t ShowScreen(const TExcelViewer& viewer, int32_t topRow) {
  size_t characters = 0;
  for (int32_t row = topRow; row < topRow + kScreenRows; ++row)
    for (int32_t col = 1; col <= kScreenCols; ++col) characters += viewer.CellText(row, col).size();
  return characters;
}

void FirstScreen(benchmark::State& state) {
  const std::u16string file = GeneratedFile();
  TQuietMessages messages;
  int64_t texts = 0;
  for (auto _ : state) {
    texts = 0;
    TExcelViewer viewer(messages, [&] { return std::make_unique<TCountingWorkbook>(texts); },
                        [](TTolge&) { return false; });
    if (!viewer.OpenExcelFile(file)) state.SkipWithError("the generated workbook did not open");
    benchmark::DoNotOptimize(ShowScreen(viewer, 1));
  }
  state.counters["texts_computed"] = double(texts);
  state.counters["stored_cells"] = double(kRows) * kCols;
}
BENCHMARK(FirstScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

void ScrollScreen(benchmark::State& state) {
  const std::u16string file = GeneratedFile();
  TQuietMessages messages;
  int64_t texts = 0;
  TExcelViewer viewer(messages, [&] { return std::make_unique<TCountingWorkbook>(texts); },
                      [](TTolge&) { return false; });
  if (!viewer.OpenExcelFile(file)) state.SkipWithError("the generated workbook did not open");
  int32_t top = 1;
  int64_t screens = 0;
  texts = 0;
  for (auto _ : state) {
    top = (top + 997) % (kRows - kScreenRows) + 1;
    benchmark::DoNotOptimize(ShowScreen(viewer, top));
    ++screens;
  }
  state.counters["texts_per_screen"] = screens ? double(texts) / double(screens) : 0;
}
BENCHMARK(ScrollScreen)->Unit(benchmark::kMicrosecond);

void DisplayTextWalk(benchmark::State& state) {
  const std::u16string file = GeneratedFile();
  TXlsWorkbook workbook;
  workbook.Open(file);
  int64_t texts = 0;
  size_t characters = 0;
  double nanoseconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int32_t rows = workbook.GetRowCount();
    for (int32_t row = 1; row <= rows; ++row) {
      const int32_t stored = workbook.GetColCountInRow(row);
      for (int32_t index = 1; index <= stored; ++index) {
        characters += workbook.GetCellDisplay(row, workbook.GetColFromIndex(row, index)).Text.size();
        ++texts;
      }
    }
    nanoseconds += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  benchmark::DoNotOptimize(characters);
  if (texts != int64_t(state.iterations()) * kRows * kCols) state.SkipWithError("the walk missed stored cells");
  state.counters["ns_per_display_text"] = texts ? nanoseconds / double(texts) : 0;
}
BENCHMARK(DisplayTextWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
