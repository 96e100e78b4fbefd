#include "Core/workbook/FormulaParsingWorkbook.h"

#include "Core/errors/CoreErrors.h"

namespace Vexilo {

// A workbook without an EXTERNSHEET table can name no other sheet.
int32_t IFormulaParsingWorkbook::GetExternSheetIndex(std::u16string_view sheetText, bool, bool) {
  RaiseCoreError(VxlErr::InvalidCell, {sheetText});
}

int32_t IFormulaParsingWorkbook::ParseExternSheetReference(std::u16string_view sheetText, bool, int32_t&, bool&, bool,
                                                           bool) {
  RaiseCoreError(VxlErr::InvalidCell, {sheetText});
}

int32_t IFormulaParsingWorkbook::GetLocalRef(int32_t sheet) { RaiseCoreError(VxlErr::InvalidCell, {sheet}); }

}  // namespace Vexilo
