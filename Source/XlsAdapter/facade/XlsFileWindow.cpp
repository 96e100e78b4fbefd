// How the workbook object's active sheet and its workbook window are shown: the sheet window's
// options (WINDOW2), the first visible cells of the panes, frozen and split panes, the zoom, the
// tab colour, and the workbook window's options (WINDOW1).

#include "Core/cells/CellAddress.h"
#include "Core/colors/ExcelColor.h"
#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/Window.h"
#include "XlsAdapter/sheets/settings/Window2Record.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

// Null when the sheet has no such record. The getters below test for that and answer with a
// default, so reading an option does not add a record to the sheet.
const TWindow2Record* Window2Of(const TSheet& sheet) { return sheet.Window().Window2.get(); }

}  // namespace

// The setters go through here, so the first option written creates the record if the sheet lacks
// one. EnsureWindow2 must run before the dereference, and it is told whether the sheet is a chart.
// The record stays owned by the sheet's window; use the reference at once and don't store it.
TWindow2Record& TXlsFile::ActiveWindow2() {
  TSheet& sheet = ActiveSheet();
  sheet.Window().EnsureWindow2(sheet.IsChart());
  return *sheet.Window().Window2;
}

bool TXlsFile::GetShowFormulaText() const {
  const TWindow2Record* window = Window2Of(ActiveSheet());
  return window && window->GetShowFormulas();
}

void TXlsFile::SetShowFormulaText(bool value) { ActiveWindow2().SetShowFormulas(value); }

bool TXlsFile::GetShowGridLines() const {
  const TWindow2Record* window = Window2Of(ActiveSheet());
  // A sheet without the record reports false here too, just as for the other switches.
  return window && window->GetShowGridLines();
}

void TXlsFile::SetShowGridLines(bool value) { ActiveWindow2().SetShowGridLines(value); }

bool TXlsFile::GetShowGridHeaders() const {
  const TWindow2Record* window = Window2Of(ActiveSheet());
  return window && window->GetShowHeadings();
}

void TXlsFile::SetShowGridHeaders(bool value) { ActiveWindow2().SetShowHeadings(value); }

TExcelColor TXlsFile::GetGridLinesColor() const {
  const TWindow2Record* window = Window2Of(ActiveSheet());
  return window ? window->GetGridLinesColor() : TExcelColor::Automatic();
}

void TXlsFile::SetGridLinesColor(const TExcelColor& color) { ActiveWindow2().SetGridLinesColor(color); }

bool TXlsFile::GetHideZeroValues() const {
  // With no active sheet the answer is false. This test has to precede ActiveSheet(), and it lets
  // callers ask before a sheet is selected.
  if (activeSheet_ < 1) return false;
  const TWindow2Record* window = Window2Of(ActiveSheet());
  return window && window->GetHideZeroValues();
}

void TXlsFile::SetHideZeroValues(bool value) { ActiveWindow2().SetHideZeroValues(value); }

TSheetType TXlsFile::GetSheetType() const { return ActiveSheet().SheetType(); }

bool TXlsFile::IsChartSheet() const { return ActiveSheet().IsChart(); }

int32_t TXlsFile::GetSheetWindowOptions() const {
  const TWindow2Record* window = Window2Of(ActiveSheet());
  return window ? window->GetOptions() : 0;
}

// The cast keeps the low 16 bits: 0x12345 is passed on as 0x2345.
void TXlsFile::SetSheetWindowOptions(int32_t options) { ActiveWindow2().SetOptions(uint16_t(options)); }

int32_t TXlsFile::GetWorkbookWindowOptions() const {
  // These options belong to the workbook globals and not to a sheet, so the test is on the loaded
  // workbook. Objects made by CreateSharedCopy share that workbook and see the same value.
  if (!workbook_->Loaded) RaiseCoreError(VxlErr::NoOpenFile);
  return Globals().GetWindowOptions();
}

void TXlsFile::SetWorkbookWindowOptions(int32_t options) {
  if (!workbook_->Loaded) RaiseCoreError(VxlErr::NoOpenFile);
  Globals().SetWindowOptions(options);
}

void TXlsFile::SetPaneTopLeftCell(TPanePosition pane, int32_t row, int32_t col) {
  CheckOpen();
  CheckRow(row);
  CheckCol(col);
  // The pane goes down as its enum number, and the cell is turned from counting from 1 to counting
  // from 0.
  ActiveSheet().SetWindowTopLeft(int32_t(pane), row - 1, col - 1);
}

TCellAddress TXlsFile::GetPaneTopLeftCell(TPanePosition pane) const {
  // Starting at zero means that a pane for which nothing is filled in reads as A1.
  int32_t row = 0, col = 0;
  ActiveSheet().GetWindowTopLeft(int32_t(pane), row, col);
  return TCellAddress::Create(row + 1, col + 1);
}

void TXlsFile::FreezePanes(const TCellAddress& cell) {
  CheckOpen();
  // An empty address removes the freeze. It is handled before the row and column checks, which are
  // meant for real cells.
  if (cell.IsEmpty()) {
    ActiveSheet().FreezePanes(0, 0);
    return;
  }
  CheckRow(cell.Row);
  CheckCol(cell.Col);
  // The given cell is the first one that still scrolls, so the counts are one less than its
  // position: B3 (row 3, column 2) freezes two rows and one column. A1 gives 0 and 0, the same as
  // an empty address.
  ActiveSheet().FreezePanes(cell.Row - 1, cell.Col - 1);
}

TCellAddress TXlsFile::GetFrozenPanes() const {
  int32_t rows = 0, cols = 0;
  ActiveSheet().GetFrozenPanes(rows, cols);
  // The reverse of FreezePanes: two rows and one column come back as B3. With nothing frozen the
  // result is A1, not an empty address.
  return TCellAddress::Create(rows + 1, cols + 1);
}

// Both positions go to the sheet as they are, without the shift by one that cell positions get,
// because they are not cell numbers.
void TXlsFile::SplitWindow(int32_t horizontal, int32_t vertical) { ActiveSheet().SplitWindow(horizontal, vertical); }

void TXlsFile::GetSplitWindow(int32_t& horizontal, int32_t& vertical) const {
  ActiveSheet().GetSplitWindow(horizontal, vertical);
}

int32_t TXlsFile::GetSheetZoom() const { return ActiveSheet().GetZoom(); }

void TXlsFile::SetSheetZoom(int32_t percent) { ActiveSheet().SetZoom(percent); }

TExcelColor TXlsFile::GetSheetTabColor() const { return ActiveSheet().GetTabColor(); }

void TXlsFile::SetSheetTabColor(const TExcelColor& color) { ActiveSheet().SetTabColor(color); }

}  // namespace Vexilo
