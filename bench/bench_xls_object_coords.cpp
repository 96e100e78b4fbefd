// Drawing objects following their cells on a large sheet: 10,000 comments spread over 100,000
// rows (one in every tenth row), each with its box in the sheet's drawing, made through the engine.
// The boxes alternately only move with their cells and neither move nor size, so that every change
// of the rows has to keep their sizes or places. BM_InsertRow inserts a row at row 1:
// seconds_per_insert_row; BM_RowHeight changes the height of row 1, the objects' coordinates kept
// around the change: seconds_per_row_height. Both should grow with the objects, not with the rows
// above them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Core/base/Utf.h"
#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/drawing/EscherCaches.h"
#include "XlsAdapter/drawing/EscherImageAnchorRecord.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

using namespace Vexilo;

namespace {

constexpr int32_t kComments = 10000;
constexpr int32_t kRowsPerComment = 10;

void AddComments(TXlsFile& book) {
  book.NewFile(1, 0);
  TSheet& sheet = *book.Workbook().Sheets[0];
  for (int32_t i = 0; i < kComments; ++i) {
    const std::u16string text = u"Märkus rea " + FromUtf8(std::to_string(i * kRowsPerComment + 1)) + u" kohta";
    sheet.Notes.AddWithBox(i * kRowsPerComment, i % 4, TRichString(text), u"Autor " + FromUtf8(std::to_string(i % 5)),
                           sheet.CommentShapes, &book.Workbook().Globals().DrawingGroup);
  }
  const TEscherAnchorCache& anchors = *sheet.Drawing.Cache().AnchorCache;
  for (int32_t i = 0; i < anchors.Count(); ++i)
    if (auto* anchor = dynamic_cast<TEscherImageAnchorRecord*>(anchors.GetItem(i))) anchor->Flags = i % 2 ? 3 : 2;
}

template <class TAction>
void Measure(benchmark::State& state, const char* counter, TAction&& action) {
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    action();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters[counter] = seconds / double(state.iterations());
  state.counters["objects"] = kComments;
}

void BM_InsertRow(benchmark::State& state) {
  TXlsFile book(true);
  AddComments(book);
  const TXlsCellRange row = TXlsCellRange::Create(1, 1, 1, 1);
  Measure(state, "seconds_per_insert_row", [&] {
    book.InsertAndCopyRange(row, 1, 1, 1, TVxlInsertMode::WholeRowsDown, TRangeCopyMode::CopyNone);
  });
}
BENCHMARK(BM_InsertRow)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RowHeight(benchmark::State& state) {
  TXlsFile book(true);
  AddComments(book);
  int32_t height = 300;
  Measure(state, "seconds_per_row_height", [&] {
    height = height == 300 ? 600 : 300;
    book.SetRowHeight(1, height);
  });
}
BENCHMARK(BM_RowHeight)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
