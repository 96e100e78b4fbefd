#include "Core/cells/VirtualCellEvents.h"

#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

TVirtualCellStartReadingEventArgs::TVirtualCellStartReadingEventArgs(const TExcelFile& workbook) {
  const int32_t count = workbook.GetSheetCount();
  for (int32_t sheet = 1; sheet <= count; ++sheet) SheetNames.push_back(workbook.GetSheetName(sheet));
  if (!SheetNames.empty()) NextSheet = SheetNames.front();
}

TVirtualCellStartReadingEventArgs::TVirtualCellStartReadingEventArgs(std::vector<std::u16string> sheetNames)
    : SheetNames(std::move(sheetNames)) {
  if (!SheetNames.empty()) NextSheet = SheetNames.front();
}

void TVirtualCellReadEventArgs::SetCell(int32_t sheet, int32_t row, int32_t col, TCellValue value, int32_t xf,
                                        int32_t sheetIndex) {
  // The first cell of a sheet names that sheet; a sheet's last cell, delivered with the next sheet's
  // index, names the next one. Between them a name the handler set stays.
  const bool sheetChanged = sheetIndex + 1 != Cell.Sheet;
  Cell = TVirtualCellValue::Create(sheet, row, col, std::move(value), xf);
  Stop = false;
  if (sheetChanged) SetSheetName(sheetIndex);
}

void TVirtualCellReadEventArgs::SetSheetName(int32_t sheetIndex) {
  NextSheet = sheetIndex >= 0 && size_t(sheetIndex) < SheetNames.size() ? SheetNames[size_t(sheetIndex)] : u"";
}

}  // namespace Vexilo
