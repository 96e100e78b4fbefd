// Autofit of the workbook object: the argument checks, the recalculation that makes formula
// results current, and the hand-over to the cell walk of the active sheet with its scales.

#include "Core/drawing/ClientAnchor.h"
#include "Core/graphics/RowColScaling.h"
#include "Core/graphics/RowColSize.h"
#include "XlsAdapter/facade/ActiveSheetSizes.h"
#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/facade/XlsFile.h"
#include "XlsAdapter/records/RowHeightCalc.h"
#include "XlsAdapter/records/RowRecord.h"
#include "XlsAdapter/sheets/CellListAutofit.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

namespace {

// The measured text is in points; the grid's scales are per pixel. Widths take the screen's 96
// pixels per inch (a fitted column must show its text in the grid); heights keep the 100/72 of row
// fitting, which leaves a little room above and below the text.
constexpr double kWidthPixelsPerPoint = 96.0 / 72;
constexpr double kHeightPixelsPerPoint = 100.0 / 72;

TAutofitAdjustment Adjustment(double factor, int32_t added, int32_t minimum, int32_t maximum, int32_t mergedMode) {
  return {factor, added, minimum, maximum, mergedMode};
}

}  // namespace

TCellListAutofit TXlsFile::AutofitOfActiveSheet() {
  TSheet& sheet = ActiveSheet();
  TActiveSheetSizes sizes(*this, sheet);
  const double widthScale = SheetWidthScale(sizes) * kWidthPixelsPerPoint;
  const double heightScale = ExcelFileRowHeightScale(sizes) * kHeightPixelsPerPoint;
  return TCellListAutofit(*this, sheet.Cells, &sheet.Columns(), widthScale, heightScale);
}

void TXlsFile::AutofitRows(int32_t row1, int32_t row2, int32_t firstCol, int32_t lastCol, bool includeManual,
                           bool keepAutomatic, double factor, int32_t added, int32_t minimum, int32_t maximum,
                           int32_t mergedMode) {
  CheckOpen();
  CheckRow(row1);
  CheckRow(row2);
  Recalc(false);
  AutofitOfActiveSheet().RecalcRowHeights(row1, row2, firstCol, lastCol, includeManual, keepAutomatic, false,
                                          Adjustment(factor, added, minimum, maximum, mergedMode));
}

void TXlsFile::AutofitCols(int32_t col1, int32_t col2, int32_t firstRow, int32_t lastRow, bool ignoreStrings,
                           double factor, int32_t added, int32_t minimum, int32_t maximum, int32_t mergedMode) {
  CheckOpen();
  CheckCol(col1);
  CheckCol(col2);
  Recalc(false);
  AutofitOfActiveSheet().RecalcColWidths(col1, col2, firstRow, lastRow, false, ignoreStrings,
                                         Adjustment(factor, added, minimum, maximum, mergedMode));
}

void TXlsFile::AutofitRowsOnWorkbook(bool includeManual, bool keepAutomatic, double factor, int32_t added,
                                     int32_t minimum, int32_t maximum, int32_t mergedMode) {
  CheckOpen();
  Recalc(false);
  // The cell walk reads texts and sizes through the active sheet: each sheet is made active in turn.
  struct TActiveSheetKeeper {
    int32_t& active;
    int32_t saved;
    ~TActiveSheetKeeper() { active = saved; }
  } keeper{activeSheet_, activeSheet_};
  for (int32_t sheet = 1; sheet <= GetSheetCount(); ++sheet) {
    activeSheet_ = sheet;
    AutofitOfActiveSheet().RecalcRowHeights(1, TCellList::MaxRow + 1, 1, 0, includeManual, keepAutomatic, false,
                                            Adjustment(factor, added, minimum, maximum, mergedMode));
  }
}

// Columns are never marked as fitted by hand, so keepColsAutomatic changes nothing.
void TXlsFile::AutofitSheet(bool keepRowsAutomatic, bool /*keepColsAutomatic*/, double factor, int32_t added,
                            int32_t rowMinimum, int32_t rowMaximum, int32_t colMinimum, int32_t colMaximum,
                            int32_t mergedMode) {
  CheckOpen();
  Recalc(false);
  AutofitOfActiveSheet().RecalcRowHeights(1, GetRowCount(), 1, 0, true, keepRowsAutomatic, true,
                                          Adjustment(factor, added, rowMinimum, rowMaximum, mergedMode));
  AutofitOfActiveSheet().RecalcColWidths(1, GetColCountOfCells(), 1, 0, true, false,
                                         Adjustment(factor, added, colMinimum, colMaximum, mergedMode));
}

bool TXlsFile::SetRowAutofitInfo(int32_t row, bool value, double factor, int32_t added, int32_t minimum,
                                 int32_t maximum, bool which) {
  CheckOpen();
  CheckRow(row);
  TCellList& cells = ActiveSheet().Cells;
  TRowRecord* record = row <= cells.RowCount() ? cells.GetRowRecord(row - 1) : nullptr;
  if (!record) return false;
  if (which) record->SetAutofitMark2(value);
  else record->SetAutofitMark1(value);
  record->SetAutofitSettings({factor, added, minimum, maximum});
  return true;
}

void TXlsFile::SetColAutofitInfo(int32_t col, uint8_t flag, double factor, int32_t added, int32_t minimum,
                                 int32_t maximum, bool selector) {
  CheckOpen();
  CheckCol(col);
  ActiveSheet().Columns().AddAutofitInfo(col - 1, flag, factor, added, minimum, maximum, selector);
}

void TXlsFile::FitAnchorToText(const TRichString& text, bool noShrink, TClientAnchor& result,
                               const TClientAnchor& source, double added, double factor, double aspectRatio) {
  CheckOpen();
  TActiveSheetSizes sizes(*this, ActiveSheet());
  result = TRowHeightCalc(*this).FitObjectAnchorToText(*this, sizes, text, source, added, factor, noShrink,
                                                       aspectRatio);
}

void TXlsFile::SetColWidthRaw(int32_t col, int32_t width) { ActiveSheet().Columns().SetColWidth(col - 1, col - 1, width); }

}  // namespace Vexilo
