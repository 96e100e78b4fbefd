#pragma once
// The default column width of a sheet as spreadsheet programs compute it from the base width in
// characters and the widest digit of the default font: the width in pixels is padded to a multiple
// of 8 that leaves room for the cell margins and gridline, then turned back into characters.

namespace Vexilo {

// baseWidth in characters (sheetFormatPr baseColWidth), digitWidth in pixels at 96 dpi (7 for
// Calibri 11 and Arial 10); the width in characters, a multiple of 1/256.
double ComputeDefaultColWidth(double baseWidth, double digitWidth);

}  // namespace Vexilo
