#include "Core/formula/WorkbookInfo.h"

#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

void TWorkbookInfo::ReportUnsupportedFormula(int32_t code, std::u16string_view text) const {
  if (Workbook != nullptr) Workbook->AddUnsupportedFormula(code, text);
}

}  // namespace Vexilo
