#include "XlsAdapter/records/RowHeightCalc.h"

#include <algorithm>

#include "Core/graphics/RowColScaling.h"
#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

namespace {

constexpr int32_t kUnknownFormatHeight = 255;
// A turned text is not wrapped: it has all the room it wants.
constexpr double kUnlimitedWidth = 1000000;

}  // namespace

int32_t TRowHeightCalc::DefaultHeight(int32_t xf) {
  if (defaultHeights_.empty()) defaultHeights_.resize(size_t(PreparedFormats()), 0);
  int32_t& height = defaultHeights_[size_t(xf)];
  if (height == 0) height = std::max(1, CalcFontRowHeight(Format(xf).Font));
  return height;
}

int32_t TRowHeightCalc::CalcCellHeight(int32_t row, int32_t col, const TRichString& text, int32_t xf,
                                       const TExcelFile& workbook, double heightScale, double widthScale,
                                       TMultipleCellAutofitList* requests) {
  if (xf < 0 || xf >= PreparedFormats()) return kUnknownFormatHeight;
  const int32_t defaultHeight = DefaultHeight(xf);
  if (text == TRichString::Empty()) return defaultHeight;
  bool vertical = false;
  const double angle = TextAngle(xf, vertical);
  if (!Format(xf).WrapText && !vertical && angle == 0) return defaultHeight;

  const TXlsCellRange range = CellRange(workbook, row, col);
  double width = 0;
  for (int32_t c = range.Left; c <= range.Right; ++c) width += workbook.GetColWidthOrZero(c, true) / widthScale;
  const double margin = MarginPoints(workbook);
  const double available = angle != 0 ? kUnlimitedWidth : width - 2 * margin;

  TTextExtent extent;
  if (!MeasureText(text, xf, vertical, available, extent)) return defaultHeight;
  const double total = Turned(extent.Total, extent.Widest, angle);
  return OwnNeed((2 * margin + total) * heightScale, range.Bottom > range.Top, range, requests, defaultHeight);
}

}  // namespace Vexilo
