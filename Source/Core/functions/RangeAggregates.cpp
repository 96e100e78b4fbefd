/*
 * Folds cell blocks, arrays and the two sides of a union into one value for the counting, summing,
 * extreme, product and logical functions. AggregateRange walks the stored cells of a block,
 * AggregateArray the elements of an array, and CombineValues merges two values folded earlier.
 * What a fold has to pass on travels in the result itself: an Average value carries a sum and a
 * count, and an empty value from an extreme or product says that no number was met. Running totals
 * live in local variables, because the instances at the end are shared by all callers.
 */
#include "Core/functions/RangeAggregates.h"

#include <algorithm>

#include "Core/cells/CellValue.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/AverageValue.h"
#include "Core/formula/CalcState.h"
#include "Core/formula/FormulaDates.h"
#include "Core/formula/RangeHelpers.h"
#include "Core/formula/WorkbookInfo.h"
#include "Core/functions/StoredCellWalk.h"
#include "Core/workbook/EvaluationWorkbook.h"

namespace Vexilo {

namespace {

// Visits the elements of an array in row order; visit answers false to stop.
template <class TVisit>
void WalkArray(const TFormulaArrayPtr& array, TVisit&& visit) {
  // A null array has no elements, so each fold gives the answer it has for nothing found.
  if (array == nullptr) return;
  for (const auto& row : *array)
    for (const TSingleFormulaValue& item : row)
      if (!visit(item)) return;
}

// The same over the elements of an array, handing on the numbers only.
template <class TFold>
int32_t FoldArrayUntilError(const TFormulaArrayPtr& array, TFold&& fold) {
  int32_t error = kNoError;
  // The first error in row order ends the walk. Numbers before it have already been folded, so
  // callers must test the returned code before using their total.
  WalkArray(array, [&](const TSingleFormulaValue& item) {
    if (item.Kind == TFormulaValueKind::Number) fold(item.Number);
    if (item.Kind != TFormulaValueKind::Error) return true;
    error = int32_t(item.Number);
    return false;
  });
  return error;
}

bool IsEmptyElement(const TSingleFormulaValue& item) {
  return item.Kind == TFormulaValueKind::Empty || item.Kind == TFormulaValueKind::MissingArg;
}

// The error of a union's sides: the left one's (second), then the right one's (first).
bool TakeSideError(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) {
  // True tells the caller that result is already set and the merge is over.
  if (second.IsError()) return result = second, true;
  if (first.IsError()) return result = first, true;
  return false;
}

// A side of a union as a number: empty counts as emptyValue; false when it does not read.
bool SideNumber(const TFormulaValue& side, double emptyValue, double& number) {
  if (side.IsEmpty()) return number = emptyValue, true;
  // Only the sum of an Average side is used and its count is dropped, which is how the squares of
  // SUMSQ, stored with count 0, are read back.
  if (side.IsAverage()) return number = side.AsAverage().Number, true;
  return TryGetNumber(side, number);
}

// Value kinds that count with the "A" functions: booleans 1 or 0, texts 0.
bool ReadCountedValue(const TVisitedValue& value, double& number) {
  // Empty cells and errors answer false and leave number as it was.
  switch (value.Kind) {
    case TFormulaValueKind::Number: number = value.Number; return true;
    case TFormulaValueKind::Boolean: number = value.Number != 0 ? 1 : 0; return true;
    case TFormulaValueKind::StringValue: number = 0; return true;
    default: return false;
  }
}

}  // namespace

// ---- counting ----

void TCountAggregate::AggregateRange(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState,
                                     uint8_t options, TFormulaValue& result) {
  int64_t count = 0;
  bool aborted = false;
  WalkStoredCells(info, block.Ordered(), calcState, options,
                  [&](const TVisitedValue& value) {
                    // Errors are passed over before the abort test, so an error cell neither
                    // counts nor stops the walk.
                    if (value.Kind == TFormulaValueKind::Error) return true;
                    // The assignment records why the walk stops, and its negation is the false
                    // that stops it.
                    if (calcState.Aborted) return !(aborted = true);
                    if (value.Kind == TFormulaValueKind::Number) ++count;
                    return true;
                  });
  if (aborted) return result.SetError(kErrorNA);
  // The count travels in an Average value with sum 0, the form CombineValues adds up.
  result.SetAverage(0, count);
}

void TCountAggregate::CombineValues(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) {
  if (TakeSideError(first, second, result)) return;
  if (first.IsAverage() && second.IsAverage()) {
    const TSingleFormulaValue a = first.AsAverage(), b = second.AsAverage();
    // Sums and counts are added separately, which the averages that inherit this method depend on.
    // Sides holding 1, 2 and 6 arrive as (3, 2) and (6, 1) and give (9, 3), an average of 3;
    // averaging the two averages 1.5 and 6 would give 3.75.
    const TAverageValue sum = TAverageValue::Add({a.Number, a.Count}, {b.Number, b.Count});
    return result.SetAverage(sum.Sum, sum.Count);
  }
  if (first.IsEmpty()) return void(result = second);
  if (second.IsEmpty()) return void(result = first);
  // Reached when neither side is empty and at least one is not an Average value, such as a plain
  // number.
  result.SetError(kErrorValue);
}

void TCountAggregate::AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) {
  int64_t count = 0;
  WalkArray(array, [&](const TSingleFormulaValue& item) {
    if (item.Kind == TFormulaValueKind::Number) ++count;
    return true;
  });
  result.SetAverage(0, count);
}

