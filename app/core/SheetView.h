#pragma once
// What the viewer's grid shows of one sheet: its size, which cells are stored, and the row heights
// and column widths in pixels. The cells' texts are formatted on demand (only what is on screen).

#include <cstdint>
#include <vector>

#include "core/Workbook.h"

namespace Tabrovik {

class TSheetView {
 public:
  TSheetView() = default;
  // Reads the active sheet of `book`: counts, the stored cells of every row, heights and widths.
  static TSheetView Read(IWorkbook& book);

  int32_t RowCount() const { return rowCount_; }
  int32_t ColCount() const { return colCount_; }
  // The grid as a string grid would hold it: a header row and a header column around the cells,
  // fixed only when there is a cell beside them.
  int32_t GridRowCount() const { return rowCount_ + 1; }
  int32_t GridColCount() const { return colCount_ + 1; }
  bool FixedRow() const { return GridRowCount() > 1; }
  bool FixedCol() const { return GridColCount() > 1; }

  bool IsStored(int32_t row, int32_t col) const;
  int32_t StoredCellCount() const { return static_cast<int32_t>(storedCols_.size()); }
  int32_t RowHeightPx(int32_t row) const { return rowHeights_[row - 1]; }
  int32_t ColWidthPx(int32_t col) const { return colWidths_[col - 1]; }
  bool RowHidden(int32_t row) const { return hiddenRows_[row - 1]; }
  bool ColHidden(int32_t col) const { return hiddenCols_[col - 1]; }
  // The merged blocks inside the shown rows and columns (clipped to them).
  const std::vector<TCellBlock>& Merged() const { return merged_; }

 private:
  int32_t rowCount_ = 0;
  int32_t colCount_ = 0;
  std::vector<uint32_t> rowStart_;    // stored columns of row r: storedCols_[rowStart_[r-1] .. rowStart_[r])
  std::vector<int32_t> storedCols_;   // ascending within a row
  std::vector<int32_t> rowHeights_;
  std::vector<int32_t> colWidths_;
  std::vector<bool> hiddenRows_;
  std::vector<bool> hiddenCols_;
  std::vector<TCellBlock> merged_;
};

// Twips per pixel of row heights, before the workbook's row-height correction.
inline constexpr double kTwipsPerPixel = 14.83;

// Row height in twips to pixels; halves round to even.
int32_t RowHeightToPixels(int32_t twips, double rowHeightCorrection);
// Column width in 1/256 character to pixels, given the default font's character width in pixels;
// halves round to even.
int32_t ColWidthToPixels(int32_t width, double charWidth, bool showFormulaText);

}  // namespace Tabrovik
