/*
 * Answers what drawings ask from the globals held by reference, which must outlive this object.
 */
#include "XlsAdapter/workbook/GlobalsDrawingWorkbook.h"

#include "Core/cells/VxlFormat.h"
#include "Core/drawing/Theme.h"
#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

// Cell format 0 supplies the default font.
TVxlFont TGlobalsDrawingWorkbook::GetDefaultFont() { return globals_.GetCellFormat(0).Font; }

const TTheme* TGlobalsDrawingWorkbook::GetTheme() { return globals_.GetTheme().get(); }

IColorContext* TGlobalsDrawingWorkbook::GetColorContext() { return &globals_; }

}  // namespace Vexilo
