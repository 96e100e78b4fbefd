/*
 * Measures one cell's text for autofit and turns the result into a whole-number size. A calculator
 * built on this class gets the angle from TextAngle, has MeasureText break the text into lines and
 * add them up, projects that extent with Turned and ends with OwnNeed, which returns the need or
 * passes it to the list for merged blocks. The steps share the render engine, its measurer and a
 * cache of formats that Format fills on first use.
 */
#include "XlsAdapter/records/CellTextCalc.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "Core/base/VexiloException.h"
#include "Core/workbook/ExcelFile.h"
#include "XlsAdapter/records/MultipleCellAutofit.h"

namespace Vexilo {

TCellTextCalc::TCellTextCalc(const TExcelFile& workbook)
    : workbook_(workbook), engine_(GetRenderGraphicsFactory()), measurer_(engine_.CreateMeasurer()) {
  // The formats are read when first used: a workbook holds thousands of them, a run meets few.
  formats_.resize(size_t(std::max(0, workbook.GetFormatCount())));
}

const TVxlFormat& TCellTextCalc::Format(int32_t xf) {
  // The slot is indexed without a check, so a caller has to compare xf with PreparedFormats()
  // first.
  std::optional<TVxlFormat>& format = formats_[size_t(xf)];
  if (!format) format = workbook_.GetFormat(xf);
  return *format;
}

double TCellTextCalc::TextAngle(int32_t xf, bool& vertical) { return engine_.GetTextAngle(Format(xf).Rotation, vertical); }

bool TCellTextCalc::MeasureText(const TRichString& text, int32_t xf, bool vertical, double availableWidth,
                                TTextExtent& extent) {
  const TUIFont& font = measurer_->GetFontHandle(Format(xf).Font, 1.0);
  std::unique_ptr<TRenderLineList> lines = engine_.CreateLineList();
  TRenderTextSize size;
  engine_.SplitText(text, vertical, size, *lines, availableWidth, font, 1.0);
  if (lines->Count() <= 0) return false;
  extent = {};
  for (int32_t i = 0; i < lines->Count(); ++i) {
    extent.Total += lines->LineHeight(i);
    if (lines->LineWidth(i) > extent.Widest) extent.Widest = lines->LineWidth(i);
  }
  return true;
}

TXlsCellRange TCellTextCalc::CellRange(const TExcelFile& workbook, int32_t row, int32_t col) {
  TXlsCellRange range;
  workbook.GetMergedCellRange(row, col, range);
  return range;
}

double TCellTextCalc::MarginPoints(const TExcelFile& workbook) { return workbook.GetAutofitCellMargin() * 72 / 100; }

double TCellTextCalc::Turned(double along, double across, double angle) {
  if (angle == 0) return along;
  const double a = angle * std::numbers::pi / 180;
  // At 45 degrees, along 100 and across 20 give about 70.7 + 14.1 = 84.9.
  return std::abs(std::sin(a)) * across + along * std::cos(a);
}

int32_t TCellTextCalc::OwnNeed(double size, bool spansSeveral, const TXlsCellRange& range,
                               TMultipleCellAutofitList* requests, int32_t fallback) {
  const double rounded = std::ceil(size);
  // The test is a negated "in range" so that a NaN, which fails both comparisons, also raises the
  // error instead of reaching the cast.
  if (!(rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max()))
    throw ERangeError(u"Range check error: autofit size beyond 32 bits");
  const int32_t needed = int32_t(rounded);
  if (spansSeveral) {
    if (requests) requests->Add(range, needed);
    return fallback;
  }
  return std::max(0, needed);
}

}  // namespace Vexilo
