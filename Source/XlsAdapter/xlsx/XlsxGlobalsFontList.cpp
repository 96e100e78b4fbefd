/*
 * Hands font lookups and additions straight to the workbook globals' font list, storing nothing
 * itself.
 */
#include "XlsAdapter/xlsx/XlsxGlobalsFontList.h"

#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

TVxlFont TXlsxGlobalsFontList::GetFont(int32_t index) { return globals_.Fonts.GetFont(index); }

int32_t TXlsxGlobalsFontList::AddFont(const TVxlFont& font) { return globals_.Fonts.AddFont(font); }

}  // namespace Vexilo
