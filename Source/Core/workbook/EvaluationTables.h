#pragma once
// The tables of a workbook as formulas evaluate them. A formula that names a table ("Sales[Amount]",
// "[@Amount]" inside the table) is kept as the text the file stored; the workbook reads it as the
// formula of the cells its references denote now, so that it calculates as any other.

#include <cstdint>
#include <memory>
#include <string_view>

namespace Vexilo {

class TParsedTokenList;

class IEvaluationTables {
 public:
  // The tokens of the formula text (without "=") with each table reference replaced by the cells it
  // denotes, or by the error Excel gives for a table or column that is not there. The formula stands
  // in the cell (1-based sheet, 0-based row and column), or, with ofName set, is a defined name's
  // used there. nullptr when the text names no table or cannot be read: it is no formula of tables.
  // The default: a workbook without tables.
  virtual std::unique_ptr<TParsedTokenList> TableFormulaTokens(std::u16string_view text, int32_t sheet, int32_t row,
                                                               int32_t col, bool ofName);

 protected:
  ~IEvaluationTables() = default;
};

}  // namespace Vexilo
