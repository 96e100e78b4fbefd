#pragma once
// The values a chart shows for a linked formula: the cells it refers to, one value per data point,
// with the number format of each cell. A data point over several cells (a category spread over
// columns) reads as one text.

#include <cstdint>
#include <string>
#include <vector>

#include "Core/cells/CellValue.h"

namespace Vexilo {

class TExcelFile;
class TParsedTokenList;

// Evaluates the formula for the 1-based sheet. The values run along the columns when the cells form
// one row, or when they have two columns or more and alongRows comes in false; else along the rows.
// Unless keep is set, alongRows tells on return which way they ran. A value of several cells joins
// their texts (each formatted with its cell's number format) from the last to the first, two line
// feeds between them. formats, when given: the number format of every cell (an area row by row, a
// union from its last area to its first), cut to one per value when values join several cells.
void EvaluateChartRangeFormula(TParsedTokenList& tokens, TExcelFile& workbook, int32_t sheet,
                               std::vector<TCellValue>& values, bool& alongRows, bool keep,
                               std::vector<std::u16string>* formats);

}  // namespace Vexilo
