// The format the sheet's conditional formats give a cell.
#include "Core/cells/VxlFormat.h"
#include "XlsAdapter/sheets/Sheet.h"

namespace Vexilo {

void TSheet::GetCellConditionalFormat(IEvaluationWorkbook* file, int32_t sheetNumber, TVxlFormat& format, int32_t col,
                                      int32_t row, const TVxlFormat& baseFormat) const {
  // Blocks in file order are their priority: the first that holds the cell decides.
  const int32_t block = condFmtRows_.FindBlock(ConditionalFormats, Cells.RowCount(), row, col);
  if (block < 0) {
    format.InitBlankFont();
    return;
  }
  format = baseFormat;
  ConditionalFormats[block].ApplyFirstMatch(format, file, row, col, sheetNumber);
}

}  // namespace Vexilo
