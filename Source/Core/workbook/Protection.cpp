/*
 * Forwards three protection queries to the workbook, out of line because Protection.h only
 * forward-declares TExcelFile and these calls need its full definition.
 */
#include "Core/workbook/Protection.h"

#include "Core/workbook/ExcelFile.h"

namespace Vexilo {

bool TProtection::GetReadOnlyRecommended() const { return workbook_.GetReadOnlyRecommended(); }
bool TProtection::HasWorkbookPassword() const { return workbook_.HasWorkbookPassword(); }
bool TProtection::HasSharedWorkbookPassword() const { return workbook_.HasSharedWorkbookPassword(); }

}  // namespace Vexilo
