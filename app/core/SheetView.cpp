/*
 * Takes a snapshot of the workbook's active sheet, so that the grid can ask for sizes and stored
 * cells without going back to the workbook. Read packs the stored columns of all rows into one
 * sorted array with row offsets, which IsStored then searches. Heights and widths become pixels
 * through one shared rounding step.
 */
#include "core/SheetView.h"

#include <algorithm>
#include <cmath>

#include "core/Workbook.h"

namespace Tabrovik {

namespace {

// Half to even under the default rounding mode.
int32_t RoundPixels(double value) {
  // A zero correction makes the quotient infinite or NaN, which must not reach the integer cast;
  // such a size becomes 0.
  if (!std::isfinite(value)) return 0;
  return static_cast<int32_t>(std::clamp(std::nearbyint(value), 0.0, 1.0e6));
}

}  // namespace

int32_t RowHeightToPixels(int32_t twips, double rowHeightCorrection) {
  return RoundPixels(twips / (rowHeightCorrection * kTwipsPerPixel));
}

int32_t ColWidthToPixels(int32_t width, double charWidth, bool showFormulaText) {
  // The scale is width units per pixel: at charWidth 7 a width of 2048 gives 56 pixels, and 112
  // with formula texts shown, as halving the scale doubles the column.
  const double scale = (showFormulaText ? 0.5 : 1.0) * 256.0 / charWidth;
  return RoundPixels(width / scale);
}

TSheetView TSheetView::Read(IWorkbook& book) {
  TSheetView view;
  view.rowCount_ = std::max(0, book.GetRowCount());
  view.colCount_ = std::max(0, book.GetColCount());
  view.rowStart_.reserve(static_cast<size_t>(view.rowCount_) + 1);
  // The leading 0 gives every row a start and an end: row 1 storing columns 3 and 1, and row 2
  // none, give offsets 0, 2, 2 and columns 1, 3.
  view.rowStart_.push_back(0);
  for (int32_t row = 1; row <= view.rowCount_; ++row) {
    const int32_t count = book.GetColCountInRow(row);
    for (int32_t index = 1; index <= count; ++index) {
      const int32_t col = book.GetColFromIndex(row, index);
      if (col >= 1 && col <= view.colCount_) view.storedCols_.push_back(col);
    }
    auto begin = view.storedCols_.begin() + view.rowStart_.back();
    // Sorts only the columns this row added; the binary search in IsStored depends on that order.
    std::sort(begin, view.storedCols_.end());
    view.rowStart_.push_back(static_cast<uint32_t>(view.storedCols_.size()));
  }
  const double correction = book.GetRowHeightCorrection();
  view.rowHeights_.reserve(static_cast<size_t>(view.rowCount_));
  view.hiddenRows_.reserve(static_cast<size_t>(view.rowCount_));
  for (int32_t row = 1; row <= view.rowCount_; ++row) {
    view.rowHeights_.push_back(RowHeightToPixels(book.GetRowHeight(row), correction));
    view.hiddenRows_.push_back(book.GetRowHidden(row));
  }
  const double charWidth = book.GetDefaultFontCharWidth();
  const bool showFormulas = book.GetShowFormulaText();
  view.colWidths_.reserve(static_cast<size_t>(view.colCount_));
  view.hiddenCols_.reserve(static_cast<size_t>(view.colCount_));
  for (int32_t col = 1; col <= view.colCount_; ++col) {
    view.colWidths_.push_back(ColWidthToPixels(book.GetColWidth(col), charWidth, showFormulas));
    view.hiddenCols_.push_back(book.GetColHidden(col));
  }
  const int32_t mergedCount = book.GetCellMergedListCount();
  for (int32_t index = 1; index <= mergedCount; ++index) {
    TCellBlock block = book.GetMergedRangeByIndex(index);
    // A block reaching past the shown cells is cut to them; one wholly outside, or of a single
    // cell, changes nothing on screen.
    block.Bottom = std::min(block.Bottom, view.rowCount_);
    block.Right = std::min(block.Right, view.colCount_);
    if (block.Top < 1 || block.Left < 1 || block.Top > block.Bottom || block.Left > block.Right) continue;
    if (block.Top == block.Bottom && block.Left == block.Right) continue;
    view.merged_.push_back(block);
  }
  return view;
}

bool TSheetView::IsStored(int32_t row, int32_t col) const {
  // Guards the offsets, which are empty in a default-constructed view; a column out of range is
  // simply not found.
  if (row < 1 || row > rowCount_) return false;
  const auto begin = storedCols_.begin() + rowStart_[row - 1];
  const auto end = storedCols_.begin() + rowStart_[row];
  return std::binary_search(begin, end, col);
}

}  // namespace Tabrovik
