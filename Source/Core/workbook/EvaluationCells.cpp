/*
 * Default cell reads: the plain read declines, sending callers to the full read, and the row walk
 * reads each stored cell by its column.
 */
#include "Core/workbook/EvaluationCells.h"

namespace Vexilo {

bool IEvaluationCells::ReadPlainCell(int32_t, int32_t, int32_t, const TCalcState&, TFormulaValueKind&, double&) {
  return false;
}

bool IEvaluationCells::ReadStoredCellsInRow(int32_t sheet, int32_t row, int32_t firstCol, int32_t lastCol,
                                            TCellValue& value, uint8_t options, TCalcState& calcState,
                                            IStoredCellVisitor& visit) {
  return ForEachStoredCellInRow(*this, sheet, row, firstCol, lastCol, [&](int32_t col) {
    // Filled before the visit, because the visitor receives only the column; the next cell reuses
    // the same value.
    GetCellValueRecalculating(sheet, row, col, value, options, calcState);
    return visit.VisitStoredCell(col);
  });
}

}  // namespace Vexilo
