// The shorthands of the abstract workbook over its operations. They are defined here, beside the
// workbook object, because the interface's own layer only names the cell types they pass.

#include "Core/cells/CellValue.h"
#include "Core/cells/RichString.h"
#include "Core/colors/UIColor.h"
#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

// The format index that GetCellValue hands back through xf is dropped here; a caller that needs it
// calls GetCellValue itself.
TCellValue TExcelFile::GetCellValueOnly(int32_t row, int32_t col) const {
  int32_t xf = -1;
  return GetCellValue(row, col, xf);
}

TCellValue TExcelFile::GetCellValueByIndex(int32_t row, int32_t index, int32_t& xf) const {
  return GetCellValueByIndexOnSheet(GetActiveSheet(), row, index, xf);
}

// The colour GetCellString reports goes into a local and is lost, so only the text reaches the
// caller.
TRichString TExcelFile::GetCellDisplayText(int32_t row, int32_t col) const {
  TUIColor color;
  return GetCellString(row, col, color);
}

void TExcelFile::SetCellValueKeepFormat(int32_t row, int32_t col, const TCellValue& value) {
  SetCellValue(row, col, value, -1);
}

// Wraps a copy of the text as a rich string and goes on through SetCellFromRichText, which passes
// -1 as the format index to SetCellFromString.
void TExcelFile::SetCellFromText(int32_t row, int32_t col, std::u16string_view text,
                                 const std::vector<std::u16string>& dateFormats) {
  SetCellFromRichText(row, col, TRichString(std::u16string(text)), dateFormats);
}

void TExcelFile::SetCellFromRichText(int32_t row, int32_t col, const TRichString& text,
                                     const std::vector<std::u16string>& dateFormats) {
  SetCellFromString(row, col, text, -1, dateFormats);
}

void TExcelFile::SetCellFromTextWithFormat(int32_t row, int32_t col, std::u16string_view text, int32_t xf,
                                           const std::vector<std::u16string>& dateFormats) {
  // Calls SetCellFromString directly, since going through SetCellFromRichText would put -1 in
  // place of the caller's xf.
  SetCellFromString(row, col, TRichString(std::u16string(text)), xf, dateFormats);
}

int32_t TExcelFile::GetRowHeightOrZero(int32_t row, bool hiddenAsZero) const {
  // The hidden state is asked for only when hiddenAsZero is set; otherwise a hidden row gives
  // whatever GetRowHeight returns.
  if (hiddenAsZero && GetRowHidden(row)) return 0;
  return GetRowHeight(row);
}

}  // namespace Vexilo
