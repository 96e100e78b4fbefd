// The shorthands of the abstract workbook over its operations. They are defined here, in the lowest
// folder that knows the cell types they pass: the interface's own folder only names them.

#include <algorithm>

#include "Core/cells/CellValue.h"
#include "Core/cells/RichString.h"
#include "Core/cells/VxlFormat.h"
#include "Core/colors/UIColor.h"
#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

TCellValue TExcelFile::GetCellValueOnly(int32_t row, int32_t col) const {
  // GetCellValue also hands back a format index through this argument; it is dropped here.
  int32_t xf = -1;
  return GetCellValue(row, col, xf);
}

// The active sheet is looked up at the time of the call, so the same row and index can give
// another cell after the active sheet changes.
TCellValue TExcelFile::GetCellValueByIndex(int32_t row, int32_t index, int32_t& xf) const {
  return GetCellValueByIndexOnSheet(GetActiveSheet(), row, index, xf);
}

TRichString TExcelFile::GetCellDisplayText(int32_t row, int32_t col) const {
  TUIColor color;
  return GetCellString(row, col, color);
}

void TExcelFile::SetCellValueKeepFormat(int32_t row, int32_t col, const TCellValue& value) {
  SetCellValue(row, col, value, -1);
}

// The view is copied into an owned string, so the caller's buffer is needed only during the call.
// The text then passes through SetCellFromRichText, which supplies -1 as the format index.
void TExcelFile::SetCellFromText(int32_t row, int32_t col, std::u16string_view text,
                                 const std::vector<std::u16string>& dateFormats) {
  SetCellFromRichText(row, col, TRichString(std::u16string(text)), dateFormats);
}

void TExcelFile::SetCellFromRichText(int32_t row, int32_t col, const TRichString& text,
                                     const std::vector<std::u16string>& dateFormats) {
  SetCellFromString(row, col, text, -1, dateFormats);
}

// Calls SetCellFromString directly, since SetCellFromRichText has no way to pass xf on.
void TExcelFile::SetCellFromTextWithFormat(int32_t row, int32_t col, std::u16string_view text, int32_t xf,
                                           const std::vector<std::u16string>& dateFormats) {
  SetCellFromString(row, col, TRichString(std::u16string(text)), xf, dateFormats);
}

// The cell's own format wins over the row's, and the row's over the column's; a negative index
// means none at that level. With cell -1, row 4 and column 7 the result is 4; with row -1 it is 7.
// Index 0 is a real format and ends the search.
int32_t TExcelFile::GetCellEffectiveFormat(int32_t row, int32_t col) const {
  if (const int32_t own = GetCellFormat(row, col); own >= 0) return own;
  if (const int32_t ofRow = GetRowFormat(row); ofRow >= 0) return ofRow;
  // A negative column index becomes 0, so the result is never negative and can go straight to
  // GetFormat.
  return std::max(GetColFormat(col), 0);
}

// Same precedence as GetCellEffectiveFormat, on a given sheet; a change to one lookup has to be
// made in the other.
int32_t TExcelFile::GetCellEffectiveFormatOnSheet(int32_t sheet, int32_t row, int32_t col) const {
  if (const int32_t own = GetCellFormatOnSheet(sheet, row, col); own >= 0) return own;
  if (const int32_t ofRow = GetRowFormatOnSheet(sheet, row); ofRow >= 0) return ofRow;
  return std::max(GetColFormatOnSheet(sheet, col), 0);
}

TVxlFormat TExcelFile::GetCellEffectiveFormatDef(int32_t row, int32_t col) const {
  return GetFormat(GetCellEffectiveFormat(row, col));
}

TVxlFormat TExcelFile::GetCellEffectiveFormatDefOnSheet(int32_t sheet, int32_t row, int32_t col) const {
  return GetFormat(GetCellEffectiveFormatOnSheet(sheet, row, col));
}

TVxlFormat TExcelFile::GetStyleDefinition(std::u16string_view name) const { return GetStyle(name, false); }

TVxlFormat TExcelFile::GetDefaultFormatDef() const { return GetFormat(GetDefaultFormatId()); }

// With hiddenAsZero false the hidden state is not even queried, and a hidden row gives whatever
// GetRowHeight reports.
int32_t TExcelFile::GetRowHeightOrZero(int32_t row, bool hiddenAsZero) const {
  if (hiddenAsZero && GetRowHidden(row)) return 0;
  return GetRowHeight(row);
}

}  // namespace Vexilo
