/*
 * Answers evaluation of a formula's constants from the value stored in each token, so neither the
 * token list nor the workbook is consulted. Small whole numbers, the left-out argument and the
 * parentheses come from instances built once and handed out repeatedly. Other constants get a
 * token of their own.
 */
#include "Core/formula/tokens/DataToken.h"

#include <new>
#include <typeinfo>

#include "Core/errors/CoreErrors.h"
#include "Core/base/EngineLimits.h"
#include "Core/formula/tokens/ParsedTokenList.h"

namespace Vexilo {

void TDataToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, uint8_t,
                          TFormulaValue& result) {
  result = value_;
}

void TDataToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo&, TCalcState&, uint8_t, TFormulaValue& result) {
  if (value_.IsError()) result = value_;
  else result.SetError(42);
}

bool TDataToken::SameToken(const TBaseParsedToken* other) const {
  // The exact class must match, which also makes the cast below valid.
  if (other == nullptr || typeid(*this) != typeid(*other)) return false;
  const TFormulaValue& theirs = static_cast<const TDataToken*>(other)->value_;
  // Two empty values count as the same; an empty one never equals a filled one.
  if (!theirs.IsEmpty()) return theirs.Equals(value_);
  return value_.IsEmpty();
}

TTokenPtr TIntDataToken::Make(int32_t value) {
  // 0 to 1023 are shared; -1 and 1024 each get a new token.
  if (value < 0 || value >= kSharedCount) return TTokenPtr(new TIntDataToken(value));
  // Made together at first use, in storage of their own (never in a sheet's arena), and kept for
  // the life of the process.
  alignas(TIntDataToken) static unsigned char storage[kSharedCount][sizeof(TIntDataToken)];
  // The static initialiser runs once even with several threads, and marks each token shared before
  // any is handed out.
  static const bool made = [] {
    for (int32_t v = 0; v < kSharedCount; ++v) (::new (storage[v]) TIntDataToken(v))->shared_ = true;
    return true;
  }();
  (void)made;
  return TTokenPtr(std::launder(reinterpret_cast<TIntDataToken*>(storage[value])));
}

TStrDataToken::TStrDataToken(std::u16string text, bool check, std::u16string_view formulaText)
    : TDataToken(TFormulaValue()), text_(std::move(text)) {
  // Measures the member, since the parameter has been moved from.
  if (check && int32_t(text_.size()) > MaxFormulaStringLength())
    RaiseCoreError(VxlErr::FormulaStringTooLong, {text_, formulaText});
  value_.SetString(text_);
}

void TMissingArgDataToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, uint8_t,
                                    TFormulaValue& result) {
  result.SetMissingArg();
}

TMissingArgDataToken& MissingArgToken() {
  static TMissingArgDataToken token;
  return token;
}

TParenToken& ParenToken() {
  static TParenToken token;
  return token;
}

}  // namespace Vexilo
