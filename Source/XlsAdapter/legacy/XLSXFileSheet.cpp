// The older workbook's cells with their runs, rows and columns inserted and deleted, outlines,
// autofit, defined names and merged cells, each served by the engine workbook.
#include "Core/cells/CellValue.h"
#include "Core/cells/RichString.h"
#include "Core/cells/VxlFont.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/formula/XlsNamedRange.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"

namespace Vexilo {

namespace {

// Shared by the row and column inserts, so both read the flag alike.
TRangeCopyMode CopyMode(bool onlyFormulas) {
  return onlyFormulas ? TRangeCopyMode::CopyFormulasOnly : TRangeCopyMode::CopyAll;
}

}  // namespace

// The two range types share a name but live in different namespaces, so the bounds are copied
// field by field. Neither direction shifts them: both sides count rows and columns alike.
UVxlMessages::TXlsCellRange TXLSXFile::OlderRange(const TXlsCellRange& range) {
  UVxlMessages::TXlsCellRange older;
  older.Left = range.Left;
  older.Top = range.Top;
  older.Right = range.Right;
  older.Bottom = range.Bottom;
  return older;
}

// Create takes the row before the column (top, left, bottom, right); a swapped pair would still
// compile and turn the range on its side.
TXlsCellRange TXLSXFile::EngineRange(const UVxlMessages::TXlsCellRange& range) {
  return TXlsCellRange::Create(range.Top, range.Left, range.Bottom, range.Right);
}

// Fetches value and format index in one engine call and overwrites both results. Reading a string
// with runs can change the workbook, because its fonts go through AddFont. An engine run starting
// at character 0 is handed out as 1, and AssignCellValueX2 takes that 1 off again.
void TXLSXFile::GetCellValueX2(int32_t row, int32_t col, UVxlMessages::TXlsCellValue& v,
                               UVxlMessages::TRTFRunList& runs) {
  // The caller sees -1 unless the engine call sets a format.
  int32_t xf = -1;
  const TCellValue value = workbook_->GetCellValue(row, col, xf);
  v = {value.ToVariant(), xf, value.IsFormula()};
  // Emptied before the early return, so a list reused from another cell does not keep that cell's
  // runs.
  runs.clear();
  if (!value.IsString()) return;
  // The older runs count characters from 1 and name fonts by index: a run's font is added when the
  // workbook lacks it.
  for (const TRTFRun& run : value.Text.GetRuns())
    runs.push_back({uint16_t(run.FirstChar + 1), uint16_t(workbook_->AddFont(run.Font))});
}

// Without runs the value keeps its own type. With runs it is turned into text and stored as a rich
// string, even if it was a number, since only text can carry runs.
void TXLSXFile::AssignCellValueX2(int32_t row, int32_t col, const UVxlMessages::TXlsCellValue& value,
                                  const UVxlMessages::TRTFRunList& runs) {
  if (runs.empty()) return workbook_->SetCellValue(row, col, TCellValue::FromVariant(value.Value), value.XF);
  TRTFRuns engineRuns;
  // The reverse of GetCellValueX2: first character 1 becomes 0, and the font index is replaced by
  // the font itself.
  for (const UVxlMessages::TRTFRun& run : runs)
    engineRuns.push_back({int32_t(run.FirstChar) - 1, workbook_->GetFont(run.FontIndex)});
  workbook_->SetCellValue(row, col,
                          TCellValue::CreateRichString(TRichString::CreateWithRuns(value.Value.ToText(), engineRuns)),
                          value.XF);
}

bool TXLSXFile::IsEmptyRow(int32_t row) { return workbook_->IsEmptyRow(row); }
void TXLSXFile::SetRowFormat(int32_t row, int32_t xf) { workbook_->SetRowFormat(row, xf, true); }
void TXLSXFile::SetColumnFormat(int32_t col, int32_t xf) { workbook_->SetColFormat(col, xf, true); }
void TXLSXFile::SetCellFormat(int32_t row, int32_t col, int32_t xf) { workbook_->SetCellFormat(row, col, xf); }

// The source range covers the rows but only column 1: WholeRowsDown makes the insert work on
// entire rows, so the column bounds do not narrow it.
void TXLSXFile::InsertAndCopyRows(int32_t firstRow, int32_t lastRow, int32_t destRow, int32_t count,
                                  bool onlyFormulas) {
  workbook_->InsertAndCopyRange(TXlsCellRange::Create(firstRow, 1, lastRow, 1), destRow, 1, count,
                                TVxlInsertMode::WholeRowsDown, CopyMode(onlyFormulas));
}

// The same as InsertAndCopyRows with the axes exchanged: row 1 stands in for entire columns.
void TXLSXFile::InsertAndCopyCols(int32_t firstCol, int32_t lastCol, int32_t destCol, int32_t count,
                                  bool onlyFormulas) {
  workbook_->InsertAndCopyRange(TXlsCellRange::Create(1, firstCol, 1, lastCol), 1, destCol, count,
                                TVxlInsertMode::WholeColsRight, CopyMode(onlyFormulas));
}

// The last row is inclusive: row 4 with count 3 deletes rows 4 to 6. A count of 0 would put the
// bottom above the top, so it returns before a range is built.
void TXLSXFile::DeleteRows(int32_t row, int32_t count) {
  if (count <= 0) return;
  workbook_->DeleteRange(TXlsCellRange::Create(row, 1, row + count - 1, 1), TVxlInsertMode::WholeRowsDown);
}

// Inclusive like DeleteRows: column 2 with count 1 gives the range from column 2 to column 2.
void TXLSXFile::DeleteCols(int32_t col, int32_t count) {
  if (count <= 0) return;
  workbook_->DeleteRange(TXlsCellRange::Create(1, col, 1, col + count - 1), TVxlInsertMode::WholeColsRight);
}

int32_t TXLSXFile::GetRowOutlineLevel(int32_t row) { return workbook_->GetRowOutlineLevel(row); }
void TXLSXFile::SetRowOutlineLevel(int32_t firstRow, int32_t lastRow, int32_t level) {
  workbook_->SetRowOutlineLevel(firstRow, lastRow, level);
}
int32_t TXLSXFile::GetColOutlineLevel(int32_t col) { return workbook_->GetColOutlineLevel(col); }
void TXLSXFile::SetColOutlineLevel(int32_t firstCol, int32_t lastCol, int32_t level) {
  workbook_->SetColOutlineLevel(firstCol, lastCol, level);
}

// The older interface passes the adjustment as long double and the engine takes a double, so this
// and the other autofit methods narrow it explicitly.
void TXLSXFile::AutofitRow(int32_t row1, int32_t row2, bool autofitNotAutofittingRows, bool keepHeightAutomatic,
                           long double adjustment) {
  workbook_->AutofitRowsBasic(row1, row2, autofitNotAutofittingRows, keepHeightAutomatic, double(adjustment));
}

void TXLSXFile::AutofitCol(int32_t col1, int32_t col2, bool ignoreStrings, long double adjustment) {
  workbook_->AutofitColsBasic(col1, col2, ignoreStrings, double(adjustment));
}

void TXLSXFile::AutofitRowsOnWorkbook(bool autofitNotAutofittingRows, bool keepSizesAutomatic,
                                      long double adjustment) {
  workbook_->AutofitRowsOnWorkbookBasic(autofitNotAutofittingRows, keepSizesAutomatic, double(adjustment));
}

int32_t TXLSXFile::GetExcelNameCount() { return workbook_->GetNamedRangeCount(); }

// The engine's range is built from the formula text; the caller's structure is only read, although
// it comes as a non-const reference.
void TXLSXFile::AddRange(UVxlMessages::TXlsNamedRange& namedRange) {
  workbook_->AddNamedRange(TXlsNamedRange::CreateFromFormula(namedRange.Name, namedRange.NameSheetIndex,
                                                             namedRange.OptionFlags, namedRange.RangeFormula));
}

void TXLSXFile::MergeCells(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol) {
  workbook_->MergeCells(firstRow, firstCol, lastRow, lastCol);
}

void TXLSXFile::UnMergeCells(int32_t firstRow, int32_t firstCol, int32_t lastRow, int32_t lastCol) {
  workbook_->UnMergeCells(firstRow, firstCol, lastRow, lastCol);
}

int32_t TXLSXFile::CellMergedListCount() { return workbook_->GetCellMergedListCount(); }

// A cell outside any merge is its own range: row 4, column 2 gives top and bottom 4, left and
// right 2.
UVxlMessages::TXlsCellRange TXLSXFile::GetCellMergedBounds(int32_t row, int32_t col) {
  TXlsCellRange range = TXlsCellRange::Create(row, col, row, col);
  // Set again on failure, so the answer does not depend on what the engine call left in the range.
  if (!workbook_->GetMergedCellRange(row, col, range)) range = TXlsCellRange::Create(row, col, row, col);
  return OlderRange(range);
}

UVxlMessages::TXlsCellRange TXLSXFile::GetCellMergedList(int32_t index) {
  return OlderRange(workbook_->GetMergedRangeByIndex(index));
}

// This getter and the ones below fetch the named range anew on each call and keep one field of it,
// with the index passed on unshifted.
std::u16string TXLSXFile::GetRangeName(int32_t index) { return workbook_->GetNamedRange(index).Name; }
int32_t TXLSXFile::GetRangeR1(int32_t index) { return workbook_->GetNamedRange(index).Top; }
int32_t TXLSXFile::GetRangeR2(int32_t index) { return workbook_->GetNamedRange(index).Bottom; }
int32_t TXLSXFile::GetRangeC1(int32_t index) { return workbook_->GetNamedRange(index).Left; }
int32_t TXLSXFile::GetRangeC2(int32_t index) { return workbook_->GetNamedRange(index).Right; }
int32_t TXLSXFile::GetRangeSheet(int32_t index) { return workbook_->GetNamedRange(index).SheetIndex; }

// Changes one bound by reading the range, editing the copy and storing it back under the same
// index; the member pointer picks which bound.
void TXLSXFile::SetRangeBound(int32_t index, int32_t TXlsNamedRange::*bound, int32_t value) {
  TXlsNamedRange range = workbook_->GetNamedRange(index);
  range.*bound = value;
  // The formula still describes the old bounds, so it must not go back to the engine beside the
  // new ones.
  range.RangeFormula.clear();
  workbook_->SetNamedRange(index, range);
}

// Each setter stores the range at once. Moving rows 2-4 to 10-12 by R1 first passes through 10-4,
// while R2 first passes through 2-12, which stays in order.
void TXLSXFile::SetRangeR1(int32_t index, int32_t value) { SetRangeBound(index, &TXlsNamedRange::Top, value); }
void TXLSXFile::SetRangeR2(int32_t index, int32_t value) { SetRangeBound(index, &TXlsNamedRange::Bottom, value); }
void TXLSXFile::SetRangeC1(int32_t index, int32_t value) { SetRangeBound(index, &TXlsNamedRange::Left, value); }
void TXLSXFile::SetRangeC2(int32_t index, int32_t value) { SetRangeBound(index, &TXlsNamedRange::Right, value); }

// Keeps the range's columns counted from 0: columns 3 to 6 become 2 and 5. CellCount works from
// this copy, so call it again after the named range changes.
void TXLSXFile::SetBounds(int32_t rangePos) {
  const TXlsNamedRange range = workbook_->GetNamedRange(rangePos);
  firstColumn_ = range.Left - 1;
  lastColumn_ = range.Right - 1;
}

// Gives the width of the window set by SetBounds, not the number of filled cells: bounds 2 and 5
// give 4 for each row from 1 to MaxRow(). Other rows, and sheets that are not worksheets, give 0.
int32_t TXLSXFile::CellCount(int32_t row) {
  if (workbook_->GetSheetType() != TSheetType::Worksheet) return 0;
  return row >= 1 && row <= MaxRow() ? lastColumn_ - firstColumn_ + 1 : 0;
}

// Only the column is translated; format, runs and added fonts behave as in GetCellValueX2.
void TXLSXFile::GetCellDataX2(int32_t row, int32_t colOffset, UVxlMessages::TXlsCellValue& v,
                              UVxlMessages::TRTFRunList& runs) {
  GetCellValueX2(row, AbsoluteColumn(colOffset), v, runs);
}

// Uses the same column translation as GetCellDataX2, so one offset names the same cell for reading
// and writing.
void TXLSXFile::AssignCellDataX2(int32_t row, int32_t colOffset, const UVxlMessages::TXlsCellValue& value,
                                 const UVxlMessages::TRTFRunList& runs) {
  AssignCellValueX2(row, AbsoluteColumn(colOffset), value, runs);
}

}  // namespace Vexilo
