// Rows and columns of the workbook object: counts, the stored cells of a row (the walk the viewer
// fills its grid with), row heights, column widths and their hidden state.

#include <algorithm>

#include "Core/cells/VxlFormat.h"
#include "Core/errors/CoreErrors.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/WorkbookSheet.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/formats/XFRecordList.h"
#include "XlsAdapter/sheets/settings/ColInfo.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/settings/DefaultRowHeightRecord.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/SheetGlobals.h"
#include "XlsAdapter/sheets/settings/SheetSettingsHost.h"
#include "XlsAdapter/sheets/settings/SortAndFilter.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

namespace {

// At 20 twips to the point this is 12.75 points. SetRowHidden also falls back on it when the
// sheet's default height works out as 0.
constexpr int32_t kDefaultRowHeight = 255;  // twips, for a sheet without a default-row-height setting
constexpr int32_t kDefaultRowHeightChanged = 0x0001;  // the default height is not the default font's
// RowHeightOn answers 0 for a row without a record of its own while this bit is set.
constexpr int32_t kDefaultRowHidden = 0x0002;

// The const_cast lets the const getters share this lookup with the setters, so a const caller must
// only read through the host. The result can be null: getters then answer with fixed defaults,
// while setters raise Unsupported8.
ISheetSettingsHost* HostOf(const TSheet& sheet) { return ISheetSettingsHost::Of(const_cast<TSheet&>(sheet)); }

// Null means either that the sheet has no settings host or that its host holds no
// default-row-height record; callers treat both alike. The record stays owned by the sheet's
// globals.
const TDefaultRowHeightRecord* DefaultRowHeightOf(const TSheet& sheet) {
  ISheetSettingsHost* host = HostOf(sheet);
  return host ? host->SheetGlobals().DefaultRowHeight.get() : nullptr;
}

int32_t DefaultColWidthOf(const TSheet& sheet) {
  ISheetSettingsHost* host = HostOf(sheet);
  return host ? host->Columns().GetDefaultColWidth() : kDefaultColumnWidth;
}

}  // namespace

int32_t TXlsFile::GetRowCount() const { return ActiveSheet().Cells.RowCount(); }

int32_t TXlsFile::GetColCountOfCells() const { return ActiveSheet().Cells.ColCount(); }

int32_t TXlsFile::GetColCount() const {
  const TSheet& sheet = ActiveSheet();
  // Column records and stored cells can end at different columns, so the further one counts:
  // records giving 10 and cells giving 4 make 10. Without a host, records stays 0 and the cells
  // decide.
  int32_t records = 0;
  if (ISheetSettingsHost* host = HostOf(sheet)) records = host->Columns().ColCount();
  return std::max(records, sheet.Cells.ColCount());
}

// A walk over a sheet asks this for every stored cell (as the bound of its loop): the active sheet's
// row is read here, the checks that pass made inline and the errors raised out of line.
int32_t TXlsFile::GetColCountInRow(int32_t row) const {
  if (activeSheet_ < 1) CheckOpen();
  // One unsigned comparison covers both ends of the range. Row 1 becomes 0 and passes, row 0 wraps
  // to 4294967295 and goes to CheckRow, as do negative rows. MaxRow is 0-based, so row MaxRow + 1
  // is the last one accepted.
  if (uint32_t(row) - 1 > uint32_t(TCellList::MaxRow)) CheckRow(row);
  return WorkbookSheet(*workbook_, activeSheet_).Cells.CellCount(row - 1);
}

int32_t TXlsFile::GetColCountInRowOnSheet(int32_t sheet, int32_t row) const {
  CheckRow(row);
  const TCellList& cells = SheetAt(sheet).Cells;
  // A valid row below the last stored one has no cells, which is an answer of 0 and not an error.
  return row > cells.RowCount() ? 0 : cells.CellCount(row - 1);
}

namespace {

// The column of a row's index-th stored cell (both 1-based); 0 when the row has no such cell.
int32_t ColOfStoredCell(const TCellList& cells, int32_t row, int32_t index) {
  const TCellRow* const cellRow = cells.GetRow(row - 1);
  if (cellRow == nullptr || index < 1 || index > int32_t(cellRow->Cells.size())) return 0;
  // Only stored cells are in the list, so an index is not a column: in a row holding just C and F,
  // index 1 gives 3 and index 2 gives 6. Col is 0-based, hence the added 1.
  return cellRow->Cells[size_t(index - 1)].Col + 1;
}

}  // namespace