void TCountAAggregate::AggregateRange(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState,
                                      uint8_t options, TFormulaValue& result) {
  const TCellBlock ordered = block.Ordered();
  int64_t count = 0;
  bool aborted = false;
  // The walk answers how many cells it reached, and the blank count needs that for the rest. In a
  // block of 10 cells where it reaches 4, one of them blank, the result is 1 + (10 - 4) = 7.
  const int64_t reached = WalkStoredCells(info, ordered, calcState, options, [&](const TVisitedValue& value) {
    const bool isError = value.Kind == TFormulaValueKind::Error;
    // COUNTBLANK drops errors here; COUNTA lets them through and counts them below, as their kind
    // is not Empty.
    if (isError && CountBlanks) return true;
    if (calcState.Aborted) return !(aborted = true);
    // An empty text is blank for COUNTBLANK, yet COUNTA counts it too, since it only leaves out
    // the kind Empty.
    const bool blank = value.Kind == TFormulaValueKind::Empty || value.IsEmptyText();
    if (CountBlanks ? blank : value.Kind != TFormulaValueKind::Empty) ++count;
    return true;
  });
  // Has to come before the subtraction: an aborted walk reached too few cells, and the rest would
  // be taken for blanks.
  if (aborted) return result.SetError(kErrorNA);
  // The cells the walk never reached (not stored, beyond the last row, hidden) are blank.
  if (CountBlanks) count += ordered.CellCount() - reached;
  result.SetAverage(0, count);
}

void TCountAAggregate::AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) {
  int64_t count = 0;
  WalkArray(array, [&](const TSingleFormulaValue& item) {
    // An array holds all its elements, so nothing is added by subtraction. A missing argument
    // counts as blank, like an empty element.
    const bool blank = IsEmptyElement(item) || (item.Kind == TFormulaValueKind::StringValue && item.Text.empty());
    if (CountBlanks ? blank : !IsEmptyElement(item)) ++count;
    return true;
  });
  result.SetAverage(0, count);
}

// ---- sums and averages ----

void TSumAggregate::AggregateRange(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState,
                                   uint8_t options, TFormulaValue& result) {
  double sum = 0;
  const int32_t error = FoldUntilFirstError(info, block.Ordered(), calcState, options, [&](const TVisitedValue& value) {
    if (value.Kind == TFormulaValueKind::Number) sum += value.Number;
  });
  if (error != kNoError) return result.SetError(error);
  // A block without numbers sums to the number 0, not to an empty value as the extremes and the
  // product do.
  result.SetNumber(sum);
}

