/*
 * Constant operands of a formula: evaluating one copies its stored value into the result, and
 * equality compares type first, then value. The missing argument and the parenthesis carry nothing
 * of their own, so each is handed out as one shared static object.
 */
#include "Core/formula/DataToken.h"

#include <typeinfo>

#include "Core/errors/CoreErrors.h"
#include "Core/base/EngineLimits.h"
#include "Core/formula/ParsedTokenList.h"

namespace Vexilo {

void TDataToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, uint8_t,
                          TFormulaValue& result) {
  result = value_;
}

// A constant is no reference, so only an error it already holds passes through; other values give
// error 42.
void TDataToken::EvaluateRef(TParsedTokenList&, TWorkbookInfo&, TCalcState&, uint8_t, TFormulaValue& result) {
  if (value_.IsError()) result = value_;
  else result.SetError(42);
}

bool TDataToken::SameToken(const TBaseParsedToken* other) const {
  // The exact type match is what makes the cast below valid.
  if (other == nullptr || typeid(*this) != typeid(*other)) return false;
  const TFormulaValue& theirs = static_cast<const TDataToken*>(other)->value_;
  if (!theirs.IsEmpty()) return theirs.Equals(value_);
  return value_.IsEmpty();
}

TStrDataToken::TStrDataToken(std::u16string text, bool check, std::u16string_view formulaText)
    : TDataToken(TFormulaValue()) {
  // Tested before the move, because the error message still needs the text.
  if (check && int32_t(text.size()) > MaxFormulaStringLength())
    RaiseCoreError(VxlErr::FormulaStringTooLong, {text, formulaText});
  value_.SetString(std::move(text));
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
