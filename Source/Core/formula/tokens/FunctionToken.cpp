#include "Core/formula/tokens/FunctionToken.h"

#include "Core/errors/ErrorCodes.h"
#include "Core/formula/BaseAggregate.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/FunctionCache.h"
#include "Core/formula/tokens/KeptTextToken.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/WorkbookInfo.h"

namespace Vexilo {

namespace {

// A hold on a token of the cache: lists never free it.
TTokenPtr HoldShared(TBaseParsedToken* token) { return TTokenPtr(token); }

}  // namespace

TTokenPtr TBaseFunctionToken::CloneIfMutable() const { return shared_ ? SharedSelf() : Clone(); }

TTokenPtr TBaseFunctionToken::CloneWithCache(TFunctionCache& cache) const {
  return HoldShared(cache.GetFunctionToken(FunctionData->Id, TokenId, ArgCount, [this] { return CloneWithId(TokenId); }));
}

TBaseParsedToken* TBaseFunctionToken::ChangeTokenId(int32_t newId, TFunctionCache* cache) {
  if (newId == TokenId) return this;
  if (cache != nullptr)
    return cache->GetFunctionToken(FunctionData->Id, newId, ArgCount, [this, newId] { return CloneWithId(newId); });
  if (!shared_) {
    TokenId = newId;  // only its own list holds it
    return this;
  }
  return CloneWithId(newId).release();  // a new token for the caller's list alone
}

bool TBaseFunctionToken::SameToken(const TBaseParsedToken* other) const {
  const auto* function = dynamic_cast<const TBaseFunctionToken*>(other);
  return function != nullptr && function->TokenId == TokenId && function->ArgCount == ArgCount &&
         function->FunctionData == FunctionData;
}

void TUnsupportedFunction::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&,
                                    TCalcState& calcState, uint8_t, TFormulaValue& result) {
  calcState.CalledFunctionWithoutEvaluator = true;
  const std::u16string& name = FunctionData->Name;
  info.ReportUnsupportedFormula(kUnsupportedFunction, name.empty() ? u"Unknown Function" : name);
  SkipArguments(list);
  result.SetError(kErrorNA);
}

void TArrayDataToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate& aggregate, TCalcState&, uint8_t,
                               TFormulaValue& result) {
  if (data_->empty()) return result.SetError(kErrorValue);
  aggregate.AggregateArray(CopyFormulaArray(*data_), result);
}

TBaseParsedToken* TArrayDataToken::ChangeTokenId(int32_t newId, TFunctionCache*) {
  tokenId_ = newId;  // owned by its list alone
  return this;
}

bool TArrayDataToken::SameToken(const TBaseParsedToken* other) const {
  const auto* array = dynamic_cast<const TArrayDataToken*>(other);
  if (array == nullptr) return false;
  const TFormulaValueArray2& a = *data_;
  const TFormulaValueArray2& b = *array->data_;
  if (a.size() != b.size()) return false;
  for (size_t r = 0; r < a.size(); ++r) {
    if (a[r].size() != b[r].size()) return false;
    for (size_t c = 0; c < a[r].size(); ++c)
      if (!(a[r][c] == b[r][c])) return false;
  }
  return true;
}

bool CallsSubtotalOrAggregate(const TParsedTokenList& tokens) {
  for (int32_t i = 0; i < tokens.Count(); ++i) {
    // Every formula read is asked: only the function tokens' ids (0x21 and 0x22, any class) are
    // looked at further.
    const TBaseParsedToken& token = tokens.GetToken(i);
    const int32_t id = token.GetBaseTokenId();
    if (id == TKeptTextToken::kTokenId) {
      // A formula kept as its text for its table references (a totals row's SUBTOTAL) calls them too.
      const auto* kept = dynamic_cast<const TKeptTextToken*>(&token);
      if (kept != nullptr && (kept->CallsFunction(u"SUBTOTAL") || kept->CallsFunction(u"AGGREGATE"))) return true;
      continue;
    }
    if (id != 0x21 && id != 0x22) continue;
    const TBaseFunctionToken* function = token.AsFunction();
    if (function != nullptr && (function->FunctionData->Id == 344 || function->FunctionData->Id == 515)) return true;
  }
  return false;
}

}  // namespace Vexilo