void TSumAggregate::CombineValues(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) {
  if (TakeSideError(first, second, result)) return;
  double a = 0, b = 0;
  // A side that is neither empty nor an Average and cannot be read as a number makes the whole
  // union #VALUE!.
  if (!SideNumber(first, 0, a) || !SideNumber(second, 0, b)) return result.SetError(kErrorValue);
  result.SetNumber(a + b);
}

void TSumAggregate::AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) {
  double sum = 0;
  const int32_t error = FoldArrayUntilError(array, [&](double number) { sum += number; });
  if (error != kNoError) return result.SetError(error);
  result.SetNumber(sum);
}

void TAverageAggregate::AggregateRange(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState,
                                       uint8_t options, TFormulaValue& result) {
  double sum = 0;
  int64_t count = 0;
  const int32_t error = FoldUntilFirstError(info, block.Ordered(), calcState, options, [&](const TVisitedValue& value) {
    // AVERAGEA reads TRUE as 1 in ranges, as MINA, MAXA and the statistics do.
    double number = value.Number;
    // For the cells 4, TRUE and a text, AVERAGE keeps only the 4 and gives (4, 1), while AVERAGEA
    // gives (5, 3), the text adding 0 to the sum but 1 to the count.
    if (CountValues ? !ReadCountedValue(value, number) : value.Kind != TFormulaValueKind::Number) return;
    sum += number;
    ++count;
  });
  if (error != kNoError) return result.SetError(error);
  // The sum is left undivided so that the sides of a union can still be merged. A block with
  // nothing to count gives (0, 0), so whoever divides has to handle the zero count.
  result.SetAverage(sum, count);
}

void TAverageAggregate::AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) {
  double sum = 0;
  int64_t count = 0;
  // The visitor always answers true, so an error element is skipped and does not become the
  // result, as it does in AggregateRange.
  WalkArray(array, [&](const TSingleFormulaValue& item) {
    if (item.Kind != TFormulaValueKind::Number) return true;
    sum += item.Number;
    ++count;
    return true;
  });
  result.SetAverage(sum, count);
}

// ---- extremes and products ----

namespace {

// The running extreme or product of a fold: empty until a number arrives.
struct TRunning {
  // Has no meaning until Found is set; the pair keeps a real 0 apart from no number at all.
  double Value = 0;
  bool Found = false;
  // An error outranks any value found before it. Without one, result is cleared explicitly, so
  // nothing it held earlier can pass for an answer.
  void Answer(int32_t error, TFormulaValue& result) const {
    if (error != kNoError) return result.SetError(error);
    if (Found) result.SetNumber(Value);
    else result.Clear();
  }
};

void TakeExtreme(TRunning& running, bool isMax, double number) {
  // The first number is taken whatever it is, so no starting limit is needed, and an equal number
  // changes nothing. The negated >= is not the same as < once a NaN is involved: the maximum then
  // takes the new number, while the minimum keeps the one it has.
  if (!running.Found || (isMax ? !(running.Value >= number) : running.Value > number)) running.Value = number;
  running.Found = true;
}

void TakeProduct(TRunning& running, double number) {
  // The first number replaces Value instead of multiplying it, as Value starts at 0 and would hold
  // the product there.
  running.Value = running.Found ? running.Value * number : number;
  running.Found = true;
}

}  // namespace

void TExtremeAggregate::AggregateRange(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState,
                                       uint8_t options, TFormulaValue& result) {
  TRunning running;
  const int32_t error = FoldUntilFirstError(info, block.Ordered(), calcState, options, [&](const TVisitedValue& value) {
    double number = value.Number;
    // For the cells 3, 5 and a text, MIN finds 3, while MINA reads the text as 0 and finds 0.
    if (CountValues ? !ReadCountedValue(value, number) : value.Kind != TFormulaValueKind::Number) return;
    TakeExtreme(running, IsMax, number);
  });
  running.Answer(error, result);
}

void TExtremeAggregate::CombineValues(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) {
  if (TakeSideError(first, second, result)) return;
  // An empty side means no number was found there, so the other side is the answer. Read as 0 it
  // would win a MIN against 5 or a MAX against -5.
  if (first.IsEmpty()) return void(result = second);
  if (second.IsEmpty()) return void(result = first);
  double a = 0, b = 0;
  if (!TryGetNumber(first, a) || !TryGetNumber(second, b)) return result.SetError(kErrorValue);
  result.SetNumber(IsMax ? std::max(a, b) : std::min(a, b));
}