// A walk over a sheet asks this for every stored cell: the active sheet's cells are read here, not
// through the call for any sheet.
int32_t TXlsFile::GetColFromIndex(int32_t row, int32_t index) const {
  if (activeSheet_ < 1) CheckOpen();
  if (uint32_t(row) - 1 > uint32_t(TCellList::MaxRow)) CheckRow(row);
  return ColOfStoredCell(WorkbookSheet(*workbook_, activeSheet_).Cells, row, index);
}

int32_t TXlsFile::GetColFromIndexOnSheet(int32_t sheet, int32_t row, int32_t index) const {
  CheckRow(row);
  return ColOfStoredCell(SheetAt(sheet).Cells, row, index);
}

int32_t TXlsFile::GetIndexFromCol(int32_t row, int32_t col) const {
  CheckOpen();
  return GetIndexFromColOnSheet(activeSheet_, row, col);
}

int32_t TXlsFile::GetIndexFromColOnSheet(int32_t sheet, int32_t row, int32_t col) const {
  CheckRow(row);
  CheckCol(col);
  const TCellList& cells = SheetAt(sheet).Cells;
  const TCellRow* cellRow = row > cells.RowCount() ? nullptr : cells.GetRow(row - 1);
  // 0 can stand for "no data in this row" because real indexes start at 1.
  if (!cellRow || !cellRow->HasData()) return 0;
  bool found = false;
  // The found flag is not passed on: the result is Find's position plus one either way. A caller
  // that must know whether the column is stored can check that GetColFromIndexOnSheet gives col
  // back for this index.
  return cellRow->Find(col - 1, found) + 1;
}

// Shared by the row height getters and SetRowHidden. It expects a 1-based row that is already
// checked, and looks at the row's own record first; the sheet's defaults matter only for a row
// without one.
int32_t TXlsFile::RowHeightOn(const TSheet& sheet, int32_t row, bool hiddenAsZero) const {
  if (const TRowRecord* record = row <= sheet.Cells.RowCount() ? sheet.Cells.GetRowRecord(row - 1) : nullptr) {
    // A hidden row keeps its real height in the record, so 0 is given only to callers that ask for
    // the height as shown.
    if (hiddenAsZero && record->IsHidden()) return 0;
    return record->GetHeight();
  }
  const TDefaultRowHeightRecord* defaults = DefaultRowHeightOf(sheet);
  if (!defaults) return kDefaultRowHeight;
  // Here hiddenAsZero plays no part: with the default-hidden bit set, a row without a record
  // measures 0 for every caller. GetDefaultRowHeight still reports the height itself.
  return (defaults->GetFlags() & kDefaultRowHidden) ? 0 : defaults->GetHeight();
}

int32_t TXlsFile::GetRowHeight(int32_t row) const {
  CheckOpen();
  CheckRow(row);
  return RowHeightOn(ActiveSheet(), row, false);
}

int32_t TXlsFile::GetRowHeightOnSheet(int32_t sheet, int32_t row, bool hiddenAsZero) const {
  CheckOpen();
  CheckRow(row);
  return RowHeightOn(SheetAt(sheet), row, hiddenAsZero);
}

void TXlsFile::SetRowHeight(int32_t row, int32_t height) {
  CheckOpen();
  CheckRow(row);
  ActiveSheet().ChangeRowColSizes([&] {
    TRowRecord& record = ActiveSheet().Cells.EnsureRowRecord(row - 1);
    // Limited before it is stored in 16 bits: 70000 twips is the largest height, not 70000 - 65536.
    record.SetHeight(std::clamp(height, 0, TRowRecord::MaxHeight));
    // A height set by the caller is no longer an automatic one, which is what GetAutoRowHeight
    // reads back from the record.
    record.SetManualHeight();
  });
}

bool TXlsFile::GetRowHidden(int32_t row) const {
  CheckOpen();
  return GetRowHiddenOnSheet(activeSheet_, row);
}

