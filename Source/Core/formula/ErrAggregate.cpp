/*
 * Picks the one cell of a range that lines up with the formula's own cell and reads its value;
 * where no cell lines up, the result is #VALUE!.
 */
#include "Core/formula/ErrAggregate.h"

#include "Core/formula/RangeHelpers.h"
#include "Core/formula/WorkbookInfo.h"

namespace Vexilo {

// The bounds are taken as written: a range whose first row lies below its last never intersects.
void TBaseErrAggregate::AggregateRange(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState,
                                       uint8_t options, TFormulaValue& result) {
  const auto& [firstSheet, lastSheet, firstRow, firstCol, lastRow, lastCol] = block;
  if (firstSheet != lastSheet) {
    result.SetError(15);
    return;
  }
  if (firstRow == lastRow) {
    // Block columns count one higher than the formula's position: Col 2 with offset 0 looks for
    // column 3.
    const int32_t col = firstCol == lastCol ? firstCol : info.Col + info.ColOffset + 1;
    if (col >= firstCol && col <= lastCol) {
      ReadCellFormulaValue(info, firstSheet, firstRow, col, calcState, options, false, result);
      return;
    }
  }
  // Also catches a one-row range whose columns miss the formula's column.
  if (firstCol != lastCol) {
    result.SetError(15);
    return;
  }
  // Only a single column gets this far, so the formula's row picks the cell.
  const int32_t row = info.Row + info.RowOffset + 1;
  if (row >= firstRow && row <= lastRow) {
    ReadCellFormulaValue(info, firstSheet, row, firstCol, calcState, options, false, result);
    return;
  }
  result.SetError(15);
}

void TBaseErrAggregate::CombineValues(const TFormulaValue&, const TFormulaValue&, TFormulaValue& result) {
  result.SetError(15);
}

}  // namespace Vexilo
