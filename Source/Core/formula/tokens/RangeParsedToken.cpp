#include "Core/formula/tokens/RangeParsedToken.h"

#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/BaseAggregate.h"
#include "Core/formula/tokens/ParsedTokenList.h"

namespace Vexilo {

namespace {

// Evaluates the next operand with the aggregate; an array comes back folded by it.
void EvaluateFolded(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate, TCalcState& calcState,
                    uint8_t options, TFormulaValue& value) {
  list.EvaluateNextWithAggregate(info, &aggregate, calcState, options, value);
  if (!value.IsArray()) return;
  TFormulaValue folded;
  aggregate.AggregateArray(value.ToArray(), folded);
  value = folded;
}


}  // namespace

void TRangeParsedToken::Accumulate(double&, bool, double) const {}

void TRangeParsedToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                                 TCalcState& calcState, uint8_t options, TFormulaValue& result) {
  double running = 0;
  bool first = true;
  const int32_t folded = ArgCount - LeadingArgs;
  TFormulaValue value, error;
  // The operands come last first: the first one in error in the formula's order is the result.
  for (int32_t i = 0; i < folded; ++i) {
    EvaluateFolded(list, info, aggregate, calcState, options, value);
    if (value.IsError()) {
      error = value;
      continue;
    }
    if (value.IsEmpty() || (value.IsMissingArg() && IgnoreMissing)) continue;
    if (value.IsAverage()) {
      AccumulateFolded(running, first, value.AsAverage().Number);
      first = false;
      continue;
    }
    double number = 0;
    if (!TryGetNumberOrBoolean(value, number)) {
      error.SetError(kErrorValue);
      continue;
    }
    Accumulate(running, first, number);
    first = false;
  }
  if (error.IsError()) return void(result = error);
  result.SetNumber(running);
}

void AggregateArgumentList(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate& aggregate,
                           TCalcState& calcState, uint8_t options, const TArgumentFold& fold, TFormulaValue& result) {
  const auto& [argCount, leadingCount, ignoreMissing, productMode, skipErrors, textCounts, typedBooleansCount,
               typedTextReads] = fold;
  double sum = 0;
  int64_t count = 0;
  const int32_t folded = argCount - leadingCount;
  TFormulaValue value, error;
  // The operands come last first: the first one in error in the formula's order is the result.
  for (int32_t i = 0; i < folded; ++i) {
    EvaluateFolded(list, info, aggregate, calcState, options, value);
    if (value.IsError() && !skipErrors) {
      error = value;
      continue;
    }
    if (value.IsAverage()) {
      const TSingleFormulaValue average = value.AsAverage();
      if (productMode && count > 0) {
        if (average.Count > 0) sum *= average.Number;
      } else {
        sum += average.Number;
      }
      count += average.Count;
      continue;
    }
    double number = 0;
    bool isNumber = false;
    if (value.IsMissingArg()) {
      isNumber = !ignoreMissing;
    } else if ((textCounts || typedBooleansCount) && value.IsBoolean()) {
      number = value.AsBoolean() ? 1 : 0;
      isNumber = true;
    } else if (value.IsNumber()) {
      number = value.AsNumber();
      isNumber = true;
    } else if (typedTextReads && value.IsString()) {
      if (!TryConvertToNumber(value, number)) {
        error.SetError(kErrorValue);
        continue;
      }
      isNumber = true;
    } else if (textCounts && !value.IsEmpty()) {
      isNumber = true;  // a text, or an error left in, counts as 0
    } else if (value.IsString()) {
      isNumber = TryConvertToNumber(value, number);  // otherwise it stays a text and is not counted
    }
    if (!isNumber) continue;
    if (productMode && number <= 0) {
      error.SetError(kErrorNum);
      continue;
    }
    if (productMode && count > 0) sum *= number;
    else sum += number;
    ++count;
  }
  if (error.IsError()) return void(result = error);
  result.SetAverage(sum, count);
}

void TRangeParsedToken::AggregateArguments(TParsedTokenList& list, TWorkbookInfo& info, TFormulaValue& result,
                                           bool skipErrors, bool productMode, uint8_t options, TCalcState& calcState,
                                           TBaseAggregate& aggregate, bool typedBooleansCount) {
  const TArgumentFold fold{.ArgCount = ArgCount,
                           .LeadingCount = LeadingArgs,
                           .IgnoreMissing = IgnoreMissing,
                           .ProductMode = productMode,
                           .SkipErrors = skipErrors,
                           .TextCounts = TextCounts,
                           .TypedBooleansCount = typedBooleansCount,
                           // The mean of the "A" functions (AVERAGEA) reads a typed text as a number:
                           // AVERAGEA("TRUE",1) is #VALUE! in Excel; their count (COUNTA) counts it.
                           .TypedTextReads = TextCounts && !skipErrors};
  AggregateArgumentList(list, info, aggregate, calcState, options, fold, result);
}

void TRangeParsedToken::EvaluateAverage(TParsedTokenList& list, TWorkbookInfo& info, TFormulaValue& result,
                                        bool countMode, uint8_t options, TCalcState& calcState,
                                        TBaseAggregate& aggregate) {
  TFormulaValue folded;
  // A typed TRUE or FALSE is a number to the mean, as to SUM (AVERAGE(TRUE,FALSE) is 0.5), and COUNT
  // counts it (COUNT(TRUE,1) is 2, as in Excel), while in a range or an array it is passed over.
  AggregateArguments(list, info, folded, countMode, false, options, calcState, aggregate, true);
  if (folded.IsError()) return void(result = folded);
  if (!folded.IsAverage()) return result.SetError(kErrorNA);
  const TSingleFormulaValue average = folded.AsAverage();
  if (countMode) return result.SetNumber(double(average.Count));
  if (average.Count == 0) return result.SetError(kErrorDiv0);
  result.SetNumber(average.Number / double(average.Count));
}

}  // namespace Vexilo
