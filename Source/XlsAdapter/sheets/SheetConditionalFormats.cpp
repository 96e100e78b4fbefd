// The format the sheet's conditional formats give a cell.
#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

void TSheet::GetCellConditionalFormat(TExcelFile* file, int32_t sheetNumber, TVxlFormat& format, int32_t col,
                                      int32_t row, const TVxlFormat& baseFormat) const {
  // Blocks in file order, which is their priority: the first that holds the cell decides.
  for (int32_t i = 0; i < ConditionalFormats.Count(); ++i) {
    const TCondFmt& block = ConditionalFormats[i];
    if (!block.Contains(row, col)) continue;
    format = baseFormat;
    block.ApplyFirstMatch(format, file, row, col, sheetNumber);
    return;
  }
  format.InitBlankFont();
}

}  // namespace Vexilo
