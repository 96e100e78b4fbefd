#pragma once
// The rows and columns of a sheet as the client anchors measure them: a column of width w (1/256
// of a character) spans w * 1024 and an offset dx inside it w * dx; a row of height h (twips)
// spans h * 255 and an offset dy inside it h * dy; hidden rows and columns span 0. The running
// sums of the sizes are taken once per operation and only as far as an anchor reaches, so that
// placing every object of a drawing costs a search per corner, not a walk from the first row.
// Without a sheet every row and column measures the same.

#include <cstdint>
#include <vector>

namespace Vexilo {

class IRowColSize;

// One direction (rows or columns): cells 0..Last, each Unit offsets wide.
class TLineMeasure {
 public:
  TLineMeasure(const IRowColSize* sizes, bool rows, int32_t last);

  int32_t Last() const { return last_; }
  int32_t Unit() const { return unit_; }
  // The cell's size in measure units (size * unit).
  int64_t Size(int32_t cell) const;
  // Where the cell starts, from the start of cell 0.
  int64_t Begin(int32_t cell);
  // Where (cell, offset) lies from the start of cell `start`.
  int64_t Position(int32_t start, int32_t cell, int32_t offset);
  // The cell an amount (negative: back) from the start of cell `start`, no further than Last and
  // not before 0, and the offset inside it (rounded half to even, within 0..Unit; 0 in a cell
  // without size). With keepStart the cell is start itself.
  void Locate(int32_t start, int64_t amount, bool keepStart, int32_t& cell, int32_t& offset);

 private:
  // The running sums reach the start of cell `cell`.
  void Reach(int32_t cell);

  const IRowColSize* sizes_;
  bool rows_;
  int32_t last_;
  int32_t unit_;
  std::vector<int64_t> begins_;  // begins_[i]: where cell i starts
};

struct TSheetMeasure {
  TSheetMeasure(const IRowColSize* sizes, int32_t lastRow, int32_t lastCol)
      : Sizes(sizes), Rows(sizes, true, lastRow), Cols(sizes, false, lastCol) {}
  const IRowColSize* Sizes;
  TLineMeasure Rows;
  TLineMeasure Cols;
};

}  // namespace Vexilo
