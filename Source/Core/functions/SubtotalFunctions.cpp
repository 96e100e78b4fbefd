/*
 * Evaluates SUBTOTAL and AGGREGATE by picking a function from a number that is itself an operand.
 * The operand list runs from the formula's last operand to its first, so each Evaluate jumps over
 * the data to read the leading operands, returns to the start, and sets its switches on a clone of
 * the calculation state. EvaluateFunction then hands the data to the matching family of functions.
 * Each path must leave the list just past the whole call, whether it succeeds or fails.
 */
#include "Core/functions/SubtotalFunctions.h"

#include <vector>

#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/functions/RangeAggregates.h"
#include "Core/functions/StatisticsFunctions.h"

namespace Vexilo {

namespace {

// The fold of MAX, MIN, PRODUCT and SUM (4, 5, 6, 9) over the call's data operands.
class TSubtotalFold final : public TRangeParsedToken {
 public:
  // Takes over the call's operand counts and function data, so the fold covers the same data
  // operands as the call that made it.
  TSubtotalFold(const TRangeParsedToken& call, int32_t number)
      : TRangeParsedToken(call.ArgCount, false, false, call.LeadingArgs, call.GetFunctionData(), call.TokenId),
        number_(number) {}
  std::unique_ptr<TBaseFunctionToken> CloneWithId(int32_t tokenId) const override {
    auto copy = std::make_unique<TSubtotalFold>(*this, number_);
    copy->TokenId = tokenId;
    return copy;
  }
  // MAX, MIN and PRODUCT take the first number as it is, so the maximum of -3 and -5 is -3, not 0.
  // SUM adds the first number too and so needs running to start at 0.
  void Accumulate(double& running, bool first, double x) const override {
    switch (number_) {
      case 4: if (first || x > running) running = x; break;
      case 5: if (first || x < running) running = x; break;
      case 6: running = first ? x : running * x; break;
      default: running += x; break;
    }
  }
  TBaseAggregate& Aggregate() const {
    switch (number_) {
      case 4: return MaxAggregate();
      case 5: return MinAggregate();
      case 6: return ProductAggregate();
      default: return SumAggregate();
    }
  }

