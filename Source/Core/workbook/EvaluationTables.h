#pragma once
// The tables of a workbook as formulas evaluate them. A formula that names a table ("Sales[Amount]",
// "[@Amount]" inside the table, "Sales" alone) holds a table reference token that names the table,
// its columns and its rows; the token asks the workbook here, when it is evaluated, where the table
// stands now, so that it follows the table as it moves, grows or shrinks. A formula a file stored
// with such references is kept as its text and read into tokens once; those tokens are read again
// only when the version says something they depend on changed.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Vexilo {

class TEvaluationTable;
class TParsedTokenList;

class IEvaluationTables {
 public:
  // Changes whenever an answer below may: a table, a sheet or the defined names changed. What a
  // formula resolved through this role (a table found by name, the tokens of a kept text) holds
  // while the version stays. 0: the workbook has no tables.
  virtual uint64_t EvaluationTablesVersion();
  // The table of that name (without regard to case); nullptr for none. Valid while the version stays.
  virtual const TEvaluationTable* FindEvaluationTable(std::u16string_view name);
  // The table whose range holds the cell (1-based sheet, 0-based row and column); nullptr for none.
  virtual const TEvaluationTable* EvaluationTableAt(int32_t sheet, int32_t row, int32_t col);
  // The row (1-based sheet and row) is hidden and lies in the data rows of a table whose own filter
  // has criteria: it is filtered out, as the hidden rows of a sheet's filter are.
  virtual bool RowFilteredByTable(int32_t sheet, int32_t row);
  // Some table of the sheet (1-based) has a filter with criteria.
  virtual bool HasTableFilterOnSheet(int32_t sheet);

  // The tokens of a formula text (without "=") that names tables, each table reference a token of
  // its own. The formula stands in the cell (1-based sheet, 0-based row and column), or, with ofName
  // set, is a defined name's used there. nullptr when the text names no table or cannot be read.
  virtual std::unique_ptr<TParsedTokenList> TableFormulaTokens(std::u16string_view text, int32_t sheet, int32_t row,
                                                               int32_t col, bool ofName);

 protected:
  ~IEvaluationTables() = default;
};

}  // namespace Vexilo
