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

// Takes the values of a chart formula one at a time, as they are read: a chart's cache is written
// from them without holding a series of a hundred thousand values.
class IChartRangeVisitor {
 public:
  virtual ~IChartRangeVisitor() = default;
  // Before the first value: how many follow.
  virtual void Start(size_t count) = 0;
  // The value at the 0-based index (each index once, in order), with its cell's number-format text
  // while formats are wanted (else nullptr).
  virtual void Visit(size_t index, const TCellValue& value, const std::u16string* format) = 0;
};

// The values EvaluateChartRangeFormula gives, handed to the visitor instead.
void VisitChartRangeFormula(TParsedTokenList& tokens, TExcelFile& workbook, int32_t sheet, bool& alongRows,
                            bool keepOrientation, int32_t formatCount, IChartRangeVisitor& visitor);

}  // namespace Vexilo
