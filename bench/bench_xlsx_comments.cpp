// A .xlsx whose one sheet holds 100,000 rows of numbers and a comment on every tenth row (10,000
// comments, five authors), made once through the engine. BM_OpenXlsxComments opens it into the
// workbook object (the VML drawing's note shapes and the comments part into the sheet's comments,
// each with its box): seconds_per_open, and peak_bytes, the allocator's peak above what was live
// before; BM_SaveXlsxComments saves the opened workbook again (comments part and VML drawing
// written from the comments): seconds_per_save and its peak_bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "PeakTiming.h"
#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

using Vexilo::Bench::MeasureSecondsAndPeak;

using namespace Vexilo;

namespace {

constexpr int32_t kRows = 100000, kCommentEvery = 10;

std::string OutputPath(const char* name) { return std::string(VEXILO_BENCH_OUTPUT_DIR) + "/" + name; }

const std::string& CommentsFile() {
  static const std::string path = [] {
    const std::string file = OutputPath("bench_xlsx_comments.xlsx");
    TXlsFile book(true);
    book.NewFile(1, 0);
    TSheet& sheet = *book.Workbook().Sheets[0];
    for (int32_t row = 1; row <= kRows; ++row) {
      book.SetCellValue(row, 1, TCellValue::CreateNumber(row), -1);
      if (row % kCommentEvery != 0) continue;
      const std::u16string text = u"Märkus rea " + FromUtf8(std::to_string(row)) + u" kohta: vaata üle";
      sheet.Notes.AddWithBox(row - 1, 1, TRichString(text), u"Autor " + FromUtf8(std::to_string(row % 5)),
                             sheet.CommentShapes, &book.Workbook().Globals().DrawingGroup);
    }
    book.Save(FromUtf8(file));
    return file;
  }();
  return path;
}

template <class TAction>
void Measure(benchmark::State& state, const char* counter, TAction&& action) {
  MeasureSecondsAndPeak(state, counter, action);
  state.counters["comments"] = kRows / kCommentEvery;
}

void BM_OpenXlsxComments(benchmark::State& state) {
  const std::string& file = CommentsFile();
  Measure(state, "seconds_per_open", [&] {
    TXlsFile book(true);
    book.Open(FromUtf8(file));
    benchmark::DoNotOptimize(book.Workbook().Sheets[0]->Notes.Count());
  });
}
BENCHMARK(BM_OpenXlsxComments)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveXlsxComments(benchmark::State& state) {
  TXlsFile book(true);
  book.Open(FromUtf8(CommentsFile()));
  const std::u16string target = FromUtf8(OutputPath("bench_xlsx_comments_saved.xlsx"));
  Measure(state, "seconds_per_save", [&] { book.Save(target); });
}
BENCHMARK(BM_SaveXlsxComments)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
