#include "XlsAdapter/records/ColWidthCalc.h"

#include "Core/base/VexiloException.h"
#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

namespace {

constexpr double kUnlimitedWidth = 1000000;

}  // namespace

int32_t TColWidthCalc::CalcCellWidth(int32_t row, int32_t col, const TRichString& text, int32_t xf,
                                     const TExcelFile& workbook, double heightScale, double widthScale,
                                     TMultipleCellAutofitList* requests) {
  if (text == TRichString::Empty()) return 0;
  if (xf < 0 || xf >= PreparedFormats()) throw EArgumentOutOfRange(u"Index out of bounds");
  bool vertical = false;
  const double angle = TextAngle(xf, vertical);
  const TXlsCellRange range = CellRange(workbook, row, col);
  const double margin = MarginPoints(workbook);
  double available = kUnlimitedWidth;
  if (angle == 90 || angle == -90) {
    // Turned a quarter turn, the text's lines run along the rows.
    double height = 0;
    for (int32_t r = range.Top; r <= range.Bottom; ++r) height += workbook.GetRowHeightOrZero(r, true) / heightScale;
    // Rows that are all hidden show nothing of it.
    if (height <= 0) return 0;
    available = height - 2 * margin;
  }

  TTextExtent extent;
  if (!MeasureText(text, xf, vertical, available, extent)) return 0;
  const double widest = Turned(extent.Widest, extent.Total, angle);
  // Columns add the margin four times where rows add it twice.
  return OwnNeed((4 * margin + widest) * widthScale, range.Right > range.Left, range, requests, 0);
}

}  // namespace Vexilo
