#pragma once
// Texts of a workbook longer than a cell holds, which a save cuts to the limit. The shared strings
// are written once for all cells, so the report comes from the cells: each cell that shows a text
// the save cuts is reported with its sheet and its place.

namespace Vexilo {

class TWorkbook;

// Reports each cell whose text a save of the workbook cuts (TStringCutOnSave), in sheet, row and
// column order, and once each text no cell shows. Costs one look at the strings when none is too
// long.
void ReportTextsCutOnSave(const TWorkbook& workbook);

}  // namespace Vexilo
