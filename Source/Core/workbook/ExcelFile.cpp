/*
 * Default behaviour of the workbook interface: a right-to-left walk over a row's stored cells, and
 * sheet reference lookups that raise VxlErr::InvalidCell.
 */
#include "Core/workbook/ExcelFile.h"

#include "Core/errors/CoreErrors.h"

namespace Vexilo {

bool TExcelFile::ReadStoredCellsInRow(int32_t sheet, int32_t row, int32_t firstCol, int32_t lastCol, TCellValue& value,
                                      uint8_t options, TCalcState& calcState, IStoredCellVisitor& visit) {
  for (int32_t index = GetIndexFromColOnSheet(sheet, row, lastCol); index >= 1; --index) {
    const int32_t col = GetColFromIndexOnSheet(sheet, row, index);
    // The start may be an insert position: with cells in columns 2 and 5 and lastCol 4, index 2
    // gives column 5, which is skipped before column 2 is read.
    if (col == 0 || col > lastCol) continue;
    // Columns fall with the index, so nothing further left can qualify; the walk still counts as
    // complete.
    if (col < firstCol) break;
    GetCellValueRecalculating(sheet, row, col, value, options, calcState);
    if (!visit.VisitStoredCell(col)) return false;
  }
  return true;
}

// A workbook without an EXTERNSHEET table can name no other sheet.
int32_t TExcelFile::GetExternSheetIndex(std::u16string_view sheetText, bool, bool) {
  RaiseCoreError(VxlErr::InvalidCell, {sheetText});
}

int32_t TExcelFile::ParseExternSheetReference(std::u16string_view sheetText, bool, int32_t&, bool&, bool, bool) {
  RaiseCoreError(VxlErr::InvalidCell, {sheetText});
}

int32_t TExcelFile::GetLocalRef(int32_t sheet) { RaiseCoreError(VxlErr::InvalidCell, {sheet}); }

}  // namespace Vexilo
