#pragma once
// A block of cells on one sheet of one workbook, as the criteria functions and the database
// functions read it: corners ordered, rows and columns 1-based, cells read at offsets from the
// top-left corner (so a sum range of another size reads as if it had the size of its criteria
// range).

#include <cstdint>

#include "Core/cells/Address.h"
#include "Core/functions/StoredCellWalk.h"

namespace Vexilo {

class TCalcState;
class TWorkbookInfo;

struct TSheetBlock {
  IEvaluationWorkbook* Book = nullptr;
  bool Dates1904 = false;
  int32_t Sheet = 0, FirstRow = 0, FirstCol = 0, LastRow = 0, LastCol = 0;

  int32_t Height() const { return LastRow - FirstRow + 1; }
  int32_t Width() const { return LastCol - FirstCol + 1; }
  int64_t CellCount() const { return int64_t(Height()) * int64_t(Width()); }
  bool SameShape(const TSheetBlock& other) const { return Height() == other.Height() && Width() == other.Width(); }
  bool SameOrigin(const TSheetBlock& other) const {
    return Book == other.Book && Sheet == other.Sheet && FirstRow == other.FirstRow && FirstCol == other.FirstCol;
  }
  // The rows from the top of the block down to the last used row of its sheet.
  int32_t UsedRows() const;
  // The offsets lie on the sheet.
  bool InSheet(int32_t rowOffset, int32_t colOffset) const;
  // The cell at the offsets, read with recalculation into cell (which the answer points into), a
  // date-time as its serial; empty outside the sheet.
  TVisitedValue Read(int32_t rowOffset, int32_t colOffset, TCellValue& cell, TCalcState& calcState,
                     uint8_t options) const;
  // The column offset of the first stored cell at or right of colOffset in the row at rowOffset,
  // within the block; -1 when there is none.
  int32_t NextStored(int32_t rowOffset, int32_t colOffset) const;
  bool IsStored(int32_t rowOffset, int32_t colOffset) const { return NextStored(rowOffset, colOffset) == colOffset; }
};

// The block between two corners: kNoError, or #VALUE! when they lie on different sheets or in
// different workbooks (a corner without a workbook is in the formula's).
int32_t SheetBlockOf(const TAddress& first, const TAddress& last, const TWorkbookInfo& info, TSheetBlock& block);

}  // namespace Vexilo
