/*
 * Converts drawing anchors between pixels and cells with fractional offsets. To build an anchor,
 * the corner helpers walk over the cells one by one, subtracting or adding their pixel sizes, and
 * return a cell and an offset in that cell's units for each axis; these are then put together into
 * one anchor. Measuring goes the other way and adds up the cell sizes between the corners. Rows
 * and columns share the same helpers, with a flag choosing the sizes, the sheet limit and the
 * scale of 255 or 1024.
 */
#include "Core/drawing/ClientAnchor.h"

#include <algorithm>
#include <cmath>

#include "Core/base/EngineLimits.h"
#include "Core/base/VexiloException.h"
#include "Core/errors/CoreErrors.h"
#include "Core/graphics/RowColScaling.h"
#include "Core/graphics/RowColSize.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {

constexpr int32_t kLastRow = MaxRowIndex() + 1;
constexpr int32_t kLastCol = MaxColumnIndex() + 1;

// Rounds in 64 bits first so that the range can be tested before narrowing; a value that does not
// fit throws instead of wrapping.
int32_t RoundToInt32(double value) {
  const int64_t rounded = RoundToInt64(value);
  if (rounded < INT32_MIN || rounded > INT32_MAX) throw ERangeError(u"Range check error");
  return int32_t(rounded);
}

// Signed overflow is undefined in C++, so the addition is checked and throws instead.
int32_t CheckedShift(int32_t value, int32_t by) {
  int32_t result = 0;
  if (__builtin_add_overflow(value, by, &result)) throw EIntOverflow(u"Integer overflow");
  return result;
}

// Row heights and column widths in pixels, as anchors measure them.
class TCellSizes {
 public:
  // The column scale is worked out once here, so loops should share one instance. The provider is
  // held by reference and must outlive it.
  explicit TCellSizes(IRowColSize& sizes) : sizes_(sizes), colScale_(ExcelFileColWidthScale(sizes)) {}
  // Heights come in fifteenths of a pixel: 300 gives 20. Empty rows and rows outside the sheet
  // count with the default height, which lets the walks below step past the last row.
  double Row(int32_t row) const {
    if (row >= 1 && row <= kLastRow && !sizes_.IsEmptyRow(row)) return sizes_.GetRowHeightOrZero(row, true) / 15.0;
    return sizes_.GetDefaultRowHeight() / 15.0;
  }
  double Col(int32_t col) const {
    if (col >= 1 && col <= kLastCol) return sizes_.GetColWidthOrZero(col, true) / colScale_;
    return sizes_.GetDefaultColWidth() / colScale_;
  }
  double Size(bool rows, int32_t index) const { return rows ? Row(index) : Col(index); }

 private:
  IRowColSize& sizes_;
  double colScale_;
};

// One corner: moves an offset past its cell into the following cells (and a negative one into the
// cells before), then turns the offset into the cell's units (255 for rows, 1024 for columns).
struct TCorner {
  int32_t Index;
  // Filled by CalcCorner only; the other helpers leave it 0 and give their result in Units.
  double Offset;  // pixels, within the cell
  int32_t Units;
};

// With rows of 20 pixels, row 3 and offset 44 move on to row 4 with 24 and row 5 with 4, which is
// 4 * 255 / 20 = 51 units.
TCorner CalcCorner(const TCellSizes& cells, bool rows, int32_t index, double offset, bool normalize = true) {
  // NaN would fail every comparison below and reach the rounding unnoticed.
  if (!std::isfinite(offset)) throw ERangeError(u"Range check error");
  const int32_t last = rows ? kLastRow : kLastCol;
  const int32_t scale = rows ? 255 : 1024;
  // An offset equal to the cell's size stays in that cell, at its far edge. The walk may end up to
  // two cells beyond the sheet; callers recognise this by an index above the last one and correct
  // it.
  while (normalize && cells.Size(rows, index) < offset && index <= last + 1) {
    offset -= cells.Size(rows, index);
    ++index;
  }
  // Steps back until the offset is no longer negative: with rows of 20 pixels, row 5 and offset -5
  // become row 4 and offset 15.
  while (normalize && index > 1 && offset < 0) {
    --index;
    offset += cells.Size(rows, index);
  }
  if (index <= 0 || offset < 0) {
    index = 1;
    offset = 0;
  }
  const double size = cells.Size(rows, index);
  // Without normalize the offset may still be larger than the cell; cutting it keeps the units
  // within the scale.
  offset = std::min(offset, size);
  // A hidden cell has size 0 and would divide by zero, so its offset is 0 units.
  return {index, offset, size == 0 ? 0 : RoundToInt32(offset * scale / size)};
}