bool TXlsFile::GetRowHiddenOnSheet(int32_t sheet, int32_t row) const {
  CheckOpen();
  CheckRow(row);
  const TCellList& cells = SheetAt(sheet).Cells;
  const TRowRecord* record = row <= cells.RowCount() ? cells.GetRowRecord(row - 1) : nullptr;
  // Only the row's own record is asked. The sheet-wide hidden default is read by RowHeightOn and
  // GetDefaultRowHidden.
  return record && record->IsHidden();
}

bool TXlsFile::GetAutoFilterCriteriaRows(int32_t sheet, int32_t& firstRow, int32_t& lastRow) const {
  CheckOpen();
  // On false, firstRow and lastRow are left as the caller had them, so they may be read only after
  // true.
  if (!SheetAt(sheet).SortAndFilter().AutoFilter.HasCriteria()) return false;
  const TXlsCellRange range = workbook_->GetAutoFilterRange(sheet - 1);
  // A filter whose range the file does not say covers the whole sheet.
  firstRow = range.HasValue ? range.Top + 1 : 1;
  // The stored range is 0-based and the answer 1-based: Top 4 and Bottom 19 give rows 5 to 20.
  // MaxRow + 1 is the sheet's last row in that numbering.
  lastRow = range.HasValue ? range.Bottom + 1 : TCellList::MaxRow + 1;
  return true;
}

void TXlsFile::SetRowHidden(int32_t row, bool hidden) {
  CheckOpen();
  CheckRow(row);
  TSheet& sheet = ActiveSheet();
  // Must be found out before EnsureRowRecord runs, since afterwards the row has a record in every
  // case.
  const bool existed = row <= sheet.Cells.RowCount() && sheet.Cells.GetRowRecord(row - 1);
  // Also read before the record is made, while the sheet's default still answers for a missing
  // row. That answer is 0 when default rows are hidden; the new record then takes 255 twips, so
  // the row has a height to show once it is not hidden.
  const int32_t height = RowHeightOn(sheet, row, false);
  sheet.ChangeRowColSizes([&] {
    TRowRecord& record = sheet.Cells.EnsureRowRecord(row - 1);
    // A row made here takes the sheet's default height.
    if (!existed) record.SetHeight(height == 0 ? kDefaultRowHeight : height);
    record.SetHidden(hidden);
  });
}

bool TXlsFile::GetAutoRowHeight(int32_t row) const {
  CheckOpen();
  CheckRow(row);
  const TCellList& cells = ActiveSheet().Cells;
  const TRowRecord* record = row <= cells.RowCount() ? cells.GetRowRecord(row - 1) : nullptr;
  // A row without a record has no height of its own, so it counts as automatic.
  return !record || record->IsAutoHeight();
}

void TXlsFile::SetAutoRowHeight(int32_t row, bool automatic) {
  CheckOpen();
  CheckRow(row);
  TCellList& cells = ActiveSheet().Cells;
  TRowRecord* record = row <= cells.RowCount() ? cells.GetRowRecord(row - 1) : nullptr;
  // Unlike SetRowHeight, this makes no record: a row without one stays as it is for either value.
  if (!record) return;
  if (automatic) record->SetAutoHeight();
  else record->SetManualHeight();
}

int32_t TXlsFile::ColumnFormat(const TSheet& sheet, int32_t col) const {
  ISheetSettingsHost* host = HostOf(sheet);
  const TColInfo* info = host ? host->Columns().GetColInfo(col - 1) : nullptr;
  // -1 says that no column record gives a format, which keeps it apart from XF 0, a real format.
  return info ? info->XF : -1;
}

// The column counterpart of RowHeightOn, for a checked 1-based column. Without a column record the
// sheet's default width applies, and hidden is tested before the width, so a hidden column of
// default width still gives 0 when hiddenAsZero is set.
int32_t TXlsFile::ColWidthOn(const TSheet& sheet, int32_t col, bool hiddenAsZero) const {
  ISheetSettingsHost* host = HostOf(sheet);
  const TColInfo* info = host ? host->Columns().GetColInfo(col - 1) : nullptr;
  if (!info) return DefaultColWidthOf(sheet);
  if (hiddenAsZero && info->IsHidden()) return 0;
  // A column marked as having the default width follows the sheet's current default; the Width
  // stored in its record is ignored.
  return info->IsDefaultWidth() ? DefaultColWidthOf(sheet) : info->Width;
}

