#pragma once
// The base of the functions that fold their arguments into one number (SUM, MIN, MAX, PRODUCT,
// SUMSQ, SUBTOTAL) and of the averaging and counting ones (COUNT, AVERAGE and their kin). Ranges are
// folded by the function's aggregate while they are evaluated.

#include <cstdint>

#include "Core/formula/tokens/FunctionToken.h"

namespace Vexilo {

class TRangeParsedToken : public TBaseFunctionToken {
 public:
  // leadingArgs: plain arguments before the folded ones (SUBTOTAL 1, AGGREGATE 2), left in the list.
  TRangeParsedToken(int32_t argCount, bool ignoreMissing, bool textCounts, int32_t leadingArgs,
                    const TCellFunctionData& functionData, int32_t tokenId)
      : TBaseFunctionToken(argCount, functionData, tokenId), LeadingArgs(leadingArgs), IgnoreMissing(ignoreMissing),
        TextCounts(textCounts) {}

  int32_t LeadingArgs;
  bool IgnoreMissing;  // a missing argument is left out instead of read as 0
  bool TextCounts;     // texts and booleans count as values (the "A" functions)

  // Folds the arguments with Accumulate, each range through the given aggregate (the function's own).
  void Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                uint8_t options, TFormulaValue& result) override;
  // The count (countMode, errors left out) or the mean of the numbers; #DIV/0! without numbers.
  void EvaluateAverage(TParsedTokenList& list, TWorkbookInfo& info, TFormulaValue& result, bool countMode,
                       uint8_t options, TCalcState& calcState, TBaseAggregate& aggregate);
  // AggregateArgumentList with the token's own counts and flags.
  void AggregateArguments(TParsedTokenList& list, TWorkbookInfo& info, TFormulaValue& result, bool skipErrors,
                          bool productMode, uint8_t options, TCalcState& calcState, TBaseAggregate& aggregate,
                          bool typedBooleansCount = false);
  // One folded number into the running result; first is set for the first number.
  virtual void Accumulate(double& running, bool first, double number) const;
  // A range or array that the aggregate folded into an Average value (sum, count) of its own.
  virtual void AccumulateFolded(double& running, bool first, double sum) const { Accumulate(running, first, sum); }
};

// How AggregateArgumentList folds a function's operands.
struct TArgumentFold {
  int32_t ArgCount = 0;
  int32_t LeadingCount = 0;         // the leading operands, not folded
  bool IgnoreMissing = false;       // a missing operand is left out instead of read as 0
  bool ProductMode = false;         // numbers are multiplied, and one not above 0 gives #NUM!
  bool SkipErrors = false;          // an error is passed over instead of ending the fold
  bool TextCounts = false;          // texts count 0 and booleans 1 or 0 (the "A" functions)
  bool TypedBooleansCount = false;  // a boolean typed as an operand counts 1 or 0
  bool TypedTextReads = false;      // a text typed as an operand counts as its number, #VALUE! when none
};

// Folds the last ArgCount - LeadingCount operands into an Average value (sum, count); the operands
// not evaluated are passed over. A boolean typed as an operand is passed over unless TextCounts or
// TypedBooleansCount.
void AggregateArgumentList(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                           TCalcState& calcState, uint8_t options, const TArgumentFold& fold, TFormulaValue& result);

}  // namespace Vexilo
