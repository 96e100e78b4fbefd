/*
 * Ranks and counts numbers against a data set in one pass, and adds a few closed-form calculations
 * at the end. The Evaluate methods take their operands from the token list last first, so each one
 * that fails early must skip the operands it has not read, or the list would stand at the wrong
 * place. Stored cells reach the code through WalkStoredCells, whose visitor returns true to go on
 * and false to stop, and only running counts and neighbours are kept. FREQUENCY instead hands the
 * list an aggregate of its own that does the counting.
 */
#include "Core/functions/RankFunctions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/ArgumentReaders.h"
#include "Core/formula/ArrayAggregate.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/functions/StoredCellWalk.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {

// An operand read as a number (TryGetNumber, or as an integer); false with the error as the
// result, the operands before it (skip of them) passed over.
bool ReadNumberOperand(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                       int32_t skip, bool integer, double& number, TFormulaValue& result) {
  TFormulaValue value;
  list.EvaluateNext(info, calcState, options, value);
  int32_t error = kNoError, whole = 0;
  // An error value in the operand passes through unchanged, a failed integer read reports the code
  // TryGetInteger left, and a failed number read gives #VALUE!.
  if (value.IsError()) error = value.AsError();
  else if (integer && TryGetInteger(value, whole, error)) return number = whole, true;
  else if (!integer && !TryGetNumber(value, number)) error = kErrorValue;
  if (error == kNoError) return true;
  // The caller returns at once on false, so the operands it would have read next are passed over
  // here.
  list.SkipOperands(skip);
  result.SetError(error);
  return false;
}

// The workbook info for a range of another workbook (a copy), or the formula's own.
TWorkbookInfo& InfoFor(TWorkbookInfo& info, IEvaluationWorkbook* workbook, std::unique_ptr<TWorkbookInfo>& copy) {
  // The returned reference may point into copy, so the caller must keep copy alive until its walk
  // is done.
  if (workbook == nullptr || workbook == info.Workbook) return info;
  copy = info.Clone();
  copy->Workbook = workbook;
  return *copy;
}

}  // namespace

// ---- RANK ----

void TRankToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                          uint8_t options, TFormulaValue& result) {
  double order = 0;
  // Order comes first because it is the last operand; ref and number are still unread, hence the
  // skip of 2.
  if (ArgCount == 3 && !ReadNumberOperand(list, info, calcState, options, 2, true, order, result)) return;
  TFormulaArrayPtr array;
  std::vector<TAddress> addresses;
  int32_t code = EvaluateRangeArg(list, info, calcState, false, kErrorNA, array, addresses, options);
  // A successful read without any address has no cells to rank among, so it becomes #REF!.
  if (code == kNoError && addresses.empty()) code = kErrorRef;
  if (code != kNoError) {
    list.SkipNext();
    return result.SetError(code);
  }
  double x = 0;
  if (!ReadNumberOperand(list, info, calcState, options, 0, false, x, result)) return;
  // Every cell counts, hidden or not; errors are passed over like texts.
  const std::unique_ptr<TCalcState> state = calcState.Clone();
  // The flags are set on a clone, so the caller's own state keeps its settings for the rest of the
  // formula.
  state->SkipHiddenRows = false;
  state->IgnoreErrors = true;
  int64_t rank = 1;
  bool found = false;
  // Addresses come in pairs, the two corners of each area, and rank and found run on across all
  // the areas.
  for (size_t i = 0; i + 1 < addresses.size(); i += 2) {
    const TAddress& first = addresses[i];
    const TAddress& last = addresses[i + 1];
    if (first.Workbook != last.Workbook) return result.SetError(kErrorRef);
    std::unique_ptr<TWorkbookInfo> copy;
    WalkStoredCells(InfoFor(info, first.Workbook, copy),
                    Normalized(first.Sheet, last.Sheet, first.Row, first.Col, last.Row, last.Col), *state, options,
                    [&](const TVisitedValue& value) {
                      if (!value.IsNumber()) return true;
                      // Only strictly better numbers raise the rank, so equal ones share it: 3
                      // among 5, 3, 3, 1 ranks 2, and the number after them, 1, ranks 4.
                      if (value.Number == x) found = true;
                      else if (order == 0 ? value.Number > x : value.Number < x) ++rank;
                      return true;
                    });
  }
  if (!found) return result.SetError(kErrorNA);
  result.SetNumber(double(rank));
}

// ---- PERCENTRANK ----

namespace {

// The neighbours of x among the numbers seen and the count below it.
struct TPercentRankStats {
  int64_t Total = 0;
  int64_t Below = 0;
  double Low = 0;
  double High = 0;
  bool HasLow = false;
  bool HasHigh = false;

  void Add(double v, double x) {
    if (v < x) {
      if (!HasLow || v > Low) Low = v;
      ++Below;
      HasLow = true;
    } else if (v == x) {
      // Equal numbers count in Total but not in Below, so duplicates of x do not raise its own
      // rank.
      Low = High = v;
      HasLow = HasHigh = true;
    } else {
      if (!HasHigh || v < High) High = v;
      HasHigh = true;
    }
    ++Total;
  }

