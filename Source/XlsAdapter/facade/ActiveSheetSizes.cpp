/*
 * Answers the scaling code's questions about one sheet by forwarding nearly all of them to the
 * workbook object; only the test for an empty row reads the sheet itself.
 */
#include "XlsAdapter/facade/ActiveSheetSizes.h"

#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/CellList.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

// Rows count from 1 and records from 0: with a RowCount of 5, row 5 looks up record 4, while row 6
// is empty without a lookup. The count must be tested first, as it keeps the index within the
// list.
bool TActiveSheetSizes::IsEmptyRow(int32_t row) const {
  return row > sheet_.Cells.RowCount() || !sheet_.Cells.GetRowRecord(row - 1);
}

// No sheet is passed on, so the workbook's active sheet must stay the one given as sheet_, or
// heights and IsEmptyRow would describe different sheets.
int32_t TActiveSheetSizes::GetRowHeightOrZero(int32_t row, bool hiddenIsZero) const {
  return file_.GetRowHeightOrZero(row, hiddenIsZero);
}

int32_t TActiveSheetSizes::GetColWidthOrZero(int32_t col, bool hiddenIsZero) const {
  return file_.GetColWidthOrZero(col, hiddenIsZero);
}

int32_t TActiveSheetSizes::GetDefaultColWidth() const { return file_.GetDefaultColWidth(); }
// Writes through to the workbook object, so the change outlives this adapter.
void TActiveSheetSizes::SetDefaultColWidth(int32_t width) { file_.SetDefaultColWidth(width); }
int32_t TActiveSheetSizes::GetDefaultRowHeight() const { return file_.GetDefaultRowHeight(); }
void TActiveSheetSizes::SetDefaultRowHeight(int32_t height) { file_.SetDefaultRowHeight(height); }
bool TActiveSheetSizes::GetShowFormulaText() const { return file_.GetShowFormulaText(); }
void TActiveSheetSizes::GetDefaultFont(TVxlFont& font) const { font = file_.GetDefaultFont(); }
double TActiveSheetSizes::GetColWidthCorrection() const { return file_.GetColWidthCorrection(); }
void TActiveSheetSizes::SetColWidthCorrection(double value) { file_.SetColWidthCorrection(value); }
double TActiveSheetSizes::GetRowHeightCorrection() const { return file_.GetRowHeightCorrection(); }
void TActiveSheetSizes::SetRowHeightCorrection(double value) { file_.SetRowHeightCorrection(value); }

}  // namespace Vexilo