// The far corner of an object of the given extent that starts at the first corner.
TCorner FarCorner(const TCellSizes& cells, bool rows, const TCorner& first, int32_t extent) {
  const int32_t last = rows ? kLastRow : kLastCol;
  const int32_t scale = rows ? 255 : 1024;
  int32_t index = first.Index;
  double sum = cells.Size(rows, index) - first.Offset;
  // The sum is rounded before the comparison, so a fraction of a pixel missing does not push the
  // corner into the next cell.
  while (RoundBanker(sum) < extent && index <= last + 1) {
    ++index;
    sum += cells.Size(rows, index);
  }
  const double size = cells.Size(rows, index);
  return {index, 0, size == 0 ? 0 : RoundToInt32((size - (sum - extent)) / size * scale)};
}

// An object that would end beyond the sheet ends in its last row or column instead.
TCorner PushedBackStart(const TCellSizes& cells, bool rows, int32_t extent) {
  const int32_t scale = rows ? 255 : 1024;
  int32_t index = rows ? kLastRow : kLastCol;
  double remainder = extent;
  while (index > 0 && remainder > 0) {
    remainder -= cells.Size(rows, index);
    --index;
  }
  // The loop has already stepped before the cell it subtracted last, so this returns to it.
  ++index;
  const double size = cells.Size(rows, index);
  // A remainder above 0 means the object is larger than the whole sheet; it then starts at the
  // very beginning of cell 1.
  return {index, 0, size == 0 || remainder > 0 ? 0 : RoundToInt32(-scale * remainder / size)};
}

// The pixels an anchor spans between its corners along rows or columns.
double Span(const TCellSizes& cells, bool rows, int32_t first, int32_t firstUnits, int32_t last, int32_t lastUnits) {
  const double scale = rows ? 255 : 1024;
  double total = 0;
  for (int32_t i = first + 1; i < last; ++i) total += cells.Size(rows, i);
  total += (scale - firstUnits) * cells.Size(rows, first) / scale;
  if (last != first) {
    total += lastUnits * cells.Size(rows, last) / scale;
  } else {
    // With both corners in one cell, the part after the second offset was counted above and is
    // taken off again. In a 20-pixel row from 51 to 204 units that is 16 - 4 = 12 pixels.
    total -= (scale - lastUnits) * cells.Size(rows, last) / scale;
  }
  return total;
}

// An anchor of the type with the four corners' cells and offsets as computed.
TClientAnchor AnchorFromCorners(int32_t anchorType, const TCorner& top, const TCorner& left, const TCorner& bottom,
                                const TCorner& right) {
  // Starts from the default so that the anchor is set and not null. The units are stored as
  // computed; the Get methods clamp them on reading.
  TClientAnchor anchor = TClientAnchor::InitDefault();
  anchor.AnchorType = anchorType;
  anchor.Row1 = top.Index;
  anchor.Dy1 = top.Units;
  anchor.Col1 = left.Index;
  anchor.Dx1 = left.Units;
  anchor.Row2 = bottom.Index;
  anchor.Dy2 = bottom.Units;
  anchor.Col2 = right.Index;
  anchor.Dx2 = right.Units;
  return anchor;
}

}  // namespace

TClientAnchor TClientAnchor::InitDefault() {
  TClientAnchor anchor;
  anchor.Set = true;
  return anchor;
}

// The result is still set, so IsNull is false although its corners name no cell.
TClientAnchor TClientAnchor::Clear() {
  TClientAnchor anchor = InitDefault();
  anchor.Row1 = anchor.Col1 = anchor.Row2 = anchor.Col2 = -1;
  return anchor;
}

