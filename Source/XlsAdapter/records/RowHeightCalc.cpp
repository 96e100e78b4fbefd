/*
 * Works out how tall a row or text box must be for its text. CalcCellHeight returns the font's
 * default height wherever wrapping, turning or stacking cannot matter, and otherwise measures the
 * text in the width its columns leave. The two box methods work in pixels: one sets the height for
 * a given width, the other repeats it while reshaping the box. Both the cell path and the box path
 * end in OwnNeed, and both need formats prepared beforehand. Font heights are cached per format in
 * the calculator.
 */
#include "XlsAdapter/records/RowHeightCalc.h"

#include <algorithm>
#include <cmath>

#include "Core/base/VexiloException.h"
#include "Core/drawing/ClientAnchor.h"
#include "Core/graphics/RowColScaling.h"
#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

namespace {

constexpr int32_t kUnknownFormatHeight = 255;
// A turned text is not wrapped: it has all the room it wants.
constexpr double kTurnedTextWidth = 1000000;
// A width of 160 pixels is 120 points.
constexpr double kPixelsPerPoint = 96.0 / 72;
constexpr double kBoxLineSpacing = 1.2;  // text boxes leave a fifth of a line between lines
constexpr int32_t kBoxPasses = 5;
constexpr double kBoxWidthTolerance = 30;  // pixels

}  // namespace

int32_t TRowHeightCalc::DefaultHeight(int32_t xf) {
  // The cache is sized once, at the first call, so xf must lie below the format count of that
  // moment.
  if (defaultHeights_.empty()) defaultHeights_.resize(size_t(PreparedFormats()), 0);
  int32_t& height = defaultHeights_[size_t(xf)];
  // Zero marks an unmeasured entry, so a measured height is kept at 1 or more; otherwise it would
  // be measured again on each call.
  if (height == 0) height = std::max(1, CalcFontRowHeight(Format(xf).Font));
  return height;
}

int32_t TRowHeightCalc::CalcCellHeight(int32_t row, int32_t col, const TRichString& text, int32_t xf,
                                       const TExcelFile& workbook, double heightScale, double widthScale,
                                       TMultipleCellAutofitList* requests) {
  // This test has to come before DefaultHeight, which indexes its cache unchecked.
  if (xf < 0 || xf >= PreparedFormats()) return kUnknownFormatHeight;
  const int32_t defaultHeight = DefaultHeight(xf);
  if (text == TRichString::Empty()) return defaultHeight;
  bool vertical = false;
  const double angle = TextAngle(xf, vertical);
  if (!Format(xf).WrapText && !vertical && angle == 0) return defaultHeight;

  const TXlsCellRange range = CellRange(workbook, row, col);
  double width = 0;
  // The widths of the whole merged range add up, and a hidden column adds nothing.
  for (int32_t c = range.Left; c <= range.Right; ++c) width += workbook.GetColWidthOrZero(c, true) / widthScale;
  // A cell whose columns are all hidden shows nothing: broken to fit no width, its text would ask
  // for a line per character.
  if (angle == 0 && width <= 0) return defaultHeight;
  const double margin = MarginPoints(workbook);
  const double available = angle != 0 ? kTurnedTextWidth : width - 2 * margin;

  TTextExtent extent;
  if (!MeasureText(text, xf, vertical, available, extent)) return defaultHeight;
  const double total = Turned(extent.Total, extent.Widest, angle);
  // The margins count above and below the text; with a heightScale of 20, 15 points in all become
  // 300.
  return OwnNeed((2 * margin + total) * heightScale, range.Bottom > range.Top, range, requests, defaultHeight);
}

TClientAnchor TRowHeightCalc::FitAnchorHeightToText(const TExcelFile& workbook, IRowColSize& sizes,
                                                   const TRichString& text, const TClientAnchor& anchor,
                                                   double startHeight, double added, double factor, bool noShrink) {
  double height = 0, width = 0;
  anchor.CalcObjectSize(sizes, height, width);
  const double available = width / kPixelsPerPoint - 2 * MarginPoints(workbook);
  // The text is measured in format 0, so at least one format must be prepared.
  if (PreparedFormats() == 0) throw EArgumentOutOfRange(u"Index out of bounds");
  TTextExtent extent;  // no line: no height of its own
  MeasureText(text, 0, false, available, extent);
  // A 10 point text with factor 1 and 5 added gives 10 x 4/3 x 1.2 + 5 = 21 pixels.
  double newHeight = std::ceil(extent.Total * kPixelsPerPoint * kBoxLineSpacing * factor + added);
  if (noShrink && newHeight < startHeight) newHeight = std::ceil(startHeight);
  return TClientAnchor::FromPixels(anchor.AnchorType, anchor.Row1, anchor.CalcDy1Pixels(sizes), anchor.Col1,
                                   anchor.CalcDx1Pixels(sizes), OwnNeed(newHeight, false, {}, nullptr, 0),
                                   int32_t(width), &sizes);
}

TClientAnchor TRowHeightCalc::FitObjectAnchorToText(const TExcelFile& workbook, IRowColSize& sizes,
                                                   const TRichString& text, const TClientAnchor& source,
                                                   double added, double factor, bool noShrink, double aspectRatio) {
  double startHeight = 0, startWidth = 0;
  source.CalcObjectSize(sizes, startHeight, startWidth);
  TClientAnchor result = source;
  for (int32_t pass = 0; pass < kBoxPasses; ++pass) {
    result = FitAnchorHeightToText(workbook, sizes, text, result, startHeight, added, factor, noShrink);
    double height = 0, width = 0;
    result.CalcObjectSize(sizes, height, width);
    if (aspectRatio == 0 || width <= 0 || height <= 0) break;
    // For a ratio of 2, a box 100 wide and 200 high gives e = 4 and s = 2, so it becomes 200 wide
    // and 100 high.
    const double e = aspectRatio * height / width;
    if (e <= 0) break;
    // Scaling the width by s and the height by 1 / s keeps the area and reaches the ratio.
    const double s = std::sqrt(e);
    double newWidth = width * s;
    if (std::abs(newWidth - width) < kBoxWidthTolerance) break;
    // The height is still divided by the unraised s; the next pass fits it to the width chosen
    // here.
    if (noShrink && newWidth < startWidth) newWidth = startWidth;
    result = TClientAnchor::FromPixels(result.AnchorType, result.Row1, result.CalcDy1Pixels(sizes), result.Col1,
                                       result.CalcDx1Pixels(sizes), int32_t(height / s), int32_t(newWidth), &sizes);
  }
  return result;
}

}  // namespace Vexilo
