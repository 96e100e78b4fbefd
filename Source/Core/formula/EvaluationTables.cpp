// The tables role's default, here beside the token lists it hands out (the workbook layer only declares them).
#include "Core/workbook/EvaluationTables.h"

#include "Core/formula/tokens/ParsedTokenList.h"

namespace Vexilo {

std::unique_ptr<TParsedTokenList> IEvaluationTables::TableFormulaTokens(std::u16string_view, int32_t, int32_t, int32_t,
                                                                        bool) {
  return nullptr;
}

}  // namespace Vexilo
