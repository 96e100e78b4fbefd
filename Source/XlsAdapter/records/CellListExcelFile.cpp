/*
 * Answers the formula evaluator's cell reads from the sheets' cell lists. Callers count sheets,
 * rows and columns from 1 while the lists count rows and columns from 0, so each read finds its
 * list through GetSheetCells and converts on the way in and out. Plain reads yield just a kind and
 * a number; other reads pass this workbook and the calculation state to the list, which may
 * calculate formulas and so change the list during a read.
 */
#include "XlsAdapter/records/CellListExcelFile.h"

#include "Core/cells/CellValue.h"
#include "Core/cells/Formula.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/formula/CalcState.h"
#include "XlsAdapter/records/CellList.h"

namespace Vexilo {

template <class TWorkbook>
void TCellListWorkbook<TWorkbook>::GetCellValueRecalculating(int32_t sheet, int32_t row, int32_t col, TCellValue& value,
                                                             uint8_t, TCalcState& calcState) {
  TCellList* const cells = GetSheetCells(sheet);
  if (cells == nullptr || row < 1 || col < 1) {
    value = TCellValue();
    return;
  }
  cells->GetValueRecalculating(row - 1, col - 1, this, sheet, value, calcState);
}

// A missing sheet or a position before the first row or column counts as answered: true, with an
// empty kind and the number 0.
template <class TWorkbook>
bool TCellListWorkbook<TWorkbook>::ReadPlainCell(int32_t sheet, int32_t row, int32_t col, const TCalcState& calcState,
                                                 TFormulaValueKind& kind, double& number) {
  const TCellList* const cells = GetSheetCells(sheet);
  if (cells == nullptr || row < 1 || col < 1) {
    kind = TFormulaValueKind::Empty;
    number = 0;
    return true;
  }
  return cells->ReadPlainValue(row - 1, col - 1, calcState, kind, number);
}

// One binary search finds the row's last cell in the block; the cells left of it are read in place.
template <class TWorkbook>
bool TCellListWorkbook<TWorkbook>::ReadStoredCellsInRow(int32_t sheet, int32_t row, int32_t firstCol, int32_t lastCol,
                                                        TCellValue& value, uint8_t, TCalcState& calcState,
                                                        IStoredCellVisitor& visit) {
  TCellList* const cells = GetSheetCells(sheet);
  const TCellRow* cellRow = cells == nullptr || row < 1 ? nullptr : cells->GetRow(row - 1);
  if (cellRow == nullptr || cellRow->Cells.empty() || firstCol > lastCol) return true;
  bool found = false;
  // When lastCol has no cell, Find gives the place after the last cell left of it, hence the step
  // back. With cells in columns 2, 4 and 7 and a block of 3 to 5, Find gives 2, the walk starts at
  // index 1 (column 4) and stops at column 2.
  int32_t index = cellRow->Find(lastCol - 1, found);
  if (!found) --index;
  const bool plainReads = calcState.DataTableValue1 <= 0;
  for (; index >= 0; --index) {
    const TCell& cell = cellRow->Cells[size_t(index)];
    const int32_t col = cell.Col + 1;
    // The first cell cannot lie past lastCol, but after a formula was calculated the same index
    // may point to a cell further right.
    if (col > lastCol) continue;
    if (col < firstCol) break;
    // Plain cells are read into the kind and number alone, and nothing is calculated for them.
    if (plainReads && TCellList::PlainValueOf(cell, value.Kind, value.Number)) {
      // A visitor that returns false ends the walk, and the false is passed on to the caller.
      if (!visit.VisitStoredCell(col)) return false;
      continue;
    }
    cells->ReadValueRecalculating(cell, row - 1, col - 1, this, sheet, value, calcState);
    if (!visit.VisitStoredCell(col)) return false;
    // A formula calculated on the way may have touched the list: the row is looked up again.
    cellRow = cells->GetRow(row - 1);
    // An index equal to the size is still fine, because the loop lowers it before the next read:
    // with index 4 and 4 cells left, index 3 is read next.
    if (cellRow == nullptr || index > int32_t(cellRow->Cells.size())) return true;
  }
  return true;
}

template <class TWorkbook>
bool TCellListWorkbook<TWorkbook>::GetDataTable(int32_t sheet, int32_t row, int32_t col, TXlsCellRange& range,
                                                TOneCellRef& rowInput, TOneCellRef& colInput) {
  const TCellList* const cells = GetSheetCells(sheet);
  return cells != nullptr && cells->GetDataTableInfo(row - 1, col - 1, range, rowInput, colInput);
}

template <class TWorkbook>
int32_t TCellListWorkbook<TWorkbook>::GetRowCountOnSheet(int32_t sheet) const {
  const TCellList* const cells = GetSheetCells(sheet);
  return cells == nullptr ? 0 : cells->RowCount();
}

// Stored cells are in ascending columns: a binary search finds the position of the column.
template <class TWorkbook>
int32_t TCellListWorkbook<TWorkbook>::GetIndexFromColOnSheet(int32_t sheet, int32_t row, int32_t col) const {
  const TCellList* const cells = GetSheetCells(sheet);
  const TCellRow* const cellRow = cells == nullptr || row < 1 ? nullptr : cells->GetRow(row - 1);
  if (cellRow == nullptr || cellRow->Cells.empty()) return 0;
  bool found = false;
  // For a column without a cell this is the index of the next stored cell to its right, or one
  // past the last. Columns 2 and 5 give index 2 for column 4 and index 3 for column 6.
  return cellRow->Find(col - 1, found) + 1;
}

template <class TWorkbook>
int32_t TCellListWorkbook<TWorkbook>::GetColFromIndexOnSheet(int32_t sheet, int32_t row, int32_t index) const {
  const TCellList* const cells = GetSheetCells(sheet);
  const TCellRow* const cellRow = cells == nullptr || row < 1 ? nullptr : cells->GetRow(row - 1);
  // Zero means no such cell, which real columns, counted from 1, cannot be mistaken for.
  if (cellRow == nullptr || index < 1 || index > int32_t(cellRow->Cells.size())) return 0;
  return cellRow->Cells[size_t(index - 1)].Col + 1;
}

template <class TWorkbook>
bool TCellListWorkbook<TWorkbook>::GetRowHiddenOnSheet(int32_t sheet, int32_t row) const {
  const TCellList* const cells = GetSheetCells(sheet);
  const TRowRecord* const rowRecord = cells == nullptr || row < 1 ? nullptr : cells->GetRowRecord(row - 1);
  return rowRecord != nullptr && rowRecord->IsHidden();
}

template <class TWorkbook>
void TCellListWorkbook<TWorkbook>::RecalcAll(bool forgetLoadedResults) {
  // Flags are reset on all sheets before any is calculated, since a formula may calculate cells of
  // a later sheet; resetting that sheet afterwards would discard the fresh state.
  for (int32_t sheet = 1; sheet <= this->GetSheetCount(); ++sheet) {
    if (TCellList* const cells = GetSheetCells(sheet)) cells->Formulas().ResetCalcFlags(forgetLoadedResults);
  }
  for (int32_t sheet = 1; sheet <= this->GetSheetCount(); ++sheet) {
    if (TCellList* const cells = GetSheetCells(sheet)) cells->RecalcAll(this, sheet);
  }
}

// The member bodies are visible only here and the header declares these instantiations extern, so
// another workbook base needs a line in both places.
template class TCellListWorkbook<IEvaluationWorkbook>;
template class TCellListWorkbook<TExcelFile>;

}  // namespace Vexilo
