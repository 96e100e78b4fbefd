#pragma once
// The cell at which a computed criterion of the database functions is evaluated: its 0-based row
// and column, and the extent of the array evaluation it belongs to (0 when there is none).

#include <cstdint>

#include "Core/formula/WorkbookInfo.h"

namespace Vexilo {

struct TRowAndCols {
  TRowAndCols(int32_t row, int32_t rowCount, int32_t col, int32_t colCount)
      : Row(row), RowCount(rowCount), Col(col), ColCount(colCount) {}
  int32_t Row;
  int32_t RowCount;
  int32_t Col;
  int32_t ColCount;

  // The evaluation context of the criterion on the sheet: the cell as the formula's own cell (the
  // context keeps rows and columns 0-based, so no 1 is added), no offsets, no array formula.
  TWorkbookInfo ToWorkbookInfo(IEvaluationWorkbook* workbook, int32_t sheet) const {
    return TWorkbookInfo(workbook, sheet, Row, Col, RowCount, ColCount, 0, 0, false);
  }
};

}  // namespace Vexilo
