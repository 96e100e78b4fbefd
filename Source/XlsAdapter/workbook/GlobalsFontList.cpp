/*
 * Forwards font lookups and additions to the Fonts of the globals, which must outlive this object.
 */
#include "XlsAdapter/workbook/GlobalsFontList.h"

#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

TVxlFont TGlobalsFontList::GetFont(int32_t index) { return globals_.Fonts.GetFont(index); }

int32_t TGlobalsFontList::AddFont(const TVxlFont& font) { return globals_.Fonts.AddFont(font); }

}  // namespace Vexilo
