#pragma once
// What the row-height and column-width calculators of autofit share: the render engine and its
// measurer, the cell formats the workbook had when the calculator was made (formats added later
// are unknown to it), and the measuring of one cell's text in its format's font.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Core/cells/RichString.h"
#include "Core/cells/VxlFormat.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/graphics/RenderEngine.h"

namespace Vexilo {

class TExcelFile;
class TMultipleCellAutofitList;

class TCellTextCalc {
 public:
  // Raises the render engine's error when none is registered.
  explicit TCellTextCalc(const TExcelFile& workbook);
  virtual ~TCellTextCalc() = default;
  TCellTextCalc(const TCellTextCalc&) = delete;
  TCellTextCalc& operator=(const TCellTextCalc&) = delete;

 protected:
  struct TTextExtent {
    double Total = 0;   // the lines' heights added up, points
    double Widest = 0;  // the widest line, points
  };

  int32_t PreparedFormats() const { return int32_t(formats_.size()); }
  // xf must lie below PreparedFormats().
  const TVxlFormat& Format(int32_t xf);
  // The text angle of the format's rotation and whether its characters are stacked.
  double TextAngle(int32_t xf, bool& vertical);
  // Breaks the text into lines no wider than availableWidth (points) in the format's font; false
  // when the engine gave no line.
  bool MeasureText(const TRichString& text, int32_t xf, bool vertical, double availableWidth, TTextExtent& extent);
  // The merged block that holds the cell, or the cell itself (1-based).
  static TXlsCellRange CellRange(const TExcelFile& workbook, int32_t row, int32_t col);
  // The autofit cell margin in points.
  static double MarginPoints(const TExcelFile& workbook);
  // The size a text turned by angle degrees takes: along its lines by the cosine, across them by
  // the sine. The angle 0 leaves along as it is.
  static double Turned(double along, double across, double angle);
  // The size in whole units (the range error outside 32 bits). For a cell of a merged block that
  // spans several rows (or columns), the block's need goes to the requests and the cell asks
  // only for the fallback; else the need, not below 0.
  static int32_t OwnNeed(double size, bool spansSeveral, const TXlsCellRange& range,
                         TMultipleCellAutofitList* requests, int32_t fallback);

 private:
  const TExcelFile& workbook_;
  TRenderEngine& engine_;
  std::unique_ptr<TRenderMeasurer> measurer_;
  std::vector<std::optional<TVxlFormat>> formats_;
};

}  // namespace Vexilo
