/*
 * Gathers the numbers of a function's operands into one list and computes sums and order
 * statistics from it. CollectStatNumbers evaluates the operands last to first; ranges and arrays
 * go through the aggregate, which appends straight to the caller's list, and what remains goes
 * through AddTypedNumber. Both write to the same vector, so an Average result serves as the sign
 * that an operand's numbers are already in it.
 */
#include "Core/functions/StatNumbers.h"

#include <algorithm>
#include <cmath>

#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/FormulaDates.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/functions/StoredCellWalk.h"

namespace Vexilo {

void TNumberListAggregate::AggregateRange(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState,
                                          uint8_t options, TFormulaValue& result) {
  const size_t before = numbers_.size();
  // Marks where the current row's numbers begin, so that the reversal below leaves earlier rows
  // and operands alone.
  size_t rowStart = before;
  bool empty = true;  // no value met: every cell of the block is empty
  const int32_t error = FoldRowsUntilFirstError(
      info, block.Ordered(), calcState, options,
      [&](const TVisitedValue& value) {
        if (!value.IsEmpty()) empty = false;
        if (value.Kind == TFormulaValueKind::Number) numbers_.push_back(value.Number);
        else if (rules_.ValuesCount && value.Kind == TFormulaValueKind::Boolean) numbers_.push_back(value.Number != 0 ? 1 : 0);
        else if (rules_.ValuesCount && value.Kind == TFormulaValueKind::StringValue) numbers_.push_back(0);
      },
      [&] {
        // Cells arrive right to left: a row holding 1, 2, 3 is appended as 3, 2, 1 and turned back
        // here.
        if (rules_.FormulaOrder) std::reverse(numbers_.begin() + std::ptrdiff_t(rowStart), numbers_.end());
        rowStart = numbers_.size();
      });
  if (error != kNoError) return result.SetError(error);
  // A lone cell holding text has cleared the flag, so it is passed over instead of failing.
  if (empty && rules_.LoneEmptyCellFails && block.CellCount() == 1) return result.SetError(kErrorValue);
  result.SetAverage(0, int64_t(numbers_.size() - before));
}

void TNumberListAggregate::CombineValues(const TFormulaValue& first, const TFormulaValue& second,
                                         TFormulaValue& result) {
  // The left side (second) first.
  if (second.IsError()) return void(result = second);
  if (first.IsError()) return void(result = first);
  // An empty side gives way to the other; two folded sides only add their counts, 3 and 2 giving
  // 5, because their numbers are in the list already.
  if (first.IsEmpty()) return void(result = second);
  if (second.IsEmpty()) return void(result = first);
  if (!first.IsAverage() || !second.IsAverage()) return result.SetError(kErrorValue);
  result.SetAverage(0, first.AsAverage().Count + second.AsAverage().Count);
}

// Booleans and texts in an array are passed over even when ValuesCount is set. A null array counts
// as no numbers.
void TNumberListAggregate::AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) {
  const size_t before = numbers_.size();
  if (array != nullptr) {
    const bool dates1904 = ThreadDates1904();
    for (const auto& row : *array) {
      for (const TSingleFormulaValue& item : row) {
        if (item.Kind == TFormulaValueKind::Number) numbers_.push_back(item.Number);
        else if (item.Kind == TFormulaValueKind::DateTime) numbers_.push_back(DateTimeToSerial(dates1904, item.Number));
        else if (item.Kind == TFormulaValueKind::Error && !skipErrors_) return result.SetError(int32_t(item.Number));
      }
    }
  }
  result.SetAverage(0, int64_t(numbers_.size() - before));
}

int32_t AddTypedNumber(const TFormulaValue& value, const TStatRules& rules, std::vector<double>& numbers) {
  if (value.IsError()) return value.AsError();
  if (value.IsAverage()) return kNoError;  // a range or an array, already added
  // Settled before the empty test, so a missing argument adds 0 whatever TypedEmptyFails says.
  if (value.IsMissingArg()) return numbers.push_back(0), kNoError;
  if (value.IsEmpty()) return rules.TypedEmptyFails ? kErrorValue : kNoError;
  if (value.IsString() && !rules.TypedTextCounts) return kNoError;
  if (value.IsBoolean() && rules.TypedBooleanFails) return kErrorValue;
  TFormulaValue serial;
  // Dates become serials first, so that the tests below need to handle only numbers, booleans and
  // texts.
  FormulaValueDateToSerial(value, ThreadDates1904(), serial);
  double number = 0;
  if (serial.IsNumber()) number = serial.AsNumber();
  else if (serial.IsBoolean()) number = serial.AsBoolean() ? 1 : 0;
  else if (!serial.IsString() || !TryConvertToNumber(serial, number)) return kErrorValue;
  numbers.push_back(number);
  return kNoError;
}

