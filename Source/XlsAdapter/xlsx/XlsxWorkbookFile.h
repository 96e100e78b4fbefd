#pragma once
// Opening an .xlsx or .xlsm package into the workbook container: the workbook part (sheets, views,
// workbook properties and protection, calculation settings), the shared strings, and every sheet
// part with its rows, cells, formulas, column sizes and sheet format, filled as the binary loader
// fills the container.

#include <cstdint>

namespace Vexilo {

class IFormulaParsingWorkbook;
class TStream;
class TWorkbook;

// Reads the package in the stream into the (cleared) workbook. formulaContext resolves what formula
// texts name (sheets, defined names, functions); nil parses formulas without a workbook. Damaged
// packages raise the engine's errors; a package without sheets is XlsErr 4.
void LoadXlsxWorkbook(TStream& file, TWorkbook& workbook, IFormulaParsingWorkbook* formulaContext);
// Reads one sheet part (its XML alone) as a new last sheet of the workbook, with inline and
// formula strings only (a part alone has no shared strings).
void LoadXlsxSheetPart(TStream& part, TWorkbook& workbook, IFormulaParsingWorkbook* formulaContext);

}  // namespace Vexilo
