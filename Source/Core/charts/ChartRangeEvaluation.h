#pragma once
// The values a chart formula links to (a series' name, values or categories): the formula is
// evaluated on the workbook, and the cells it names give their current values (a formula cell its
// result) and, when asked, their number-format texts.

#include <cstdint>
#include <string>
#include <vector>

#include "Core/cells/CellValue.h"

namespace Vexilo {

class TExcelFile;
class TParsedTokenList;

struct TChartRangeValues {
  std::vector<TCellValue> Values;
  std::vector<std::u16string> Formats;  // of the cells behind the values, as many as were asked for
};

// Evaluates the formula on the 1-based sheet. A reference gives its cells; the areas of a union
// follow one another as the formula writes them. A block of several rows and columns gives one
// value per column when alongRows is false on entry or it has one row, else one value per row; the
// cells of one line are joined into one text, the last first, separated by two line feeds. Unless
// keepOrientation is set, alongRows tells afterwards which way the values ran. Anything else the
// formula gives is one value per element of its result. formatCount: how many format texts are
// wanted, from the first cell on (-1 all of them; a cell without a format gives an empty text).
// Errors of the evaluation become error values; nothing raises.
TChartRangeValues EvaluateChartRangeFormula(TParsedTokenList& tokens, TExcelFile& workbook, int32_t sheet,
                                            bool& alongRows, bool keepOrientation, int32_t formatCount);

}  // namespace Vexilo
