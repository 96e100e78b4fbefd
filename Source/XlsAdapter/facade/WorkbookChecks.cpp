#include "XlsAdapter/facade/WorkbookChecks.h"

#include "Core/errors/CoreErrors.h"
#include "Core/errors/XlsErrors.h"
#include "XlsAdapter/records/CellList.h"

namespace Vexilo {

void CheckParameterRange(int32_t value, int32_t minimum, int32_t maximum, VxlParam parameter) {
  if (maximum < minimum) RaiseCoreError(VxlErr::ParameterListEmpty, {VxlParamName(parameter), value});
  if (value < minimum || value > maximum)
    RaiseCoreError(VxlErr::ParameterOutOfRange, {VxlParamName(parameter), value, minimum, maximum});
}

void CheckSheetIndex(int32_t sheet, int32_t sheetCount) {
  if (sheet < 1 || sheet > sheetCount) RaiseXlsError(XlsErr::InvalidSheetNumber, {sheet, 1, sheetCount});
}

void CheckRow(int32_t row) {
  if (row < 1 || row > TCellList::MaxRow + 1) RaiseCoreError(VxlErr::InvalidRow, {row});
}

void CheckCol(int32_t col) {
  if (col < 1 || col > TCellList::MaxCol + 1) RaiseCoreError(VxlErr::InvalidColumn, {col});
}

}  // namespace Vexilo
