// A .xls whose one sheet holds 10,000 comments, each with its box in the sheet's drawing, made once
// through the engine (a new workbook, the comments added, saved). BM_OpenComments opens it into the
// workbook object: seconds_per_open, and peak_bytes, the allocator's peak above what was live
// before; BM_SaveComments saves the opened workbook again: seconds_per_save and its peak_bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "PeakTiming.h"
#include "Core/base/Utf.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

using Vexilo::Bench::MeasureSecondsAndPeak;

using namespace Vexilo;

namespace {

constexpr int32_t kComments = 10000;

std::string OutputPath(const char* name) { return std::string(VEXILO_BENCH_OUTPUT_DIR) + "/" + name; }

// The file with the comments, made on first use: one comment in every row of columns A to D, in
// turn, with texts of a few dozen characters and five authors.
const std::string& CommentsFile() {
  static const std::string path = [] {
    const std::string file = OutputPath("bench_xls_comments.xls");
    TXlsFile book(true);
    book.NewFile(1, 0);
    TSheet& sheet = *book.Workbook().Sheets[0];
    for (int32_t i = 0; i < kComments; ++i) {
      const std::u16string text = u"Märkus rea " + FromUtf8(std::to_string(i + 1)) + u" kohta: vaata üle";
      sheet.Notes.AddWithBox(i, i % 4, TRichString(text), u"Autor " + FromUtf8(std::to_string(i % 5)),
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
  state.counters["comments"] = kComments;
}

void BM_OpenComments(benchmark::State& state) {
  const std::string& file = CommentsFile();
  Measure(state, "seconds_per_open", [&] {
    TXlsFile book(true);
    book.Open(FromUtf8(file));
    benchmark::DoNotOptimize(book.Workbook().Sheets[0]->Notes.Count());
  });
}
BENCHMARK(BM_OpenComments)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveComments(benchmark::State& state) {
  TXlsFile book(true);
  book.Open(FromUtf8(CommentsFile()));
  const std::u16string target = FromUtf8(OutputPath("bench_xls_comments_saved.xls"));
  Measure(state, "seconds_per_save", [&] { book.Save(target); });
}
BENCHMARK(BM_SaveComments)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