int32_t TXlsFile::GetColWidth(int32_t col) const {
  CheckOpen();
  CheckCol(col);
  return ColWidthOn(ActiveSheet(), col, false);
}

int32_t TXlsFile::GetColWidthOrZero(int32_t col, bool hiddenAsZero) const {
  CheckOpen();
  CheckCol(col);
  return ColWidthOn(ActiveSheet(), col, hiddenAsZero);
}

int32_t TXlsFile::GetColWidthOnSheet(int32_t sheet, int32_t col, bool hiddenAsZero) const {
  CheckOpen();
  CheckCol(col);
  return ColWidthOn(SheetAt(sheet), col, hiddenAsZero);
}

void TXlsFile::SetColWidth(int32_t col, int32_t width) {
  CheckOpen();
  CheckCol(col);
  ISheetSettingsHost* host = HostOf(ActiveSheet());
  if (!host) RaiseCoreError(VxlErr::Unsupported8);
  const TColInfo* info = host->Columns().GetColInfo(col - 1);
  // A width equal to the stored one ends here, so ChangeRowColSizes is not run for an edit that
  // changes nothing.
  if (info && info->Width == width) return;
  ActiveSheet().ChangeRowColSizes([&] { host->Columns().SetColWidth(col - 1, col - 1, width); });
}

bool TXlsFile::GetColHidden(int32_t col) const {
  CheckOpen();
  CheckCol(col);
  ISheetSettingsHost* host = HostOf(ActiveSheet());
  const TColInfo* info = host ? host->Columns().GetColInfo(col - 1) : nullptr;
  return info && info->IsHidden();
}

void TXlsFile::SetColHidden(int32_t col, bool hidden) { SetColHiddenInRange(col, col, hidden); }

namespace {

// The active sheet's column runs, once the workbook is open and both columns are valid.
TColInfoList& CheckedColumns(const TSheet& sheet, int32_t col1, int32_t col2) {
  // Both ends are checked before the host is looked up, so an invalid column raises its own error
  // even on a sheet that has no column settings.
  CheckCol(col1);
  CheckCol(col2);
  ISheetSettingsHost* host = HostOf(sheet);
  if (!host) RaiseCoreError(VxlErr::Unsupported8);
  return host->Columns();
}

}  // namespace

void TXlsFile::SetColWidthInRange(int32_t col1, int32_t col2, int32_t width) {
  TColInfoList& columns = CheckedColumns(ActiveSheet(), col1, col2);
  // Both ends are included and turned 0-based: columns 2 to 4 are passed as 1 to 3.
  ActiveSheet().ChangeRowColSizes([&] { columns.SetColWidth(col1 - 1, col2 - 1, width); });
}

void TXlsFile::SetColHiddenInRange(int32_t col1, int32_t col2, bool hidden) {
  TColInfoList& columns = CheckedColumns(ActiveSheet(), col1, col2);
  ActiveSheet().ChangeRowColSizes([&] { columns.SetColHidden(col1 - 1, col2 - 1, hidden); });
}

std::vector<TColumnBlock> TXlsFile::GetColumnBlocks(int32_t sheet, int32_t col1, int32_t col2) const {
  CheckOpen();
  CheckCol(col1);
  CheckCol(col2);
  ISheetSettingsHost* host = HostOf(SheetAt(sheet));
  // A sheet without a settings host has no column records, so it gives an empty list and no error,
  // unlike the setters.
  return host ? host->Columns().GetColumnBlocks(col1 - 1, col2 - 1) : std::vector<TColumnBlock>{};
}

int32_t TXlsFile::GetDefaultRowHeight() const {
  const TDefaultRowHeightRecord* defaults = DefaultRowHeightOf(ActiveSheet());
  return defaults ? defaults->GetHeight() : kDefaultRowHeight;
}

int32_t TXlsFile::GetDefaultColWidth() const { return DefaultColWidthOf(ActiveSheet()); }

void TXlsFile::SetDefaultRowHeight(int32_t height) { DefaultRowHeightSetting().SetHeight(height); }

