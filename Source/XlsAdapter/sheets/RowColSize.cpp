/*
 * Answers the measuring questions of a drawing's anchors from the sheet itself: 1-based rows and
 * columns are turned into the sheet's 0-based ones, and default sizes, formula display and font
 * are read or changed where the sheet or its workbook keeps them.
 */
#include "XlsAdapter/sheets/RowColSize.h"

#include "XlsAdapter/sheets/Sheet.h"
#include "XlsAdapter/sheets/settings/ColInfoList.h"
#include "XlsAdapter/sheets/settings/Window.h"

namespace Vexilo {

bool RowColSize::IsEmptyRow(int32_t row) const {
  // Row 1 is record 0. The bounds are tested before the lookup, so a row outside 1 to RowCount
  // counts as empty.
  return row < 1 || row > sheet_.Cells.RowCount() || !sheet_.Cells.GetRowRecord(row - 1);
}

int32_t RowColSize::GetRowHeightOrZero(int32_t row, bool hiddenIsZero) const {
  return sheet_.GetRowHeight(row - 1, hiddenIsZero);
}

int32_t RowColSize::GetColWidthOrZero(int32_t col, bool hiddenIsZero) const {
  return sheet_.GetColWidth(col - 1, hiddenIsZero);
}

int32_t RowColSize::GetDefaultColWidth() const { return sheet_.Columns().GetDefaultColWidth(); }

void RowColSize::SetDefaultColWidth(int32_t width) { sheet_.Columns().SetDefaultColWidth(width); }

int32_t RowColSize::GetDefaultRowHeight() const { return sheet_.GetDefaultRowHeight(); }

void RowColSize::SetDefaultRowHeight(int32_t height) { sheet_.SetDefaultRowHeight(height); }

bool RowColSize::GetShowFormulaText() const {
  const TWindow& window = sheet_.Window();
  return window.Window2 && window.Window2->GetShowFormulas();
}

void RowColSize::SetShowFormulaText(bool value) {
  TWindow& window = sheet_.Window();
  // The setter creates the window record whose absence the getter reads as false.
  window.EnsureWindow2(sheet_.IsChart());
  window.Window2->SetShowFormulas(value);
}

void RowColSize::GetDefaultFont(TVxlFont& font) const {
  if (!sheet_.Workbook().GetDefaultFont(font)) font = TVxlFont::InitArial();
}

}  // namespace Vexilo
