#pragma once
// What a save loses of cells, reported by the cells: texts longer than a cell holds, which a save
// cuts to the limit (the shared strings are written once for all cells, so each cell that shows a
// text the save cuts is reported with its sheet and its place), and the rich values of a package's
// cells, which a .xls has no place for.

namespace Vexilo {

class TWorkbook;

// Reports each cell whose text a save of the workbook cuts (TStringCutOnSave), in sheet, row and
// column order, and once each text no cell shows. Costs one look at the strings when none is too
// long.
void ReportTextsCutOnSave(const TWorkbook& workbook);

// Reports each cell of a package that shows a rich value (a picture in the cell: TCell::ValueMetadata)
// as a picture left out, for a .xls save; the cell keeps the value it shows without it (#VALUE! for
// a picture, as Excel stores it). Nothing without a kept cell metadata part.
void ReportRichValuesLeftOut(const TWorkbook& workbook);

}  // namespace Vexilo
