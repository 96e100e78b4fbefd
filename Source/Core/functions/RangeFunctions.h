#pragma once
// The counting and summing functions (COUNT, COUNTA, COUNTBLANK, SUM, AVERAGE, AVERAGEA, MIN, MINA,
// MAX, MAXA, PRODUCT, SUMSQ) and the logical ones (AND, OR, NOT). The range functions fold their
// arguments through the range-function base, each reference through the function's own aggregate
// (RangeAggregates.h), so a range never becomes an array on the way.

#include <cstdint>

#include "Core/formula/tokens/RangeParsedToken.h"
#include "Core/functions/NumericArgTokens.h"

namespace Vexilo {

// The range-function base with the flags of one function fixed.
template <bool IgnoreMissingArgs, bool TextsCount>
class TRangeFunctionBase : public TRangeParsedToken {
 public:
  TRangeFunctionBase(int32_t argCount, const TCellFunctionData& data, int32_t tokenId)
      : TRangeParsedToken(argCount, IgnoreMissingArgs, TextsCount, 0, data, tokenId) {}
};

// A function that folds its arguments into one number (TRangeParsedToken::Evaluate).
#define VEXILO_FOLDING_FUNCTION(Name, ignoreMissing, textsCount)                                                  \
  class Name final : public TFunctionClass<Name, TRangeFunctionBase<ignoreMissing, textsCount>> {               \
   public:                                                                                                      \
    using TFunctionClass::TFunctionClass;                                                                       \
    void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState, \
                  uint8_t options, TFormulaValue& result) override;                                             \
    void Accumulate(double& running, bool first, double number) const override;                                 \
  }
// A function that counts or averages (TRangeParsedToken::EvaluateAverage).
#define VEXILO_COUNTING_FUNCTION(Name, textsCount)                                                                \
  class Name final : public TFunctionClass<Name, TRangeFunctionBase<false, textsCount>> {                       \
   public:                                                                                                      \
    using TFunctionClass::TFunctionClass;                                                                       \
    void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState, \
                  uint8_t options, TFormulaValue& result) override;                                             \
  }

VEXILO_FOLDING_FUNCTION(TSumToken, true, false);
VEXILO_FOLDING_FUNCTION(TProductToken, true, false);
VEXILO_FOLDING_FUNCTION(TMinToken, false, false);
VEXILO_FOLDING_FUNCTION(TMaxToken, false, false);
VEXILO_FOLDING_FUNCTION(TMinAToken, false, true);
VEXILO_FOLDING_FUNCTION(TMaxAToken, false, true);

// SUMSQ squares direct numbers; a range or array comes folded as its sum of squares and is added.
class TSumSqToken final : public TFunctionClass<TSumSqToken, TRangeFunctionBase<true, false>> {
 public:
  using TFunctionClass::TFunctionClass;
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  void Accumulate(double& running, bool first, double number) const override;
  void AccumulateFolded(double& running, bool first, double sum) const override;
};

VEXILO_COUNTING_FUNCTION(TCountToken, false);
VEXILO_COUNTING_FUNCTION(TCountAToken, true);
VEXILO_COUNTING_FUNCTION(TCountBlankToken, true);
VEXILO_COUNTING_FUNCTION(TAverageToken, false);
VEXILO_COUNTING_FUNCTION(TAverageAToken, true);

VEXILO_EVALUATING_FUNCTION(TAndToken);
VEXILO_EVALUATING_FUNCTION(TOrToken);
VEXILO_EVALUATING_FUNCTION(TNotToken);

}  // namespace Vexilo
