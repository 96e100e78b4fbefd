/*
 * Fallback behaviour for token classes that override nothing: both cloning variants end in
 * CloneIfMutable, and calculations a class lacks answer #N/A.
 */
#include "Core/formula/tokens/ParsedToken.h"

#include <typeinfo>

#include "Core/cells/FormulaValue.h"
#include "Core/formula/tokens/ParsedTokenList.h"

namespace Vexilo {

void ReleaseToken(TBaseParsedToken* token) {
  // Every TTokenPtr ends here, even non-owning ones, so a shared token must outlive all holds on
  // it.
  if (token != nullptr && !token->IsShared()) delete token;
}

void TBaseParsedToken::CalcFromValues(TWorkbookInfo&, const std::vector<TFormulaValue>&, TFormulaValue& result) {
  result.SetError(42);
}

void TBaseParsedToken::SkipArguments(TParsedTokenList& list) { list.SkipOperands(SkipOperandCount()); }

void TBaseParsedToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo&, TCalcState&, uint8_t, TFormulaValue& result) {
  result.SetError(42);
}

TTokenPtr TBaseParsedToken::CloneIfMutable() const { return IsShared() ? SharedSelf() : Clone(); }

TTokenPtr TBaseParsedToken::CloneWithCache(TFunctionCache&) const { return CloneIfMutable(); }

TBaseParsedToken* TBaseParsedToken::ChangeTokenId(int32_t, TFunctionCache*) { return this; }

bool TBaseParsedToken::SameToken(const TBaseParsedToken* other) const {
  // Compares no fields but ArgCount; a class with its own data must override this, as
  // TUnsupportedToken does.
  return other != nullptr && typeid(*this) == typeid(*other) && ArgCount == other->ArgCount;
}

}  // namespace Vexilo