 private:
  int32_t number_;
};

// The computation of the functions that gather the data's numbers (7, 8, 10 to 13).
TStatComputation GatheringFunction(int32_t number) {
  switch (number) {
    case 7: return SampleDeviation;
    case 8: return PopulationDeviation;
    case 10: return SampleVariance;
    case 11: return PopulationVariance;
    case 12: return Median;
    case 13: return Mode;
    // Null tells EvaluateFunction that the number belongs to another branch.
    default: return nullptr;
  }
}

// A leading operand, read as a number 0 or more; false with the error as the result.
bool ReadLeadingNumber(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                       int32_t& number, TFormulaValue& result) {
  TFormulaValue value;
  list.EvaluateNext(info, calcState, options, value);
  return ReadNonNegative(value, number, result);
}

}  // namespace

void TBaseAggregateToken::SkipAll(TParsedTokenList& list, int32_t error, TFormulaValue& result) const {
  list.SkipOperands(ArgCount);
  result.SetError(error);
}

void TBaseAggregateToken::EvaluateFunction(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& derived,
                                           int32_t number, uint8_t options, TFormulaValue& result) {
  // AGGREGATE(14, 6, A1:A9, 2) has four operands, two of them leading, which leaves two data
  // operands.
  const int32_t data = ArgCount - LeadingArgs;
  if (number >= 1 && number <= 3) {
    TBaseAggregate& aggregate = number == 1 ? static_cast<TBaseAggregate&>(AverageAggregate())
                                : number == 2 ? static_cast<TBaseAggregate&>(CountAggregate())
                                              : static_cast<TBaseAggregate&>(CountAAggregate());
    EvaluateAverage(list, info, result, number != 1, options, derived, aggregate);
  } else if (number == 4 || number == 5 || number == 6 || number == 9) {
    TSubtotalFold fold(*this, number);
    fold.TRangeParsedToken::Evaluate(list, info, fold.Aggregate(), derived, options, result);
  } else if (const TStatComputation compute = GatheringFunction(number)) {
    std::vector<double> numbers;
    // MODE.SNGL (13) reads typed operands by MODE's rules.
    const TStatRules rules = number == 13 ? kModeRules : TStatRules{false, true, false};
    // When the numbers cannot be collected, compute is not run and result stays as the collector
    // left it.
    if (CollectStatNumbers(data, rules, list, info, derived, options, numbers, result))
      compute(numbers, result);
  } else if (number >= 14 && number <= 19 && data == 2) {
    // These functions take the data and one parameter, hence exactly two data operands. 14 is
    // LARGE and 15 SMALL; 17 and 19 are the quartiles, 16 and 18 the percentiles, and 18 and 19
    // the exclusive forms.
    if (number <= 15) EvaluateSmallLarge(number == 14, list, info, derived, options, result);
    else EvaluatePercentile(number == 17 || number == 19, number >= 18, list, info, derived, options, result);
  } else {
    // Only 0 gets here below 14, as 1 to 13 are handled above. A number from 14 to 19 with the
    // wrong operand count gives #VALUE! without a report.
    if (number < 14) info.ReportUnsupportedFormula(kUnsupportedFunctionNumber, FunctionData->Name);
    list.SkipOperands(data);
    result.SetError(kErrorValue);
  }
  // The leading operands were read before the data but lie behind it in the list, so they are
  // passed over last.
  list.SkipOperands(LeadingArgs);
}

void TSubTotalToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                              uint8_t options, TFormulaValue& result) {
  const int32_t start = list.GetPosition();
  list.SkipOperands(ArgCount - 1);
  int32_t number = 0;
  if (!ReadLeadingNumber(list, info, calcState, options, number, result)) {
    // SkipAll counts the whole call, so the list has to be back at its start first.
    list.SetPosition(start);
    return SkipAll(list, result.AsError(), result);
  }
  list.SetPosition(start);
  // The switches go on a clone, so they hold for this call's data and not for the rest of the
  // calculation.
  const std::unique_ptr<TCalcState> derived = calcState.Clone();
  derived->SkipSubtotalCells = true;
  // Rows an auto filter hides are left out by every function number, other hidden rows from 101 on.
  derived->SkipFilteredRows = true;
  // This has to be read before 100 is taken off: 109 becomes SUM with hidden rows skipped. 100
  // itself is not reduced and fails the check for 11 below.
  derived->SkipHiddenRows = number > 100;
  if (number > 100) number -= 100;
  if (number > 11) return SkipAll(list, kErrorValue, result);
  EvaluateFunction(list, info, *derived, number, options, result);
}

void TAggregateToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                               uint8_t options, TFormulaValue& result) {
  const int32_t start = list.GetPosition();
  // Only the data is jumped over; the option then comes before the function number, as it stands
  // later in the formula.
  list.SkipOperands(ArgCount - 2);
  int32_t option = 0, number = 0;
  // The chain stops at the first failure, so a bad option decides the error before the function
  // number is evaluated.
  const bool read = ReadLeadingNumber(list, info, calcState, options, option, result) &&
                    (option <= 7 || (result.SetError(kErrorValue), false)) &&
                    ReadLeadingNumber(list, info, calcState, options, number, result);
  const int32_t error = read ? kNoError : result.AsError();
  list.SetPosition(start);
  if (!read) return SkipAll(list, error, result);
  const std::unique_ptr<TCalcState> derived = calcState.Clone();
  // Option 3 sets all three switches, option 5 only the hidden rows, and option 4 none.
  derived->SkipSubtotalCells = option <= 3;
  derived->SkipHiddenRows = option % 2 == 1;
  derived->IgnoreErrors = option == 2 || option == 3 || option == 6 || option == 7;
  // The clone may carry this switch from the state it copies. Here rows hidden by a filter are
  // left out only by the odd options, like other hidden rows.
  derived->SkipFilteredRows = false;
  if (number > 19) return SkipAll(list, kErrorValue, result);
  EvaluateFunction(list, info, *derived, number, options, result);
}

}  // namespace Vexilo