  void Result(double significance, double x, TFormulaValue& result) const {
    // Without a number on both sides, or x itself, x lies outside the data, or there are no
    // numbers at all.
    if (!HasLow || !HasHigh) return result.SetError(kErrorNA);
    // The single number is x itself; this must come before the division by n - 1, which would be
    // 0.
    if (Below == 0 && Total == 1) return result.SetNumber(1);
    const double n = double(Total), b = double(Below);
    double r = b / (n - 1);
    // When x falls between two numbers, High stands at b / (n - 1) and Low one step lower, and r
    // is interpolated between them. For x = 3 in 1, 2, 4, 5, b is 2, High stands at 2/3, Low at
    // 1/3, and r is 0.5.
    if (High > Low) r -= (High - x) / (High - Low) * (r - (b - 1) / (n - 1));
    const double m = std::pow(10.0, FloorDouble(significance));
    // A large significance makes the power of ten infinite, which ends as #DIV/0!.
    if (!(m > 0) || !std::isfinite(m)) return result.SetError(kErrorDiv0);
    // The decimals are cut, not rounded: x = 4 in 1, 2, 4, 5 gives 2/3, which becomes 0.666 with
    // significance 3.
    SetCheckedNumber(result, FloorDouble(r * m) / m);
  }
};

}  // namespace

void TPercentRankToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                                 uint8_t options, TFormulaValue& result) {
  double significance = 3;
  if (ArgCount == 3) {
    if (!ReadNumberOperand(list, info, calcState, options, 2, true, significance, result)) return;
    if (significance <= 0) {
      // Both x and the data are still unread at this point.
      list.SkipOperands(2);
      return result.SetError(kErrorNum);
    }
  }
  double x = 0;
  if (!ReadNumberOperand(list, info, calcState, options, 1, false, x, result)) return;
  TFormulaArrayPtr array;
  TAddress first, last;
  const int32_t code = EvaluateSingleRangeArg(list, info, calcState, true, kErrorNA, array, first, last, options);
  if (code != kNoError) return result.SetError(code);
  TPercentRankStats stats;
  // A non-null array holds the data itself; otherwise first and last are the corners of a
  // reference to walk. Both branches pass over texts and errors.
  if (array != nullptr) {
    for (const auto& row : *array)
      for (const TSingleFormulaValue& item : row)
        if (item.Kind == TFormulaValueKind::Number) stats.Add(item.Number, x);
  } else {
    std::unique_ptr<TWorkbookInfo> copy;
    const std::unique_ptr<TCalcState> state = calcState.Clone();
    state->IgnoreErrors = true;
    WalkStoredCells(InfoFor(info, first.Workbook, copy),
                    Normalized(first.Sheet, last.Sheet, first.Row, first.Col, last.Row, last.Col), *state, options,
                    [&](const TVisitedValue& value) {
                      if (value.IsNumber()) stats.Add(value.Number, x);
                      return true;
                    });
  }
  stats.Result(significance, x, result);
}

// ---- FREQUENCY ----

namespace {

// Counts the numbers it folds into the bins: one count per bin in the bins' own order, and one
// for the numbers above every bin. What it folded is answered as an Average value.
class TFrequencyAggregate : public TBaseAggregate {
 public:
  struct TBin {
    double Value;
    size_t Position;  // among the numeric bins, in the order they are written
  };

  // The extra last count is for numbers above every bin. Sorting moves the bins but not their
  // Position, so counts_ stays in the written order.
  explicit TFrequencyAggregate(std::vector<TBin> bins) : bins_(std::move(bins)), counts_(bins_.size() + 1, 0) {
    // Bins of equal value keep their written order: the first one written takes the count.
    std::stable_sort(bins_.begin(), bins_.end(), [](const TBin& a, const TBin& b) { return CompareDouble(a.Value, b.Value) < 0; });
  }

  void AggregateRange(TWorkbookInfo& info, const TCellBlock& block, TCalcState& calcState, uint8_t options,
                      TFormulaValue& result) override {
    int32_t error = kNoError;
    WalkStoredCells(info, block.Ordered(), calcState, options,
                    [&](const TVisitedValue& value) {
                      if (value.IsNumber()) Count(value.Number);
                      if (value.Kind != TFormulaValueKind::Error) return true;
                      // For an error cell the Number field carries the error code; returning false
                      // ends the walk at the first one.
                      error = int32_t(value.Number);
                      return false;
                    });
    if (error != kNoError) return result.SetError(error);
    // The zeros mean nothing: the Average kind only tells Evaluate that the data went through this
    // aggregate.
    result.SetAverage(0, 0);
  }
  // Several areas are not counted.
  void CombineValues(const TFormulaValue&, const TFormulaValue&, TFormulaValue& result) override {
    result.SetError(kErrorNA);
  }
  void AggregateArray(const TFormulaArrayPtr& array, TFormulaValue& result) override {
    if (array != nullptr) {
      for (const auto& row : *array) {
        for (const TSingleFormulaValue& item : row) {
          if (item.Kind == TFormulaValueKind::Error) return result.SetError(int32_t(item.Number));
          if (item.Kind == TFormulaValueKind::Number) Count(item.Number);
        }
      }
    }
    result.SetAverage(0, 0);
  }

