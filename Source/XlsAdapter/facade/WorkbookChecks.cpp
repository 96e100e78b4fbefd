/*
 * Checks the 1-based arguments of workbook operations and raises the engine's error for a bad one,
 * and turns cell blocks into the 0-based form used inside. The checks return nothing and change
 * nothing: a return means the value passed.
 */
#include "XlsAdapter/facade/WorkbookChecks.h"

#include <algorithm>

#include "Core/base/VexiloException.h"
#include "Core/cells/XlsCellRange.h"
#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "Core/workbook/ExcelFile.h"
#include "XlsAdapter/records/CellList.h"

namespace Vexilo {

void CheckParameterRange(int32_t value, int32_t minimum, int32_t maximum, VxlParam parameter) {
  // An empty list is told apart first: an index checked against a count of 0 has the range 1..0
  // and gets this error instead of an out-of-range one.
  if (maximum < minimum) RaiseCoreError(VxlErr::ParameterListEmpty, {VxlParamName(parameter), value});
  if (value < minimum || value > maximum)
    RaiseCoreError(VxlErr::ParameterOutOfRange, {VxlParamName(parameter), value, minimum, maximum});
}

void CheckObjectIndexForPath(int32_t index, int32_t count, std::u16string_view path, VxlParam parameter) {
  if (!PathFindsItsObject(path)) CheckParameterRange(index, 1, count, parameter);
}

void CheckSheetIndex(int32_t sheet, int32_t sheetCount) {
  if (sheet < 1 || sheet > sheetCount) RaiseXlsError(XlsErr::InvalidSheetNumber, {sheet, 1, sheetCount});
}

void RaiseNoDrawingRenderEngine() {
  throw EPlatformError(
      u"Vexilo render engine has not been initialized for the current platform. Make sure you add "
      u"\"uses Vexilo.Render\" to your uses list");
}

void CheckRow(int32_t row) {
  // MaxRow is the last 0-based row, so the last 1-based one is MaxRow + 1.
  if (row < 1 || row > TCellList::MaxRow + 1) RaiseCoreError(VxlErr::InvalidRow, {row});
}

void CheckCol(int32_t col) {
  if (col < 1 || col > TCellList::MaxCol + 1) RaiseCoreError(VxlErr::InvalidColumn, {col});
}

void CheckBlockCorners(const TXlsCellRange& range) {
  CheckRow(range.Top);
  CheckCol(range.Right);
  CheckRow(range.Bottom);
  CheckCol(range.Left);
}

TXlsCellRange NormalizedZeroBased(const TXlsCellRange& range) {
  // Corners may come in either order: Top 5 and Bottom 2 give rows 1 to 4.
  return TXlsCellRange::Create(std::min(range.Top, range.Bottom) - 1, std::min(range.Left, range.Right) - 1,
                               std::max(range.Top, range.Bottom) - 1, std::max(range.Left, range.Right) - 1);
}

TXlsCellRange WidenedForMode(TXlsCellRange block, TVxlInsertMode mode) {
  // The block must already be 0-based, as the limits set here are; other modes return it
  // unchanged.
  if (mode == TVxlInsertMode::WholeRowsDown) {
    block.Left = 0;
    block.Right = TCellList::MaxCol;
  } else if (mode == TVxlInsertMode::WholeColsRight) {
    block.Top = 0;
    block.Bottom = TCellList::MaxRow;
  }
  return block;
}

bool PathFindsItsObject(std::u16string_view path) {
  // The empty test comes first, since path[0] of an empty view may not be read.
  return !path.empty() && (path[0] == u'\\' || path[0] == u'@' || path[0] == u'|');
}

}  // namespace Vexilo
