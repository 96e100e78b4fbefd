// Deleting blocks of cells, the auto filter and the manual page breaks of the active sheet.

#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/sheets/settings/PageBreakList.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

// The active sheet is passed as both ends of the sheet span, so the loop runs once.
void TXlsFile::DeleteRange(const TXlsCellRange& range, TVxlInsertMode mode) {
  DeleteRangeOnSheets(activeSheet_, activeSheet_, range, mode);
}

// Deletes the same block on each sheet from firstSheet to lastSheet, both 1-based and included. If
// lastSheet is below firstSheet, no cells are deleted.
void TXlsFile::DeleteRangeOnSheets(int32_t firstSheet, int32_t lastSheet, const TXlsCellRange& range,
                                   TVxlInsertMode mode) {
  CheckOpen();
  CheckBlockCorners(range);
  SetInvalidateFormulas(true);
  // Computed once for all the sheets: first turned to 0-based corners, then widened as the mode
  // asks, the same preparation that InsertAndCopyRange and MoveRange use.
  const TXlsCellRange block = WidenedForMode(NormalizedZeroBased(range), mode);
  for (int32_t sheet = firstSheet; sheet <= lastSheet; ++sheet) {
    // The container counts sheets from 0, while FinishTableEdits takes the 1-based number. It runs
    // after each sheet's deletion, when the tables have their new ranges.
    workbook_->DeleteRange(sheet - 1, block, int32_t(mode));
    FinishTableEdits(sheet);
  }
}

void TXlsFile::SetAutoFilter(int32_t row, int32_t firstCol, int32_t lastCol) {
  CheckOpen();
  CheckRow(row);
  CheckCol(firstCol);
  CheckCol(lastCol);
  // Sheet, row and columns all drop to 0-based here. Only the header row and the column span are
  // given, with no last row.
  workbook_->SetAutoFilter(*this, activeSheet_ - 1, row - 1, firstCol - 1, lastCol - 1);
}

void TXlsFile::RemoveAutoFilter() { ActiveSheet().RemoveAutoFilter(); }

bool TXlsFile::HasAutoFilter() const { return ActiveSheet().HasAutoFilter(); }

bool TXlsFile::HasAutoFilterAt(int32_t row, int32_t col) const {
  CheckOpen();
  CheckRow(row);
  CheckCol(col);
  return workbook_->HasAutoFilterAt(activeSheet_ - 1, row - 1, col - 1);
}

TXlsCellRange TXlsFile::GetAutoFilterRange() const {
  CheckOpen();
  // The container answers in 0-based coordinates, and callers get the 1-based ones that
  // SetAutoFilter takes.
  return workbook_->GetAutoFilterRange(activeSheet_ - 1).ToOneBased();
}

// A horizontal break after 1-based row r starts its page at 0-based row r; likewise for columns.

int32_t TXlsFile::GetHPageBreakCount() const { return ActiveSheet().SheetGlobals().HPageBreaks.Count(); }

int32_t TXlsFile::GetVPageBreakCount() const { return ActiveSheet().SheetGlobals().VPageBreaks.Count(); }

bool TXlsFile::HasHPageBreak(int32_t row) const {
  CheckOpen();
  CheckRow(row);
  // The row is passed on without subtracting 1, unlike in the filter methods: a break after row 5
  // is kept as 5, the 0-based index of row 6, where the new page starts. Adding, finding and
  // deleting must all keep to this.
  return ActiveSheet().SheetGlobals().HPageBreaks.HasBreak(row);
}

bool TXlsFile::HasVPageBreak(int32_t col) const {
  CheckOpen();
  CheckCol(col);
  return ActiveSheet().SheetGlobals().VPageBreaks.HasBreak(col);
}

void TXlsFile::InsertHPageBreakEx(int32_t row, bool pinned) {
  CheckOpen();
  CheckRow(row);
  ActiveSheet().SheetGlobals().HPageBreaks.AddBreak(row, pinned);
}

void TXlsFile::InsertVPageBreakEx(int32_t col, bool pinned) {
  CheckOpen();
  CheckCol(col);
  ActiveSheet().SheetGlobals().VPageBreaks.AddBreak(col, pinned);
}

void TXlsFile::DeleteHPageBreak(int32_t row) {
  CheckOpen();
  CheckRow(row);
  ActiveSheet().SheetGlobals().HPageBreaks.DeleteBreak(row);
}

void TXlsFile::DeleteVPageBreak(int32_t col) {
  CheckOpen();
  CheckCol(col);
  ActiveSheet().SheetGlobals().VPageBreaks.DeleteBreak(col);
}

void TXlsFile::ClearPageBreaks() {
  TSheet& sheet = ActiveSheet();
  // Both lists are emptied, pinned breaks included, as no flag is looked at.
  sheet.SheetGlobals().HPageBreaks.Clear();
  sheet.SheetGlobals().VPageBreaks.Clear();
}

}  // namespace Vexilo
