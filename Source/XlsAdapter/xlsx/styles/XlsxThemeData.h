#pragma once
// The theme of a binary workbook: its THEME record carries a small package whose theme part is
// read and written by the Open XML theme reader and writer.

#include "XlsAdapter/workbook/WorkbookGlobals.h"

namespace Vexilo {

// The reader the binary loader hands the THEME record's package to (one for the process: it keeps
// no state).
IThemeDataReader& XlsxThemeDataReader();

// Before a binary save: a workbook whose theme is not the built-in one and that keeps no THEME
// record from its file gets one built from the theme (a 16-byte header with version 0, then a
// package of the theme manager part and the theme part), split into CONTINUEFRT12 records beyond
// the first 8223 bytes. standardIds: relationship ids "rId1" rather than "vxId1".
void EnsureThemeRecord(TWorkbookGlobals& globals, bool standardIds);

}  // namespace Vexilo
