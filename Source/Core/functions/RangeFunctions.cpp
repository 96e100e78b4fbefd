#include "Core/functions/RangeFunctions.h"

#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/ArgumentReaders.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/functions/RangeAggregates.h"

namespace Vexilo {

// ---- folding into one number ----

#define VEXILO_FOLD_WITH(Name, aggregateOf)                                                                    \
  void Name::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,    \
                      uint8_t options, TFormulaValue& result) {                                               \
    TRangeParsedToken::Evaluate(list, info, aggregateOf(), calcState, options, result);                       \
  }

VEXILO_FOLD_WITH(TSumToken, SumAggregate)
VEXILO_FOLD_WITH(TProductToken, ProductAggregate)
VEXILO_FOLD_WITH(TMinToken, MinAggregate)
VEXILO_FOLD_WITH(TMaxToken, MaxAggregate)
VEXILO_FOLD_WITH(TMinAToken, MinAAggregate)
VEXILO_FOLD_WITH(TMaxAToken, MaxAAggregate)
VEXILO_FOLD_WITH(TSumSqToken, SumSqAggregate)

void TSumToken::Accumulate(double& running, bool, double number) const { running += number; }
void TProductToken::Accumulate(double& running, bool first, double number) const {
  running = first ? number : running * number;
}
void TMinToken::Accumulate(double& running, bool first, double number) const {
  if (first || number < running) running = number;
}
void TMaxToken::Accumulate(double& running, bool first, double number) const {
  if (first || number > running) running = number;
}
void TMinAToken::Accumulate(double& running, bool first, double number) const {
  if (first || number < running) running = number;
}
void TMaxAToken::Accumulate(double& running, bool first, double number) const {
  if (first || number > running) running = number;
}
void TSumSqToken::Accumulate(double& running, bool, double number) const { running += number * number; }
void TSumSqToken::AccumulateFolded(double& running, bool, double sum) const { running += sum; }

// ---- counting and averaging ----

#define VEXILO_COUNT_WITH(Name, countMode, aggregateOf)                                                        \
  void Name::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,    \
                      uint8_t options, TFormulaValue& result) {                                               \
    EvaluateAverage(list, info, result, countMode, options, calcState, aggregateOf());                        \
  }

VEXILO_COUNT_WITH(TCountToken, true, CountAggregate)
VEXILO_COUNT_WITH(TCountAToken, true, CountAAggregate)
VEXILO_COUNT_WITH(TCountBlankToken, true, CountBlankAggregate)
VEXILO_COUNT_WITH(TAverageToken, false, AverageAggregate)
VEXILO_COUNT_WITH(TAverageAToken, false, AverageAAggregate)

// ---- logical ----

namespace {

// A value typed as an operand or given by a function as a logical value: a number (true unless 0),
// a boolean, or the texts TRUE and FALSE in any case; any other text is none, a numeric one included
// (AND("1",1) is #VALUE! in Excel). An empty value (a function's result from an empty cell, as
// VLOOKUP gives it) reads as 0, so FALSE.
bool TypedLogical(const TFormulaValue& value, bool& flag) {
  if (value.IsEmpty()) return !(flag = false);
  return TryGetBoolean(value, flag);
}

// AND (isOr clear) or OR over the operands, last first: an error is the result (of several, that of
// the first operand in the formula's order). A reference or an array gives its numbers and booleans
// and passes its texts and empty cells over (its aggregate folds it, into an empty Average value
// when it held none); any other value is read by TypedLogical, so a typed text that is no logical
// value is #VALUE!. Without any logical value in all the operands the result is #VALUE!.
void EvaluateLogical(int32_t argCount, bool isOr, TBaseAggregate& aggregate, TParsedTokenList& list,
                     TWorkbookInfo& info, TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  bool answer = !isOr, hasLogical = false;
  int32_t firstError = kNoError;
  TFormulaValue value;
  for (int32_t i = 0; i < argCount; ++i) {
    list.EvaluateNextWithAggregate(info, &aggregate, calcState, options, value);
    if (value.IsArray()) aggregate.AggregateArray(value.ToArray(), value);
    int32_t error = kNoError;
    bool flag = false;
    if (value.IsError()) error = value.AsError();
    else if (value.IsAverage()) continue;
    else if (!TypedLogical(value, flag)) error = kErrorValue;
    else {
      hasLogical = true;
      answer = isOr ? (answer || flag) : (answer && flag);
    }
    if (error != kNoError) firstError = error;
  }
  if (firstError != kNoError) return result.SetError(firstError);
  if (!hasLogical) return result.SetError(kErrorValue);
  result.SetBoolean(answer);
}

}  // namespace

void TAndToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                         uint8_t options, TFormulaValue& result) {
  EvaluateLogical(ArgCount, false, AndAggregate(), list, info, calcState, options, result);
}

void TOrToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                        uint8_t options, TFormulaValue& result) {
  EvaluateLogical(ArgCount, true, OrAggregate(), list, info, calcState, options, result);
}

void TNotToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                         uint8_t options, TFormulaValue& result) {
  TFormulaValue value;
  list.EvaluateNext(info, calcState, options, value);
  if (value.IsError()) return void(result = value);
  TFormulaArrayPtr out, array;
  if (GetArrayAndResultShape(value, out, array)) {
    for (size_t r = 0; r < out->size(); ++r) {
      for (size_t c = 0; c < (*out)[r].size(); ++c) {
        const TSingleFormulaValue item = value.GetItem(int32_t(r), int32_t(c));
        bool flag = false;
        if (item.Kind == TFormulaValueKind::Error) (*out)[r][c] = item;
        else if (item.Kind == TFormulaValueKind::Empty || TryGetBoolean(TFormulaValue::FromSingle(item), flag))
          (*out)[r][c] = TSingleFormulaValue::CreateBoolean(!flag);
        else (*out)[r][c] = TSingleFormulaValue::CreateError(kErrorValue);
      }
    }
    return UnwrapOneByOneArray(TFormulaValue::FromArray(out), result);
  }
  // An empty cell reads as FALSE, as it does in arithmetic.
  bool flag = false;
  if (!value.IsEmpty() && !TryGetBoolean(value, flag)) return result.SetError(kErrorValue);
  result.SetBoolean(!flag);
}

}  // namespace Vexilo
