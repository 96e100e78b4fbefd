#pragma once
// Information functions: tests of one value (IS..., ERROR.TYPE) through TLogicalToken, which tests
// each element of an array, and NA, TYPE, ISREF and CELL.

#include "Core/functions/NumericArgTokens.h"

namespace Vexilo {

class TLogicalToken : public TBaseFunctionToken {
 public:
  using TBaseFunctionToken::TBaseFunctionToken;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  // The test of one value (never an array).
  virtual void Test(const TFormulaValue& value, TFormulaValue& result) const = 0;
};

#define VEXILO_VALUE_TEST(Name)                                                          \
  class Name final : public TFunctionClass<Name, TLogicalToken> {                      \
   public:                                                                               \
    using TFunctionClass::TFunctionClass;                                                \
    void Test(const TFormulaValue& value, TFormulaValue& result) const override;         \
  }

VEXILO_VALUE_TEST(TIsNAToken);
VEXILO_VALUE_TEST(TIsErrorToken);
VEXILO_VALUE_TEST(TIsErrToken);
VEXILO_VALUE_TEST(TIsTextToken);
VEXILO_VALUE_TEST(TIsNonTextToken);
VEXILO_VALUE_TEST(TIsNumberToken);
VEXILO_VALUE_TEST(TIsLogicalToken);
VEXILO_VALUE_TEST(TIsBlankToken);
VEXILO_VALUE_TEST(TErrorTypeToken);

VEXILO_EVALUATING_FUNCTION(TNaToken);
VEXILO_EVALUATING_FUNCTION(TTypeToken);
VEXILO_EVALUATING_FUNCTION(TIsRefToken);
VEXILO_EVALUATING_FUNCTION(TCellToken);

}  // namespace Vexilo
