/*
 * Reads a function's operands off the token list as numbers and hands them to the calculation the
 * derived class supplies. In the one-number and several-number Evaluate methods, plain numbers
 * lead to a single calculation call, while an array leads to a loop over rows and columns that
 * fills a new array. There ElementNumber guards the input and StoreElement the output, so one bad
 * element leaves its neighbours intact. The kind-letter variant instead describes its arguments to
 * EvaluateArrayArgs and calculates in CalcFromValues.
 */
#include "Core/functions/NumericArgTokens.h"

#include <cmath>

#include "Core/base/VexiloException.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/ArgumentReaders.h"
#include "Core/formula/MathError.h"
#include "Core/formula/tokens/ParsedTokenList.h"

namespace Vexilo {

int32_t ErrorOfHandledException() {
  try {
    // Rethrows the exception the caller is handling, so that one list of handlers serves several
    // catch-all blocks. With no exception being handled, this statement ends the program through
    // std::terminate.
    throw;
  } catch (const EVexiloException&) {
    return kErrorNA;
  } catch (const EMathError&) {
    return kErrorNum;
  } catch (const EConvertError&) {
    return kErrorNum;
  } catch (...) {
    return kErrorNA;
  }
}

void SetCheckedNumber(TFormulaValue& result, double number) {
  if (std::isfinite(number)) result.SetNumber(number);
  else result.SetError(kErrorNum);
}

bool ReadNonNegative(const TFormulaValue& value, int32_t& number, TFormulaValue& result) {
  int32_t code = kErrorValue;
  if (value.IsError()) code = value.AsError();
  else if (TryGetNonNegativeInt(value, number, code)) return true;
  result.SetError(code);
  return false;
}

bool ReadScalarNumberArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                         int32_t skip, double& number, TFormulaValue& result) {
  TFormulaValue value;
  if (EvaluateNextValue(list, info, calcState, options, value, result) && TryGetNumberOrBoolean(value, number))
    return true;
  // Keeps an error already in the result and gives #VALUE! otherwise, so the caller must pass a
  // result that holds no earlier error.
  if (!result.IsError()) result.SetError(kErrorValue);
  // Operands come last argument first: when b of f(a, b) fails, a skip of 1 passes over a as well.
  list.SkipOperands(skip);
  return false;
}

namespace {

// One element of an array argument as a number: false with the error stored in the result array
// at the position (the element's own error, #VALUE! for what is no number, #NUM! for an infinity).
bool ElementNumber(const TFormulaValue& argument, int32_t row, int32_t col, TFormulaValueArray2& out, double& number) {
  TFormulaValue element;
  GetBroadcastElement(argument, row, col, element);
  int32_t code = kNoError;
  if (element.IsError()) code = element.AsError();
  else if (!TryGetNumberOrBoolean(element, number)) code = kErrorValue;
  else if (!std::isfinite(number)) code = kErrorNum;
  if (code == kNoError) return true;
  out[size_t(row)][size_t(col)] = TSingleFormulaValue::CreateError(code);
  return false;
}

// Runs one computation for an element position; its failures stay at that position.
template <class Compute>
void StoreElement(TFormulaValueArray2& out, int32_t row, int32_t col, Compute compute) {
  TFormulaValue element;
  try {
    compute(element);
    // Checked after the computation because finite input can still overflow: 10 to the power 400
    // becomes an infinity and ends as #NUM! at this position alone.
    if ((element.IsNumber() || element.IsDateTime()) && !std::isfinite(element.InlineToSingle().Number))
      element.SetError(kErrorNum);
  } catch (...) {
    element.SetError(ErrorOfHandledException());
  }
  // A position holds a single value, so an array result is cut down to its top-left item.
  out[size_t(row)][size_t(col)] = element.IsArray() ? element.GetItem(0, 0) : element.ToSingle();
}

void SetArrayResult(TFormulaValue& result, TFormulaArrayPtr out) {
  TFormulaValue value = TFormulaValue::FromArray(std::move(out));
  UnwrapOneByOneArray(value, result);
}

}  // namespace

void TOneDoubleArgToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                                  uint8_t options, TFormulaValue& result) {
  double number = 0;
  TFormulaArrayPtr array;
  if (!EvaluateNumberArg(list, info, calcState, options, number, array, result)) return;
  if (array == nullptr) {
    if (!std::isfinite(number)) return result.SetError(kErrorNum);
    return CalcNumber(result, number);
  }
  const TFormulaValue argument = TFormulaValue::FromArray(array);
  const int32_t rows = argument.GetLength(0), cols = argument.GetLength(1);
  TFormulaArrayPtr out = CreateFormulaArray(rows, cols);
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      if (!ElementNumber(argument, r, c, *out, number)) continue;
      StoreElement(*out, r, c, [&](TFormulaValue& element) { CalcNumber(element, number); });
    }
  }
  SetArrayResult(result, std::move(out));
}

void TNDoubleArgToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                                uint8_t options, TFormulaValue& result) {
  const int32_t count = ArgCount;
  std::vector<double> numbers(size_t(count), 0.0);
  std::vector<TFormulaValue> arrays(static_cast<size_t>(count));
  bool anyArray = false, failed = false;
  // The arguments come last first; the first one in error in the formula's order is the result.
  for (int32_t i = 0; i < count; ++i) {
    TFormulaArrayPtr array;
    TFormulaValue error;
    // The loop goes on after a failure so that the remaining operands are still taken off the
    // list. A later failure overwrites the result, and later means further left: in f(a, b, c)
    // with errors in a and c, entry 0 stores c's error and entry 2 replaces it with a's.
    if (!EvaluateNumberArg(list, info, calcState, options, numbers[size_t(i)], array, error)) {
      result = error;
      failed = true;
    } else if (array != nullptr) {
      arrays[size_t(i)] = TFormulaValue::FromArray(std::move(array));
      anyArray = true;
    } else if (!std::isfinite(numbers[size_t(i)])) {
      result.SetError(kErrorNum);
      failed = true;
    }
  }
  if (failed) return;
  if (!anyArray) return CalcNumbers(numbers, result);

  int32_t rows = 1, cols = 1;
  for (const TFormulaValue& argument : arrays) WidenArrayShape(argument, rows, cols);
  TFormulaArrayPtr out = CreateBroadcastArray(rows, cols);
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      bool complete = true;
      // Runs from the highest entry down, which is formula order, so the leftmost bad element
      // gives the error and ends the reading. Entries of plain arguments keep their value from the
      // first pass: f({1, 2}, 10) calculates from {10, 1} and then {10, 2}.
      for (int32_t i = count - 1; i >= 0 && complete; --i) {
        if (arrays[size_t(i)].IsArray()) complete = ElementNumber(arrays[size_t(i)], r, c, *out, numbers[size_t(i)]);
      }
      if (complete) StoreElement(*out, r, c, [&](TFormulaValue& element) { CalcNumbers(numbers, element); });
    }
  }
  SetArrayResult(result, std::move(out));
}

void TKindArgsToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                              uint8_t options, TFormulaValue& result) {
  const char* letters = ArgKinds();
  std::vector<TArgType> kinds;
  std::vector<TFormulaValue> values;
  for (int32_t i = 0; i < ArgCount && letters[i] != '\0'; ++i) {
    const char kind = letters[i];
    // A letter other than i or b counts as a number.
    kinds.push_back(kind == 'i' ? TArgType::Int : kind == 'b' ? TArgType::Boolean : TArgType::Double);
    values.push_back(kind == 'b' ? TFormulaValue::FromBoolean(false) : TFormulaValue::FromNumber(0));
  }
  // With the letters "nni" and four arguments, the loop above stops at three kinds, so 4 is
  // checked against a maximum of 3.
  if (SkipWrongArgCount(ArgCount, 0, int32_t(kinds.size()), list, result)) return;
  EvaluateArrayArgs(list, info, result, false, kinds, values, ArgCount, options, calcState);
}

void TKindArgsToken::CalcFromValues(TWorkbookInfo&, const std::vector<TFormulaValue>& values, TFormulaValue& result) {
  try {
    // TKindArgs only refers to values, so CalcArgs must not keep it beyond the call.
    CalcArgs(TKindArgs(values), result);
    if (result.IsNumber() && !std::isfinite(result.AsNumber())) result.SetError(kErrorNum);
  } catch (...) {
    result.SetError(ErrorOfHandledException());
  }
}

}  // namespace Vexilo
