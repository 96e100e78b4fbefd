#pragma once
// The defined names that stand for tables. A package's formula that names a table alone
// ("ROWS(Sales)") is read while the table parts are not read yet, so it reads the name as a defined
// name and adds it: one only formulas use and defined nowhere, which is the table when evaluated
// (TXlsFile::GetNamedRangeTokens) and which the formulas typed later find too. Where a table
// reference must be rewritten (a table deleted) or written as its range (a .xls save), a formula
// holding such a name is taken through its text as the package holds it, as a formula kept as its
// text is.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

class TParsedTokenList;
class TWorkbookGlobals;

class TTableStandInNames {
 public:
  // The names of the globals that stand for a table, a name being a table's when isTable says so.
  TTableStandInNames(const TWorkbookGlobals& globals, const std::function<bool(std::u16string_view)>& isTable);

  bool Any() const;
  // The name (0-based) stands for a table.
  bool StandsIn(int32_t nameIndex) const;
  // The text (without "=") of a formula at the cell (0-based; -1 for none) as a package holds it,
  // when its tokens hold one of the names; nothing else, or when the engine cannot print it. Shared
  // tokens are read rowOffset and colOffset away from the cell (TFormulaTextOptions).
  std::optional<std::u16string> FormulaText(const TParsedTokenList& tokens, int32_t row, int32_t col,
                                            int32_t rowOffset = 0, int32_t colOffset = 0) const;

 private:
  bool NamedIn(const TParsedTokenList& tokens) const;

  const TWorkbookGlobals& globals_;
  std::vector<bool> standIns_;
};

// The text (without "=") of a formula at the cell (0-based; -1 for none) as a package holds it, when
// its tokens hold a table reference (TableRefToken.h); nothing else, or when the engine cannot print it.
std::optional<std::u16string> TableTokensText(const TWorkbookGlobals& globals, const TParsedTokenList& tokens,
                                              int32_t row, int32_t col);

}  // namespace Vexilo