// Errors in an array are passed over by MIN and MAX.
void TExtremeAggregate::AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) {
  TRunning running;
  WalkArray(array, [&](const TSingleFormulaValue& item) {
    if (item.Kind == TFormulaValueKind::Number) TakeExtreme(running, IsMax, item.Number);
    return true;
  });
  running.Answer(kNoError, result);
}

void TProductAggregate::AggregateRange(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState,
                                       uint8_t options, TFormulaValue& result) {
  TRunning running;
  const int32_t error = FoldUntilFirstError(info, block.Ordered(), calcState, options, [&](const TVisitedValue& value) {
    if (value.Kind == TFormulaValueKind::Number) TakeProduct(running, value.Number);
  });
  // With no number in the block the answer is empty, not 0 or 1, and CombineValues can then treat
  // that side as neutral.
  running.Answer(error, result);
}

void TProductAggregate::CombineValues(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) {
  if (TakeSideError(first, second, result)) return;
  double a = 1, b = 1;
  // An empty side counts as 1, the neutral factor, so an empty side and 6 give 6; the 0 used by
  // the sums would wipe out the product.
  if (!SideNumber(first, 1, a) || !SideNumber(second, 1, b)) return result.SetError(kErrorValue);
  result.SetNumber(a * b);
}

void TProductAggregate::AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) {
  TRunning running;
  // Unlike the extremes over an array, a product stops at the first error element and returns it.
  const int32_t error = FoldArrayUntilError(array, [&](double number) { TakeProduct(running, number); });
  running.Answer(error, result);
}

void TSumSqAggregate::AggregateRange(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState,
                                     uint8_t options, TFormulaValue& result) {
  double sum = 0;
  const int32_t error = FoldUntilFirstError(info, block.Ordered(), calcState, options, [&](const TVisitedValue& value) {
    if (value.Kind == TFormulaValueKind::Number) sum += value.Number * value.Number;
  });
  if (error != kNoError) return result.SetError(error);
  // The count of 0 is not a number of cells; the Average kind alone marks the value as already
  // squared.
  result.SetAverage(sum, 0);
}

void TSumSqAggregate::CombineValues(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) {
  if (TakeSideError(first, second, result)) return;
  double a = 0, b = 0;
  if (!SideNumber(first, 0, a) || !SideNumber(second, 0, b)) return result.SetError(kErrorValue);
  // The sides are sums of squares already and are only added: 2 and 3 on one side with 4 on the
  // other arrive as 13 and 16 and give 29. The result stays an Average value so that it can be
  // merged again.
  result.SetAverage(a + b, 0);
}

void TSumSqAggregate::AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) {
  double sum = 0;
  const int32_t error = FoldArrayUntilError(array, [&](double number) { sum += number * number; });
  if (error != kNoError) return result.SetError(error);
  result.SetAverage(sum, 0);
}

// ---- logical ----

// Numbers and booleans of a reference or an array are logical values; its texts (even "TRUE") and
// empty cells are passed over. A fold that met no logical value is an empty Average value (no sum,
// no count), so that the function can tell a reference without any (passed over, as AND(TRUE,E33)
// is TRUE) from an empty value a function gave (FALSE) and from a #VALUE! of its own.
void TLogicalAggregate::AggregateRange(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState,
                                       uint8_t options, TFormulaValue& result) {
  // decided means that a value settled the answer, hasLogical that there was at least one value to
  // judge.
  bool decided = false, hasLogical = false, aborted = false;
  // A decided answer does not end the walk: an error anywhere in the block is the result.
  const int32_t error = FoldUntilFirstError(info, block.Ordered(), calcState, options, [&](const TVisitedValue& value) {
    if (calcState.Aborted) return !(aborted = true);
    if (value.Kind != TFormulaValueKind::Number && value.Kind != TFormulaValueKind::Boolean) return true;
    hasLogical = true;
    // One test serves both functions: a nonzero value settles OR and a zero settles AND. Over 1,
    // 0, 5 the 0 settles AND, and the answer is FALSE.
    if ((value.Number != 0) == IsOr) decided = true;
    return true;
  });
  // The order ranks the outcomes: an error, then an abort, then a settled answer. Testing decided
  // first would hide an error met later in the block.
  if (error != kNoError) return result.SetError(error);
  if (aborted) return result.SetError(kErrorNA);
  // The settling value equals IsOr, TRUE for OR and FALSE for AND; if values were met but none
  // settled it, the answer is the opposite.
  if (decided) return result.SetBoolean(IsOr);
  if (hasLogical) return result.SetBoolean(!IsOr);
  result.SetAverage(0, 0);
}

