// Deleting blocks of cells and the manual page breaks of the active sheet.
#include <algorithm>

#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/sheets/PageBreakList.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/SheetGlobals.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

// The block's corners in order, 0-based.
TXlsCellRange NormalizedZeroBased(const TXlsCellRange& range) {
  return TXlsCellRange::Create(std::min(range.Top, range.Bottom) - 1, std::min(range.Left, range.Right) - 1,
                               std::max(range.Top, range.Bottom) - 1, std::max(range.Left, range.Right) - 1);
}

}  // namespace

void TXlsFile::DeleteRange(const TXlsCellRange& range, TVxlInsertMode mode) {
  DeleteRangeOnSheets(activeSheet_, activeSheet_, range, mode);
}

void TXlsFile::DeleteRangeOnSheets(int32_t firstSheet, int32_t lastSheet, const TXlsCellRange& range,
                                   TVxlInsertMode mode) {
  CheckOpen();
  CheckRow(range.Top);
  CheckCol(range.Right);
  CheckRow(range.Bottom);
  CheckCol(range.Left);
  SetInvalidateFormulas(true);
  TXlsCellRange block = NormalizedZeroBased(range);
  if (mode == TVxlInsertMode::WholeRowsDown) {
    block.Left = 0;
    block.Right = TCellList::MaxCol;
  } else if (mode == TVxlInsertMode::WholeColsRight) {
    block.Top = 0;
    block.Bottom = TCellList::MaxRow;
  }
  for (int32_t sheet = firstSheet; sheet <= lastSheet; ++sheet)
    workbook_->DeleteRange(sheet - 1, block, int32_t(mode));
}

// A horizontal break after 1-based row r starts its page at 0-based row r; likewise for columns.

int32_t TXlsFile::GetHPageBreakCount() const { return ActiveSheet().SheetGlobals().HPageBreaks.Count(); }

int32_t TXlsFile::GetVPageBreakCount() const { return ActiveSheet().SheetGlobals().VPageBreaks.Count(); }

bool TXlsFile::HasHPageBreak(int32_t row) const {
  CheckOpen();
  CheckRow(row);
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
  sheet.SheetGlobals().HPageBreaks.Clear();
  sheet.SheetGlobals().VPageBreaks.Clear();
}

}  // namespace Vexilo
