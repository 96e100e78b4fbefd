/*
 * Turns two corner addresses into a block on one sheet and reads its cells by offset from the
 * top-left corner. SheetBlockOf has to succeed first, since it sets the workbook, date system and
 * ordered corners the other methods rely on. Offsets past the sheet's edge read as empty or as -1.
 */
#include "Core/functions/SheetBlock.h"

#include <algorithm>

#include "Core/base/EngineLimits.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

// Not capped at Height(), and negative when the block starts well below the data: a row count of
// 10 with FirstRow 12 gives -1.
int32_t TSheetBlock::UsedRows() const { return Book->GetRowCountOnSheet(Sheet) - FirstRow + 1; }

bool TSheetBlock::InSheet(int32_t rowOffset, int32_t colOffset) const {
  // Only the far edges are tested, so offsets must not lead above row 1 or left of column 1.
  return FirstRow + rowOffset <= MaxRowIndex() + 1 && FirstCol + colOffset <= MaxColumnIndex() + 1;
}

TVisitedValue TSheetBlock::Read(int32_t rowOffset, int32_t colOffset, TCellValue& cell, TCalcState& calcState,
                                uint8_t options) const {
  if (!InSheet(rowOffset, colOffset)) return {};
  Book->GetCellValueRecalculating(Sheet, FirstRow + rowOffset, FirstCol + colOffset, cell, options, calcState);
  return ClassifyCell(cell, Dates1904);
}

int32_t TSheetBlock::NextStored(int32_t rowOffset, int32_t colOffset) const {
  if (!InSheet(rowOffset, colOffset)) return -1;
  const int32_t row = FirstRow + rowOffset;
  const int32_t index = Book->GetIndexFromColOnSheet(Sheet, row, FirstCol + colOffset);
  if (index < 1) return -1;
  const int32_t col = Book->GetColFromIndexOnSheet(Sheet, row, index);
  // With FirstCol 3 and LastCol 5, a stored cell in column 5 gives 2 and one in column 6 gives -1.
  return col == 0 || col > LastCol ? -1 : col - FirstCol;
}

int32_t SheetBlockOf(const TAddress& first, const TAddress& last, const TWorkbookInfo& info, TSheetBlock& block) {
  if (first.Workbook != last.Workbook || first.Sheet != last.Sheet) return kErrorValue;
  block.Book = first.Workbook != nullptr ? first.Workbook : info.Workbook;
  if (block.Book == nullptr) return kErrorRef;
  block.Dates1904 = block.Book->GetOptions1904Dates();
  block.Sheet = first.Sheet;
  block.FirstRow = std::min(first.Row, last.Row);
  block.LastRow = std::max(first.Row, last.Row);
  block.FirstCol = std::min(first.Col, last.Col);
  block.LastCol = std::max(first.Col, last.Col);
  return kNoError;
}

}  // namespace Vexilo
