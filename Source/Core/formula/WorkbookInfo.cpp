#include "Core/formula/WorkbookInfo.h"

#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

void TWorkbookInfo::ReportUnsupportedFormula(int32_t code, std::u16string_view text) const {
  if (Workbook == nullptr) return;
  // The entry names the cell whose formula this is, also when its calculation runs inside another
  // cell's.
  if (Workbook->IsCollectingUnsupportedFormulas()) {
    const int32_t row = OffsetsToOwnCell ? Row + RowOffset : Row, col = OffsetsToOwnCell ? Col + ColOffset : Col;
    Workbook->SetUnsupportedFormulaCell(Workbook->GetSheetName(Sheet), row + 1, col + 1);
  }
  Workbook->AddUnsupportedFormula(code, text);
}

}  // namespace Vexilo
