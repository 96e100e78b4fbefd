// A .xlsx whose one sheet holds 100,000 rows of numbers and a comment on every tenth row (10,000
// comments, five authors), made once through the engine. BM_OpenXlsxComments opens it into the
// workbook object (the VML drawing's note shapes and the comments part into the sheet's comments,
// each with its box): seconds_per_open, and peak_bytes, the allocator's peak above what was live
// before; BM_SaveXlsxComments saves the opened workbook again (comments part and VML drawing
// written from the comments): seconds_per_save and its peak_bytes. The ...AndPictures pair does the
// same with 1,000 pictures more (distinct 8 x 8 PNGs, one every hundred rows) in the sheet's drawing
// part, each placed through the running sums of the rows and columns.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "PeakTiming.h"
#include "Core/base/Utf.h"
#include "Core/cells/CellValue.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/drawing/ImageProperties.h"
#include "Core/graphics/ImageCodecs.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/workbook/Workbook.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

using Vexilo::Bench::MeasureSecondsAndPeak;

using namespace Vexilo;

namespace {

constexpr int32_t kRows = 100000, kCommentEvery = 10, kPictures = 1000;

std::string OutputPath(const char* name) { return std::string(VEXILO_BENCH_OUTPUT_DIR) + "/" + name; }

// The workbook, saved under the name, with that many pictures.
std::string MakeCommentsFile(const char* name, int32_t pictures) {
  const std::string file = OutputPath(name);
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
  for (int32_t n = 0; n < pictures; ++n) {
    TDecodedImage image;
    image.Width = image.Height = 8;
    image.Pixels.assign(64, 0xFF000000u | uint32_t(n) * 2654435761u >> 8);
    const int32_t row = n * (kRows / pictures) + 1;
    book.AddImage(EncodeImage(image, TXlsImgType::Png), TXlsImgType::Png,
                  CreateImageProperties(TClientAnchor::FromCells(0, row, 0, 3, 0, row + 2, 0, 4, 0), u""));
  }
  book.Save(FromUtf8(file));
  return file;
}

const std::string& CommentsFile() {
  static const std::string path = MakeCommentsFile("bench_xlsx_comments.xlsx", 0);
  return path;
}

const std::string& PicturesFile() {
  static const std::string path = MakeCommentsFile("bench_xlsx_comments_pictures.xlsx", kPictures);
  return path;
}

// Opening the file (its comments, and the pictures' objects counted); the number of pictures as a
// counter.
void OpenFile(benchmark::State& state, const std::string& file, int32_t pictures) {
  MeasureSecondsAndPeak(state, "seconds_per_open", [&] {
    TXlsFile book(true);
    book.Open(FromUtf8(file));
    const TSheet& sheet = *book.Workbook().Sheets[0];
    benchmark::DoNotOptimize(sheet.Notes.Count() + sheet.Drawing.ObjectCount());
  });
  state.counters["comments"] = kRows / kCommentEvery;
  state.counters["pictures"] = pictures;
}

// Saving the opened file under the target name.
void SaveFile(benchmark::State& state, const std::string& file, const char* target, int32_t pictures) {
  TXlsFile book(true);
  book.Open(FromUtf8(file));
  const std::u16string path = FromUtf8(OutputPath(target));
  MeasureSecondsAndPeak(state, "seconds_per_save", [&] { book.Save(path); });
  state.counters["comments"] = kRows / kCommentEvery;
  state.counters["pictures"] = pictures;
}

void BM_OpenXlsxComments(benchmark::State& state) { OpenFile(state, CommentsFile(), 0); }
BENCHMARK(BM_OpenXlsxComments)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveXlsxComments(benchmark::State& state) {
  SaveFile(state, CommentsFile(), "bench_xlsx_comments_saved.xlsx", 0);
}
BENCHMARK(BM_SaveXlsxComments)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenXlsxCommentsAndPictures(benchmark::State& state) { OpenFile(state, PicturesFile(), kPictures); }
BENCHMARK(BM_OpenXlsxCommentsAndPictures)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveXlsxCommentsAndPictures(benchmark::State& state) {
  SaveFile(state, PicturesFile(), "bench_xlsx_comments_pictures_saved.xlsx", kPictures);
}
BENCHMARK(BM_SaveXlsxCommentsAndPictures)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