bool TXlsFile::GetDefaultRowHeightAutomatic() const {
  const TDefaultRowHeightRecord* defaults = DefaultRowHeightOf(ActiveSheet());
  // The bit says the height was changed, the opposite of automatic, so the test is negated. A
  // sheet without the record counts as automatic.
  return !defaults || !(defaults->GetFlags() & kDefaultRowHeightChanged);
}

void TXlsFile::SetDefaultRowHeightAutomatic(bool value) {
  TDefaultRowHeightRecord& defaults = DefaultRowHeightSetting();
  // True clears the bit and false sets it, leaving the other flags alone: 0x0003 becomes 0x0002
  // for true, so hidden default rows stay hidden.
  defaults.SetFlags(value ? defaults.GetFlags() & ~kDefaultRowHeightChanged : defaults.GetFlags() | kDefaultRowHeightChanged);
}

bool TXlsFile::GetDefaultRowHidden() const {
  const TDefaultRowHeightRecord* defaults = DefaultRowHeightOf(ActiveSheet());
  return defaults && (defaults->GetFlags() & kDefaultRowHidden);
}

void TXlsFile::SetDefaultRowHidden(bool value) {
  TDefaultRowHeightRecord& defaults = DefaultRowHeightSetting();
  defaults.SetFlags(value ? defaults.GetFlags() | kDefaultRowHidden : defaults.GetFlags() & ~kDefaultRowHidden);
}

// A sheet without the setting gets one (with the sheet defaults) when a default is changed.
TDefaultRowHeightRecord& TXlsFile::DefaultRowHeightSetting() {
  ISheetSettingsHost* host = HostOf(ActiveSheet());
  if (!host) RaiseCoreError(VxlErr::Unsupported8);
  // Bound by reference so that a record made below is stored in the sheet itself. The getters go
  // through DefaultRowHeightOf instead, so reading a default never adds a record.
  std::unique_ptr<TDefaultRowHeightRecord>& defaults = host->SheetGlobals().DefaultRowHeight;
  if (!defaults) defaults = TDefaultRowHeightRecord::CreateNew();
  return *defaults;
}

void TXlsFile::SetDefaultColWidth(int32_t width) {
  ISheetSettingsHost* host = HostOf(ActiveSheet());
  if (!host) RaiseCoreError(VxlErr::Unsupported8);
  host->Columns().SetDefaultColWidth(width);
}

int32_t TXlsFile::GetColCountOfColumnRecords() const {
  ISheetSettingsHost* host = HostOf(ActiveSheet());
  // LastColumn is 0-based, so a last column of 7 gives 8. A sheet without column records answers
  // 1, not 0.
  return host && host->Columns().Count() > 0 ? host->Columns().LastColumn() + 1 : 1;
}

int32_t TXlsFile::GetFontCount() const { return Globals().Fonts.Count(); }

TVxlFont TXlsFile::GetDefaultFont() const { return Globals().GetCellFormat(0).Font; }

TVxlFont TXlsFile::GetDefaultStyleFont() const {
  if (!workbook_->Loaded) RaiseCoreError(VxlErr::NoOpenFile);
  return Globals().GetStyleFormat(0).Font;
}

namespace {
// A correction factor takes only values strictly between 0 and 2; any other keeps the old one.
void SetCorrection(double& factor, double value) {
  // Both comparisons are false for NaN, so it too leaves the old factor in place.
  if (value > 0 && value < 2) factor = value;
}
}  // namespace

void TXlsFile::SetColWidthCorrection(double value) { SetCorrection(colWidthCorrection_, value); }
void TXlsFile::SetRowHeightCorrection(double value) { SetCorrection(rowHeightCorrection_, value); }

int32_t TXlsFile::GetStyleCount() const { return Globals().Styles.Count(); }

std::vector<bool> TXlsFile::GetUsedPaletteColors() const {
  constexpr int32_t kEntries = 57;  // the 56 palette colours, counted from 1
  const TWorkbookGlobals& globals = Globals();
  return globals.CellXFs.GetUsedPaletteColors(kEntries, globals.Fonts, globals.Fills, globals.Borders);
}

}  // namespace Vexilo
