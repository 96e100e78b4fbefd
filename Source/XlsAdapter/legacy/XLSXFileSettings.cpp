// The older workbook's page breaks, window, workbook options and auto filter, served by the engine
// workbook. The older page breaks stand before their row or column, the engine's after it.
#include "Core/cells/CellAddress.h"
#include "Core/cells/XlsCellRange.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/legacy/XLSXAdapter.h"

namespace Vexilo {

// A break before row 5 is the engine's break after row 4, so the number goes down by one. Row 1
// has no row above it to carry a break, so any row below 2 is dropped without an error.
void TXLSXFile::InsertHPageBreak(int32_t row) {
  if (row >= 2) workbook_->InsertHPageBreak(row - 1);
}
// Takes the same shift as InsertHPageBreak, so a break inserted with row 5 is also deleted with
// row 5.
void TXLSXFile::DeleteHPageBreak(int32_t row) {
  if (row >= 2) workbook_->DeleteHPageBreak(row - 1);
}
// The row test comes first, so the engine is not asked about row 0 or a negative row; those answer
// false.
bool TXLSXFile::HasHPageBreak(int32_t row) { return row >= 2 && workbook_->HasHPageBreak(row - 1); }
// Columns follow the rule of the rows: a break before column 3 is stored after column 2. The
// insert, delete and query must keep the same shift, or a break could no longer be found by the
// number it was inserted with.
void TXLSXFile::InsertVPageBreak(int32_t col) {
  if (col >= 2) workbook_->InsertVPageBreak(col - 1);
}
void TXLSXFile::DeleteVPageBreak(int32_t col) {
  if (col >= 2) workbook_->DeleteVPageBreak(col - 1);
}
bool TXLSXFile::HasVPageBreak(int32_t col) { return col >= 2 && workbook_->HasVPageBreak(col - 1); }

bool TXLSXFile::GetShowGridLines() { return workbook_->GetShowGridLines(); }
void TXLSXFile::SetShowGridLines(bool value) { workbook_->SetShowGridLines(value); }
bool TXLSXFile::GetShowGridHeaders() { return workbook_->GetShowGridHeaders(); }
void TXLSXFile::SetShowGridHeaders(bool value) { workbook_->SetShowGridHeaders(value); }
int32_t TXLSXFile::GetSheetZoom() { return workbook_->GetSheetZoom(); }
void TXLSXFile::SetSheetZoom(int32_t percent) { workbook_->SetSheetZoom(percent); }
// Takes the row first and applies no shift, unlike the page breaks above.
void TXLSXFile::FreezePanes(int32_t row, int32_t col) { workbook_->FreezePanes(TCellAddress::Create(row, col)); }

// Splits the engine's one address into the two results; both are overwritten, with the numbers
// unshifted as in FreezePanes.
void TXLSXFile::GetFrozenPanes(int32_t& row, int32_t& col) {
  const TCellAddress cell = workbook_->GetFrozenPanes();
  row = cell.Row;
  col = cell.Col;
}

// The horizontal offset comes first here, while FreezePanes takes the row first; swapped arguments
// would still compile.
void TXLSXFile::SplitWindow(int32_t xOffset, int32_t yOffset) { workbook_->SplitWindow(xOffset, yOffset); }
void TXLSXFile::GetSplitWindow(int32_t& xOffset, int32_t& yOffset) { workbook_->GetSplitWindow(xOffset, yOffset); }

void TXLSXFile::SetOptions1904Dates(bool value) { workbook_->SetOptions1904Dates(value); }
bool TXLSXFile::GetOptionsR1C1() { return workbook_->GetOptionsR1C1(); }
void TXLSXFile::SetOptionsR1C1(bool value) { workbook_->SetOptionsR1C1(value); }
bool TXLSXFile::GetOptionsSaveExternalLinkValues() { return workbook_->GetOptionsSaveExternalLinkValues(); }
void TXLSXFile::SetOptionsSaveExternalLinkValues(bool value) { workbook_->SetOptionsSaveExternalLinkValues(value); }
bool TXLSXFile::GetOptionsPrecisionAsDisplayed() { return workbook_->GetOptionsPrecisionAsDisplayed(); }
void TXLSXFile::SetOptionsPrecisionAsDisplayed(bool value) { workbook_->SetOptionsPrecisionAsDisplayed(value); }
bool TXLSXFile::GetOutlineSummaryRowsBelowDetail() { return workbook_->GetOutlineSummaryRowsBelowDetail(); }
void TXLSXFile::SetOutlineSummaryRowsBelowDetail(bool value) { workbook_->SetOutlineSummaryRowsBelowDetail(value); }
bool TXLSXFile::GetOutlineSummaryColsRightOfDetail() { return workbook_->GetOutlineSummaryColsRightOfDetail(); }
void TXLSXFile::SetOutlineSummaryColsRightOfDetail(bool value) {
  workbook_->SetOutlineSummaryColsRightOfDetail(value);
}
bool TXLSXFile::GetOutlineAutomaticStyles() { return workbook_->GetOutlineAutomaticStyles(); }
void TXLSXFile::SetOutlineAutomaticStyles(bool value) { workbook_->SetOutlineAutomaticStyles(value); }

void TXLSXFile::SetAutoFilter(int32_t row, int32_t col1, int32_t col2) { workbook_->SetAutoFilter(row, col1, col2); }
void TXLSXFile::RemoveAutoFilter() { workbook_->RemoveAutoFilter(); }
bool TXLSXFile::HasAutoFilter() { return workbook_->HasAutoFilter(); }
// Asks about one cell, where the overload without arguments asks about the sheet.
bool TXLSXFile::HasAutoFilter(int32_t row, int32_t col) { return workbook_->HasAutoFilterAt(row, col); }

// The two interfaces have separate range types of the same name, so the bounds are copied over by
// OlderRange.
UVxlMessages::TXlsCellRange TXLSXFile::GetAutoFilterRange() { return OlderRange(workbook_->GetAutoFilterRange()); }

}  // namespace Vexilo