bool CollectStatNumbers(int32_t count, const TStatRules& rules, TParsedTokenList& list, TWorkbookInfo& info,
                        TCalcState& calcState, uint8_t options, std::vector<double>& numbers, TFormulaValue& result) {
  TNumberListAggregate aggregate(numbers, rules, calcState.IgnoreErrors);
  TFormulaValue value;
  int32_t firstError = kNoError;
  std::vector<size_t> operandStarts;  // where each operand's numbers begin, last operand first
  // The operands come last first: the first one in error in the formula's order is the result.
  for (int32_t i = 0; i < count; ++i) {
    operandStarts.push_back(numbers.size());
    list.EvaluateNextWithAggregate(info, &aggregate, calcState, options, value);
    // An operand can still come back as an array; folding it here turns it into an Average, which
    // AddTypedNumber then leaves alone.
    if (value.IsArray()) {
      TFormulaValue folded;
      aggregate.AggregateArray(value.ToArray(), folded);
      value = folded;
    }
    const int32_t error = AddTypedNumber(value, rules, numbers);
    // The loop carries on after an error, so all count operands are taken from the token list and
    // a later pass, nearer the formula's start, can replace the error.
    if (error != kNoError) firstError = error;
  }
  // Operands (1, 2) and 3 were gathered as 3, 1, 2 with starts 0 and 1; copying the segments from
  // the last start back to the first gives 1, 2, 3. Numbers the caller had in the list beforehand
  // stay in front.
  if (rules.FormulaOrder && operandStarts.size() > 1) {
    std::vector<double> ordered;
    ordered.reserve(numbers.size());
    ordered.insert(ordered.end(), numbers.begin(), numbers.begin() + std::ptrdiff_t(operandStarts[0]));
    for (size_t i = operandStarts.size(); i-- > 0;) {
      const size_t end = i + 1 < operandStarts.size() ? operandStarts[i + 1] : numbers.size();
      ordered.insert(ordered.end(), numbers.begin() + std::ptrdiff_t(operandStarts[i]),
                     numbers.begin() + std::ptrdiff_t(end));
    }
    numbers = std::move(ordered);
  }
  if (firstError == kNoError) return true;
  result.SetError(firstError);
  return false;
}

// An empty list gives 0 / 0, which is NaN, so callers must check the size first.
double MeanOf(const std::vector<double>& numbers) {
  double sum = 0;
  for (double x : numbers) sum += x;
  return sum / double(numbers.size());
}

// For 1, 2, 6 with mean 3, power 1 gives 2 + 1 + 3 = 6, power 2 gives 14 and power 3 gives -8 - 1
// + 27 = 18. Any power other than 1, 2 or 3 is computed as the fourth.
double SumOfDeviations(const std::vector<double>& numbers, double mean, int32_t power) {
  double sum = 0;
  for (double x : numbers) {
    const double d = x - mean;
    switch (power) {
      case 1: sum += std::fabs(d); break;
      case 2: sum += d * d; break;
      case 3: sum += d * d * d; break;
      default: sum += (d * d) * (d * d); break;
    }
  }
  return sum;
}

double OrderedAt(std::vector<double>& numbers, size_t index, double* next) {
  // Nothing after index is now smaller than the number at index, so the least of that tail is the
  // next in order: for 5, 1, 4, 2 and index 1 the answer is 2 and next is 4. The index must be
  // below the size; at the last index next keeps its old value.
  std::nth_element(numbers.begin(), numbers.begin() + std::ptrdiff_t(index), numbers.end());
  if (next != nullptr && index + 1 < numbers.size())
    *next = *std::min_element(numbers.begin() + std::ptrdiff_t(index + 1), numbers.end());
  return numbers[index];
}

}  // namespace Vexilo
