#pragma once
// The sheet at a 1-based index of a workbook, the index checked against the workbook's count of
// sheets. Written where it is used: a walk over a sheet asks for the active sheet with every cell.

#include <cstdint>

#include "XlsAdapter/facade/WorkbookChecks.h"
#include "XlsAdapter/workbook/Workbook.h"

namespace Vexilo {

[[gnu::always_inline]] inline TSheet& WorkbookSheet(const TWorkbook& workbook, int32_t sheet) {
  // The count is taken from the workbook, not through the interface; the error is raised out of line.
  const int32_t count = workbook.Globals().SheetCount();
  if (sheet < 1 || sheet > count) CheckSheetIndex(sheet, count);
  return *workbook.Sheets[sheet - 1];
}

}  // namespace Vexilo