  TFormulaValue CountsColumn() const {
    TFormulaArrayPtr column = CreateFormulaArray(int32_t(counts_.size()), 1);
    for (size_t i = 0; i < counts_.size(); ++i) (*column)[i][0] = TSingleFormulaValue::CreateNumber(double(counts_[i]));
    return TFormulaValue::FromArray(column);
  }

 private:
  // The first bin, in order of value, not below v.
  void Count(double v) {
    // With bins written 10, 5 the sorted order is 5, 10: 7 lands on 10 and adds to count 0, 5
    // lands on 5 and adds to count 1, and 12 passes both and adds to count 2.
    const auto bin = std::lower_bound(bins_.begin(), bins_.end(), v,
                                      [](const TBin& b, double value) { return CompareDouble(b.Value, value) < 0; });
    ++counts_[bin == bins_.end() ? bins_.size() : bin->Position];
  }

  // Must stay declared before counts_, whose initializer reads the size of bins_.
  std::vector<TBin> bins_;
  std::vector<int64_t> counts_;
};

}  // namespace

void TFrequencyToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                               uint8_t options, TFormulaValue& result) {
  TFormulaValue binsValue;
  list.EvaluateNextWithAggregate(info, &ArrayAggregate(), calcState, options, binsValue);
  std::vector<TFrequencyAggregate::TBin> bins;
  bool binError = false;
  auto takeBin = [&](const TSingleFormulaValue& item) {
    // Position is the number of bins taken so far, so texts and empty items leave no gap in the
    // result column.
    if (item.Kind == TFormulaValueKind::Error) binError = true;
    else if (item.Kind == TFormulaValueKind::Number) bins.push_back({item.Number, bins.size()});
  };
  if (binsValue.IsArray()) {
    for (const auto& row : *binsValue.ToArray())
      for (const TSingleFormulaValue& item : row) takeBin(item);
  } else {
    takeBin(binsValue.ToSingle());
  }
  if (binError) {
    list.SkipNext();
    return result.SetError(kErrorNA);
  }
  // Without numeric bins a single bin of 0 is used, giving two counts: numbers up to 0 and numbers
  // above it.
  if (bins.empty()) bins.push_back({0, 0});
  TFrequencyAggregate aggregate(std::move(bins));
  TFormulaValue data;
  list.EvaluateNextWithAggregate(info, &aggregate, calcState, options, data);
  // Data that arrives as an array is folded here, which turns data into an Average value or an
  // error.
  if (data.IsArray()) aggregate.AggregateArray(data.ToArray(), data);
  if (data.IsError()) return void(result = data);
  // Data that is neither a reference nor an array, such as a single typed number, was never
  // counted.
  if (!data.IsAverage()) return result.SetError(kErrorNA);
  result = aggregate.CountsColumn();
}

// ---- one-number statistics ----

void TFisherToken::CalcNumber(TFormulaValue& result, double x) const {
  // At -1 and 1 the logarithm has no finite value, and beyond them its argument is negative.
  if (x <= -1 || x >= 1) return result.SetError(kErrorNum);
  SetCheckedNumber(result, std::log((1 + x) / (1 - x)) / 2);
}

// (e^2y - 1) / (e^2y + 1), which tanh gives without overflowing for large y.
void TFisherInvToken::CalcNumber(TFormulaValue& result, double y) const { SetCheckedNumber(result, std::tanh(y)); }

namespace {

// The number and the significance (1 when left out) of the roundings to a multiple.
void NumberAndMultiple(const std::vector<double>& numbers, double& number, double& multiple) {
  // The numbers are held last operand first, so with two of them the significance is at 0 and the
  // number at 1.
  number = numbers.size() == 1 ? numbers[0] : numbers[1];
  multiple = numbers.size() == 1 ? 1 : std::fabs(numbers[0]);
}

}  // namespace

void TCeilingPreciseToken::CalcNumbers(const std::vector<double>& numbers, TFormulaValue& result) const {
  double number = 0, multiple = 0;
  NumberAndMultiple(numbers, number, multiple);
  // A zero multiple is answered here, before it could be divided by.
  if (number == 0 || multiple == 0) return result.SetNumber(0);
  // Negating twice turns the floor into a ceiling: with multiple 2, 4.3 gives 6 and -4.3 gives -4.
  // Adding 0.0 turns a negative zero, as from -0.5 with multiple 1, into plain 0.
  SetCheckedNumber(result, -multiple * FloorDouble(-number / multiple) + 0.0);
}

void TFloorPreciseToken::CalcNumbers(const std::vector<double>& numbers, TFormulaValue& result) const {
  double number = 0, multiple = 0;
  NumberAndMultiple(numbers, number, multiple);
  if (number == 0 || multiple == 0) return result.SetNumber(0);
  // Rounds towards minus infinity for either sign: with multiple 2, 4.3 gives 4 and -4.3 gives -6.
  SetCheckedNumber(result, multiple * FloorDouble(number / multiple) + 0.0);
}

}  // namespace Vexilo