// The fields are public and can hold any value, so the getters clamp again and do not rely on the
// setters having been used.
int32_t TClientAnchor::GetDx1() const { return std::clamp(Dx1, 0, 1024); }
int32_t TClientAnchor::GetDy1() const { return std::clamp(Dy1, 0, 255); }
int32_t TClientAnchor::GetDx2() const { return std::clamp(Dx2, 0, 1024); }
int32_t TClientAnchor::GetDy2() const { return std::clamp(Dy2, 0, 255); }
void TClientAnchor::SetDx1(int32_t value) { Dx1 = std::clamp(value, 0, 1024); }
void TClientAnchor::SetDy1(int32_t value) { Dy1 = std::clamp(value, 0, 255); }
void TClientAnchor::SetDx2(int32_t value) { Dx2 = std::clamp(value, 0, 1024); }
void TClientAnchor::SetDy2(int32_t value) { Dy2 = std::clamp(value, 0, 255); }

TClientAnchor TClientAnchor::InitFromCells(bool chartCoords, int32_t anchorType, const TCellCorners& corners) {
  if (!chartCoords) {
    for (int32_t row : {corners.Row1, corners.Row2}) {
      if (row < 0 || row > kLastRow) RaiseCoreError(VxlErr::InvalidRow, {row});
    }
    for (int32_t col : {corners.Col1, corners.Col2}) {
      if (col < 0 || col > kLastCol) RaiseCoreError(VxlErr::InvalidColumn, {col});
    }
  }
  TClientAnchor anchor = InitDefault();
  anchor.ChartCoords = chartCoords;
  anchor.AnchorType = anchorType;
  anchor.Row1 = corners.Row1;
  anchor.Col1 = corners.Col1;
  anchor.Row2 = corners.Row2;
  anchor.Col2 = corners.Col2;
  // The setters store the offsets clamped, so a Dy1 of 300 is kept as 255 and raises no error,
  // unlike a bad row or column.
  anchor.SetDy1(corners.Dy1);
  anchor.SetDx1(corners.Dx1);
  anchor.SetDy2(corners.Dy2);
  anchor.SetDx2(corners.Dx2);
  return anchor;
}

TClientAnchor TClientAnchor::FromPixels(int32_t anchorType, int32_t row, int32_t rowOffset, int32_t col,
                                        int32_t colOffset, int32_t height, int32_t width, IRowColSize* sizes) {
  if (!sizes) RaiseCoreError(VxlErr::NoOpenFile);
  const TCellSizes cells(*sizes);
  const TCorner top = CalcCorner(cells, true, row, rowOffset);
  const TCorner left = CalcCorner(cells, false, col, colOffset);
  // The far corners are measured from the normalised first ones, so an offset that moved the start
  // into a later cell moves the end as well.
  TClientAnchor anchor = AnchorFromCorners(anchorType, top, left, FarCorner(cells, true, top, height),
                                           FarCorner(cells, false, left, width));
  // Both corners are replaced, which keeps the object's size and moves it up. Rows and columns are
  // handled separately, so an object can be moved along one axis only.
  if (anchor.Row2 > kLastRow) {
    const TCorner start = PushedBackStart(cells, true, height);
    anchor.Row1 = start.Index;
    anchor.Dy1 = start.Units;
    anchor.Row2 = kLastRow;
    anchor.Dy2 = 254;
  }
  if (anchor.Col2 > kLastCol) {
    const TCorner start = PushedBackStart(cells, false, width);
    anchor.Col1 = start.Index;
    anchor.Dx1 = start.Units;
    anchor.Col2 = kLastCol;
    anchor.Dx2 = 1023;
  }
  anchor.Row1 = std::max(anchor.Row1, 1);
  anchor.Col1 = std::max(anchor.Col1, 1);
  return anchor;
}

TClientAnchor TClientAnchor::FromPixelsScaled(int32_t anchorType, const TPixelCorners& corners, IRowColSize* sizes,
                                              bool normalize) {
  if (!sizes) RaiseCoreError(VxlErr::NoOpenFile);
  const TCellSizes cells(*sizes);
  const TPixelCorners& c = corners;
  // A corner cannot lie before row or column 1: CalcCorner moves it there.
  TClientAnchor anchor = AnchorFromCorners(anchorType, CalcCorner(cells, true, c.Row1, c.RowOffset1, normalize),
                                           CalcCorner(cells, false, c.Col1, c.ColOffset1, normalize),
                                           CalcCorner(cells, true, c.Row2, c.RowOffset2, normalize),
                                           CalcCorner(cells, false, c.Col2, c.ColOffset2, normalize));
  // Only the second corner is pulled back here, so the object becomes smaller instead of moving as
  // in FromPixels.
  if (anchor.Row2 > kLastRow) {
    anchor.Row2 = kLastRow;
    anchor.Dy2 = 254;
  }
  if (anchor.Col2 > kLastCol) {
    anchor.Col2 = kLastCol;
    anchor.Dx2 = 1023;
  }
  return anchor;
}

