// The tables role's default, here beside the token lists it hands out (the workbook layer only declares them).
#include "Core/formula/EvaluationTable.h"
#include "Core/workbook/EvaluationTables.h"

#include "Core/formula/TableReferences.h"
#include "Core/formula/tokens/ParsedTokenList.h"

namespace Vexilo {

// Returns the leftmost match, so of two columns with equal names only the first can be found.
int32_t TEvaluationTable::ColumnIndex(std::u16string_view name) const {
  for (int32_t i = 0; i < ColumnCount(); ++i)
    if (SameTableName(ColumnName(i), name)) return i;
  return -1;
}

// The defaults from here on describe a workbook without tables; the version can stay at 0 because
// there is no table list to change.
uint64_t IEvaluationTables::EvaluationTablesVersion() { return 0; }

const TEvaluationTable* IEvaluationTables::FindEvaluationTable(std::u16string_view) { return nullptr; }

const TEvaluationTable* IEvaluationTables::EvaluationTableAt(int32_t, int32_t, int32_t) { return nullptr; }

bool IEvaluationTables::RowFilteredByTable(int32_t, int32_t) { return false; }

bool IEvaluationTables::HasTableFilterOnSheet(int32_t) { return false; }

// Null means there are no tokens for the formula, so callers must test the pointer.
std::unique_ptr<TParsedTokenList> IEvaluationTables::TableFormulaTokens(std::u16string_view, int32_t, int32_t, int32_t,
                                                                        bool) {
  return nullptr;
}

}  // namespace Vexilo
