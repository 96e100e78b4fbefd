#include "Core/formula/tokens/KeptTextToken.h"

#include <vector>

#include "Core/cells/FormulaValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/WorkbookInfo.h"

namespace Vexilo {

bool TKeptTextToken::SameToken(const TBaseParsedToken* other) const {
  return TBaseParsedToken::SameToken(other) && static_cast<const TKeptTextToken*>(other)->text_ == text_;
}

void TKeptTextToken::Evaluate(TParsedTokenList&, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState, uint8_t,
                              TFormulaValue& result) {
  calcState.CalledFunctionWithoutEvaluator = true;
  info.ReportUnsupportedFormula(kUnsupportedToken, text_);
  result.SetError(kErrorName);
}

std::unique_ptr<TParsedTokenList> KeptTextFormula(std::u16string text) {
  std::vector<TTokenPtr> tokens;
  tokens.push_back(TTokenPtr(new TKeptTextToken(std::move(text))));
  return std::make_unique<TParsedTokenList>(std::move(tokens));
}

const TKeptTextToken* AsKeptTextFormula(const TParsedTokenList* tokens) {
  if (tokens == nullptr || tokens->Count() != 1) return nullptr;
  const TBaseParsedToken& token = tokens->GetToken(0);
  return token.GetBaseTokenId() == TKeptTextToken::kTokenId ? dynamic_cast<const TKeptTextToken*>(&token) : nullptr;
}

}  // namespace Vexilo