void TLogicalAggregate::CombineValues(const TFormulaValue& first, const TFormulaValue& second, TFormulaValue& result) {
  if (TakeSideError(first, second, result)) return;
  // An Average here stands for a side without any logical value, so it gives way to the other
  // side. If both are such, second is passed on and still says that nothing was found.
  if (first.IsEmpty() || first.IsAverage()) return void(result = second);
  if (second.IsEmpty() || second.IsAverage()) return void(result = first);
  bool a = false, b = false;
  // Both sides have to read as booleans, even when the first alone would settle the answer.
  if (!TryGetBoolean(first, a) || !TryGetBoolean(second, b)) return result.SetError(kErrorValue);
  result.SetBoolean(IsOr ? (a || b) : (a && b));
}

void TLogicalAggregate::AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) {
  bool decided = false, hasLogical = false;
  int32_t error = kNoError;
  WalkArray(array, [&](const TSingleFormulaValue& item) {
    if (item.Kind == TFormulaValueKind::Error) {
      // The first error in row order ends the walk and wins even when an earlier element had
      // settled the answer.
      error = int32_t(item.Number);
      return false;
    }
    if (item.Kind != TFormulaValueKind::Number && item.Kind != TFormulaValueKind::Boolean) return true;
    hasLogical = true;
    if ((item.Number != 0) == IsOr) decided = true;
    return true;
  });
  if (error != kNoError) return result.SetError(error);
  if (decided) return result.SetBoolean(IsOr);
  if (hasLogical) return result.SetBoolean(!IsOr);
  result.SetAverage(0, 0);
}

// ---- the shared instances ----

TCountAggregate& CountAggregate() { static TCountAggregate instance; return instance; }
// Each instance is built on the first call and lives until the program ends, so callers may keep
// the reference but must not delete it. The flags are const and the folds store nothing in the
// object, so nested evaluations can use the same instance.
TCountAAggregate& CountAAggregate() { static TCountAAggregate instance(false); return instance; }
// The same class as COUNTA with its flag turned around, so a change to TCountAAggregate affects
// both functions.
TCountAAggregate& CountBlankAggregate() { static TCountAAggregate instance(true); return instance; }
TSumAggregate& SumAggregate() { static TSumAggregate instance; return instance; }
TAverageAggregate& AverageAggregate() { static TAverageAggregate instance(false); return instance; }
TAverageAggregate& AverageAAggregate() { static TAverageAggregate instance(true); return instance; }
TMinAggregate& MinAggregate() { static TMinAggregate instance(false); return instance; }
// Here the flag means that booleans and texts count; the direction of the comparison is fixed by
// TMinAggregate and TMaxAggregate.
TMinAggregate& MinAAggregate() { static TMinAggregate instance(true); return instance; }
TMaxAggregate& MaxAggregate() { static TMaxAggregate instance(false); return instance; }
TMaxAggregate& MaxAAggregate() { static TMaxAggregate instance(true); return instance; }
TProductAggregate& ProductAggregate() { static TProductAggregate instance; return instance; }
TSumSqAggregate& SumSqAggregate() { static TSumSqAggregate instance; return instance; }
TAndAggregate& AndAggregate() { static TAndAggregate instance; return instance; }
TOrAggregate& OrAggregate() { static TOrAggregate instance; return instance; }

}  // namespace Vexilo