void TClientAnchor::CalcObjectSize(IRowColSize& sizes, double& height, double& width) const {
  const TCellSizes cells(sizes);
  height = Span(cells, true, Row1, GetDy1(), Row2, GetDy2());
  width = Span(cells, false, Col1, GetDx1(), Col2, GetDx2());
}

// Turns units back into pixels: 512 units in a column of 64 pixels give 32.
int32_t TClientAnchor::CalcDx1Pixels(IRowColSize& sizes) const {
  return RoundToInt32(GetDx1() * TCellSizes(sizes).Col(Col1) / 1024);
}

int32_t TClientAnchor::CalcDy1Pixels(IRowColSize& sizes) const {
  return RoundToInt32(GetDy1() * TCellSizes(sizes).Row(Row1) / 255);
}

int32_t TClientAnchor::CalcDx2Pixels(IRowColSize& sizes) const {
  return RoundToInt32(GetDx2() * TCellSizes(sizes).Col(Col2) / 1024);
}

int32_t TClientAnchor::CalcDy2Pixels(IRowColSize& sizes) const {
  return RoundToInt32(GetDy2() * TCellSizes(sizes).Row(Row2) / 255);
}

// Adds up every cell before the corner, so the cost grows with the row and column number. With
// rows of 20 pixels, row 3 and a Dy1 of 51 give a top of 40 + 4 = 44.
void TClientAnchor::CalcPosition(IRowColSize& sizes, double& top, double& left, double& width, double& height) const {
  const TCellSizes cells(sizes);
  top = 0;
  for (int32_t i = 1; i < Row1; ++i) top += cells.Row(i);
  top += GetDy1() * cells.Row(Row1) / 255;
  left = 0;
  for (int32_t i = 1; i < Col1; ++i) left += cells.Col(i);
  left += GetDx1() * cells.Col(Col1) / 1024;
  CalcObjectSize(sizes, height, width);
}

bool TClientAnchor::Contains(const TClientAnchor& o) const {
  // Orders two corners along one axis: the cell decides, and the offset counts only within the
  // same cell.
  const auto before = [](int32_t cell, int32_t offset, int32_t otherCell, int32_t otherOffset) {
    return cell < otherCell || (cell == otherCell && offset <= otherOffset);
  };
  // The arguments change places for the second corners, because there the other anchor has to end
  // first or at the same point.
  return before(Row1, Dy1, o.Row1, o.Dy1) && before(Col1, Dx1, o.Col1, o.Dx1) && before(o.Row2, o.Dy2, Row2, Dy2) &&
         before(o.Col2, o.Dx2, Col2, Dx2);
}

bool TClientAnchor::Equals(const TClientAnchor& o) const {
  return Set == o.Set && ChartCoords == o.ChartCoords && AnchorType == o.AnchorType && Col1 == o.Col1 &&
         Dx1 == o.Dx1 && Row1 == o.Row1 && Dy1 == o.Dy1 && Col2 == o.Col2 && Dx2 == o.Dx2 && Row2 == o.Row2 &&
         Dy2 == o.Dy2 && ChildAnchor == o.ChildAnchor;
}

// Works on a copy, so this anchor stays as it is even when a shift overflows and throws. "Down"
// raises the numbers: row 0 becomes row 1.
TClientAnchor TClientAnchor::ShiftDown() const {
  TClientAnchor copy = *this;
  copy.Row1 = CheckedShift(Row1, 1);
  copy.Col1 = CheckedShift(Col1, 1);
  copy.Row2 = CheckedShift(Row2, 1);
  copy.Col2 = CheckedShift(Col2, 1);
  return copy;
}

// The reverse of ShiftDown: row 1 becomes row 0, with the same overflow check at the lower end.
TClientAnchor TClientAnchor::ShiftUp() const {
  TClientAnchor copy = *this;
  copy.Row1 = CheckedShift(Row1, -1);
  copy.Col1 = CheckedShift(Col1, -1);
  copy.Row2 = CheckedShift(Row2, -1);
  copy.Col2 = CheckedShift(Col2, -1);
  return copy;
}

}  // namespace Vexilo
