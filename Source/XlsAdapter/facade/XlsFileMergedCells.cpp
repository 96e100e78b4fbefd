// Merged cell blocks of the workbook object's active sheet, with 1-based bounds (the sheet's list
// hands its blocks out 1-based already; a cell's bounds come 0-based).

#include <algorithm>

#include "Core/cells/XlsCellRange.h"
#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

namespace {

// Checks the bounds given by the caller, shifts them to 0-based and hands them to the active
// sheet, which does the merging. The three calls that change blocks share CheckBlock, which tests
// both corners before anything is touched, and then sort the corners. Lookups go either by cell,
// by list index, or by a cursor that the caller holds between calls.
void CheckCorners(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  CheckRow(row1);
  CheckCol(col1);
  CheckRow(row2);
  CheckCol(col2);
}

}  // namespace

void TXlsFile::CheckBlock(int32_t row1, int32_t col1, int32_t row2, int32_t col2) const {
  CheckOpen();
  CheckCorners(row1, col1, row2, col2);
}

bool TXlsFile::GetMergedCellRange(int32_t row, int32_t col, TXlsCellRange& range) const {
  CheckOpen();
  CheckRow(row);
  CheckCol(col);
  const bool merged = ActiveSheet().CellMergedBounds(row - 1, col - 1, range);
  // A cell outside any block is reported as a block of its own, so the range is usable even when
  // the result is false. Both branches leave 0-based bounds, which is why one ToOneBased serves
  // them.
  if (!merged) range = TXlsCellRange::Create(row - 1, col - 1, row - 1, col - 1);
  range = range.ToOneBased();
  return merged;
}

int32_t TXlsFile::GetCellMergedListCount() const { return ActiveSheet().CellMergedListCount(); }

TXlsCellRange TXlsFile::GetMergedRangeByIndex(int32_t index) const {
  const TSheet& sheet = ActiveSheet();
  CheckParameterRange(index, 1, sheet.CellMergedListCount(), VxlParam::CellMergedIndex);
  return sheet.CellMergedList(index - 1);
}

TXlsCellRange TXlsFile::GetNextMergedRange(int32_t& index, int32_t& record) const {
  // The two reference parameters are the cursor: they go in as the position to search from and
  // come back updated for the next call.
  TSheet::TMergedPosition position{index, record};
  const TXlsCellRange range = ActiveSheet().NextMergedRange(position);
  index = position.Index;
  record = position.Record;
  return range.IsNull() ? TXlsCellRange::CreateEmpty() : range;
}

void TXlsFile::MergeCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  CheckBlock(row1, col1, row2, col2);
  // The corners may come in any order: (5, 4, 2, 1) reaches the sheet as (1, 0, 4, 3).
  ActiveSheet().MergeCells(std::min(row1, row2) - 1, std::min(col1, col2) - 1, std::max(row1, row2) - 1,
                           std::max(col1, col2) - 1);
}

void TXlsFile::UnMergeCells(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  CheckBlock(row1, col1, row2, col2);
  ActiveSheet().UnMergeCells(std::min(row1, row2) - 1, std::min(col1, col2) - 1, std::max(row1, row2) - 1,
                             std::max(col1, col2) - 1);
}

void TXlsFile::UnMergeCellsInRange(int32_t row1, int32_t col1, int32_t row2, int32_t col2, bool onlyContained) {
  CheckBlock(row1, col1, row2, col2);
  // The sheet's method takes the flag between the two corners, unlike this one, so keep the
  // argument order.
  ActiveSheet().UnMergeRange(std::min(row1, row2) - 1, std::min(col1, col2) - 1, onlyContained,
                             std::max(row1, row2) - 1, std::max(col1, col2) - 1);
}

}  // namespace Vexilo
