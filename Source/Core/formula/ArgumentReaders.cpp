/*
 * Takes a function's operands off the evaluation walk and turns them into typed scalars, arrays or
 * range corners. The scalar readers share ReadArgument and differ in the conversion they pass;
 * ReadArgumentOfKind picks among them so that EvaluateArgsForArray can read a whole argument list.
 * EvaluateArrayArgs then calls CalcFromValues once for scalars, or per element of the broadcast
 * shape when an argument is an array. The range readers ask for a reference first and may go back
 * to evaluate the operand as a value. The list's position is shared state, so arguments must be
 * read in the order the list gives them.
 */
#include "Core/formula/ArgumentReaders.h"

#include <algorithm>

#include "Core/errors/CoreErrors.h"

#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/ArrayAggregate.h"
#include "Core/formula/FormulaDates.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/formula/RangeHelpers.h"
#include "Core/formula/tokens/RefOperatorTokens.h"

namespace Vexilo {

namespace {

// The typed conversions shared by the readers and element-wise evaluation: 0 or an error code.
int32_t ToInteger(const TFormulaValue& v, int32_t& value) {
  int32_t code = 0;
  return TryGetInteger(v, value, code) ? 0 : code;
}

// A count of 2.9 gives 2, -1 gives #VALUE! and 3000000000 gives #NUM!, as the code set by the
// conversion is passed on unchanged.
int32_t ToNonNegativeInteger(const TFormulaValue& v, int32_t& value) {
  int32_t code = 0;
  return TryGetNonNegativeInt(v, value, code) ? 0 : code;
}

int32_t ToNumber(const TFormulaValue& v, double& value) { return TryGetNumberOrBoolean(v, value) ? 0 : kErrorValue; }

int32_t ToBoolean(const TFormulaValue& v, bool& value) {
  // An empty cell is FALSE where a boolean is wanted, as it is 0 where a number is.
  if (v.IsEmpty()) {
    value = false;
    return 0;
  }
  // A number counts as true unless it is 0, so 0.5 gives TRUE, while a text such as "yes" ends as
  // #VALUE!.
  return TryGetBoolean(v, value) ? 0 : kErrorValue;
}

// The scalar readers' common walk; convert answers 0 or the error code of a failed conversion.
template <class Convert>
bool ReadArgument(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                  TFormulaArrayPtr& array, TFormulaValue& result, Convert convert) {
  // Both outputs are reset before the evaluation, so a caller may reuse its variables for several
  // arguments without an old array or error showing through.
  array = nullptr;
  result.Clear();
  TFormulaValue operand;
  list.EvaluateNext(info, calcState, options, operand);
  TFormulaValue single;
  UnwrapOneByOneArray(operand, single);
  // Tested after unwrapping, so a 1 x 1 array holding an error fails like a plain error. A larger
  // array with errors among its elements passes as an array, and they are dealt with element by
  // element.
  if (single.IsError()) {
    result = single;
    return false;
  }
  // The convert function is not run here, so the caller's value still holds its default when an
  // array is handed out.
  if (single.IsArray()) {
    array = single.ToArray();
    return true;
  }
  // Must come before convert: a conversion would overwrite the default, for example with the 0
  // that a missing argument reads as.
  if (single.IsMissingArg()) return true;
  const int32_t code = convert(single);
  if (code == 0) return true;
  result.SetError(code);
  return false;
}

}  // namespace

// On failure converted is left as it was, so a caller has to look at the code before using it.
int32_t ConvertArgument(TArgType kind, const TFormulaValue& value, TFormulaValue& converted) {
  int32_t integer = 0;
  double number = 0;
  bool flag = false;
  int32_t code = 0;
  switch (kind) {
    case TArgType::Int:
      // Integers are stored as Numbers: an element 2.9 reaches the function as 2, and -2.9 as -2,
      // since the fraction is cut towards zero.
      if ((code = ToInteger(value, integer)) == 0) converted.SetNumber(integer);
      return code;
    case TArgType::UInt:
      if ((code = ToNonNegativeInteger(value, integer)) == 0) converted.SetNumber(integer);
      return code;
    case TArgType::Double:
      if ((code = ToNumber(value, number)) == 0) converted.SetNumber(number);
      return code;
    // This kind has no failure of its own, so an error value has to be caught before the call, as
    // CalcArrayElement does; here it would simply be turned into text.
    case TArgType::String: converted.SetString(value.ToText()); return 0;
    case TArgType::Boolean:
      if ((code = ToBoolean(value, flag)) == 0) converted.SetBoolean(flag);
      return code;
    case TArgType::Object: converted = value; return 0;
  }
  // Reached only by a kind outside the enumeration, since the cases above all return.
  return kErrorValue;
}

bool EvaluateIntArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                    int32_t& value, TFormulaArrayPtr& array, TFormulaValue& result) {
  return ReadArgument(list, info, calcState, options, array, result,
                      [&value](const TFormulaValue& v) { return ToInteger(v, value); });
}

bool EvaluateNonNegativeIntArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                               int32_t& value, TFormulaArrayPtr& array, TFormulaValue& result) {
  return ReadArgument(list, info, calcState, options, array, result,
                      [&value](const TFormulaValue& v) { return ToNonNegativeInteger(v, value); });
}

bool EvaluateNumberArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                       double& value, TFormulaArrayPtr& array, TFormulaValue& result) {
  return ReadArgument(list, info, calcState, options, array, result,
                      [&value](const TFormulaValue& v) { return TryGetNumber(v, value) ? 0 : kErrorValue; });
}

bool EvaluateBooleanArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                        bool& value, TFormulaArrayPtr& array, TFormulaValue& result) {
  return ReadArgument(list, info, calcState, options, array, result,
                      [&value](const TFormulaValue& v) { return ToBoolean(v, value); });
}

bool EvaluateStringArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                       std::u16string& value, TFormulaArrayPtr& array, TFormulaValue& result) {
  return ReadArgument(list, info, calcState, options, array, result, [&value](const TFormulaValue& v) {
    value = v.ToText();
    return 0;
  });
}

bool EvaluateValueArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                      TFormulaValue& value, TFormulaArrayPtr& array, TFormulaValue& result) {
  return ReadArgument(list, info, calcState, options, array, result, [&value](const TFormulaValue& v) {
    value = v;
    return 0;
  });
}

// Unlike the scalar readers, this one leaves result untouched on success and keeps a larger array
// in value. After a failure value holds the error as well.
bool EvaluateNextValue(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                       TFormulaValue& value, TFormulaValue& result) {
  TFormulaValue operand;
  list.EvaluateNext(info, calcState, options, operand);
  UnwrapOneByOneArray(operand, value);
  if (!value.IsError()) return true;
  result = value;
  return false;
}

bool SkipWrongArgCount(int32_t count, int32_t least, int32_t most, TParsedTokenList& list, TFormulaValue& result) {
  if (count >= least && count <= most) return false;
  // The operands are still waiting in the list; without passing over them the next reader would
  // take them for its own arguments.
  list.SkipOperands(count);
  result.SetError(kErrorNA);
  return true;
}

namespace {

// Evaluates one argument with the reader of its kind, the default taken from and the converted
// value written back to value.
bool ReadArgumentOfKind(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                        TArgType kind, TFormulaValue& value, TFormulaArrayPtr& array, TFormulaValue& error) {
  switch (kind) {
    case TArgType::Int:
    case TArgType::UInt: {
      int32_t integer = 0;
      double number = 0;
      // The range is tested before the cast because converting a double outside the 32-bit range
      // is undefined in C++. A default of 2.9 becomes 2; one that is no number, or is out of
      // range, becomes 0.
      if (value.TryGetNumber(number, false) && number >= -2147483648.0 && number <= 2147483647.0) integer = int32_t(number);
      const bool ok = kind == TArgType::Int ? EvaluateIntArg(list, info, calcState, options, integer, array, error)
                                            : EvaluateNonNegativeIntArg(list, info, calcState, options, integer, array, error);
      // With an array argument the default stays in value, because EvaluateArrayArgs later hands
      // it to CalcArrayElement for missing elements. With a missing argument the default is
      // written back in the argument's kind.
      if (ok && array == nullptr) value.SetNumber(integer);
      return ok;
    }
    case TArgType::Double: {
      double number = 0;
      // Set again because the failed conversion may have written to number.
      if (!value.TryGetNumber(number, false)) number = 0;
      const bool ok = EvaluateNumberArg(list, info, calcState, options, number, array, error);
      if (ok && array == nullptr) value.SetNumber(number);
      return ok;
    }
    case TArgType::String: {
      std::u16string text = value.ToText();
      const bool ok = EvaluateStringArg(list, info, calcState, options, text, array, error);
      if (ok && array == nullptr) value.SetString(std::move(text));
      return ok;
    }
    case TArgType::Boolean: {
      bool flag = false;
      if (!TryGetBoolean(value, flag)) flag = false;
      const bool ok = EvaluateBooleanArg(list, info, calcState, options, flag, array, error);
      if (ok && array == nullptr) value.SetBoolean(flag);
      return ok;
    }
    case TArgType::Object:
    default: {
      // The reader works on a copy that starts as the default, so value changes only after a
      // successful scalar read.
      TFormulaValue read = value;
      const bool ok = EvaluateValueArg(list, info, calcState, options, read, array, error);
      if (ok && array == nullptr) value = std::move(read);
      return ok;
    }
  }
}

}  // namespace

void EvaluateArgsForArray(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                          const TArrayArgKinds& args, std::vector<TFormulaArrayPtr>& arrays,
                          std::vector<TFormulaValue>& values, TFormulaValue& result) {
  // The names bind to the members of TArrayArgKinds by position, so the order of its fields must
  // match this line.
  const auto& [kinds, count, storeErrors] = args;
  // A function that announces more arguments than it has kinds or defaults for is an engine fault.
  if (count < 0 || size_t(count) > kinds.size() || size_t(count) > values.size()) RaiseCoreError(VxlErr::InternalError);
  result.Clear();
  arrays.assign(size_t(count), nullptr);
  // The arguments come last first: without storeErrors the first one in error in the formula's
  // order is the result.
  for (int32_t k = count - 1; k >= 0; --k) {
    TFormulaValue error;
    if (ReadArgumentOfKind(list, info, calcState, options, kinds[size_t(k)], values[size_t(k)], arrays[size_t(k)], error)) {
      continue;
    }
    // The loop goes on after a failure, so the remaining operands are still taken from the list.
    // With #REF! as first argument and #N/A as second, #N/A is stored first and then replaced by
    // #REF!.
    if (storeErrors) values[size_t(k)] = error;
    else result = error;
  }
}

bool CalcArrayElement(TFormulaValueArray2& resultArray, const TFormulaValue& argument, int32_t row, int32_t col,
                      TArgType kind, const TFormulaValue& defaultValue, bool storeErrors, TFormulaValue& value) {
  TFormulaValue element;
  // Shapes that do not fit show up here as errors: a 2-row array in a 3-row result gives #N/A for
  // the third row.
  GetBroadcastElement(argument, row, col, element);
  int32_t code = 0;
  if (element.IsError()) {
    code = element.AsError();
  } else if (element.IsMissingArg()) {
    // An element that is merely empty does not come here; it is converted, so as a Double it gives
    // 0 even if the default is 1.
    value = defaultValue;
    return true;
  } else {
    code = ConvertArgument(kind, element, value);
    if (code == 0) return true;
  }
  // The function is still computed for this position and receives the error as an ordinary
  // argument value.
  if (storeErrors) {
    value.SetError(code);
    return true;
  }
  // The error goes straight into the result, and the false tells the caller to skip the
  // calculation for this position.
  resultArray[size_t(row)][size_t(col)] = TSingleFormulaValue::CreateError(code);
  return false;
}

void TBaseParsedToken::EvaluateArrayArgs(TParsedTokenList& list, TWorkbookInfo& info, TFormulaValue& result,
                                         bool storeErrors, const std::vector<TArgType>& kinds,
                                         std::vector<TFormulaValue>& values, int32_t count, uint8_t options,
                                         TCalcState& calcState) {
  std::vector<TFormulaArrayPtr> arrays;
  EvaluateArgsForArray(list, info, calcState, options, {.Kinds = kinds, .Count = count, .StoreErrors = storeErrors},
                       arrays, values, result);
  // An Empty result is the sign that the arguments were read; with storeErrors a failed argument
  // does not end the call here.
  if (!result.IsEmpty()) return;
  int32_t rows = 1, cols = 1;
  bool anyArray = false;
  std::vector<TFormulaValue> arguments(static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k) {
    if (arrays[size_t(k)] == nullptr) continue;
    anyArray = true;
    arguments[size_t(k)] = TFormulaValue::FromArray(arrays[size_t(k)]);
    // Each dimension grows on its own: a 3 x 1 column with a 1 x 2 row gives 3 x 2, so six
    // calculations.
    WidenArrayShape(arguments[size_t(k)], rows, cols);
  }
  // Here the function writes its result directly, so an array it answers is kept whole, unlike in
  // the element loop.
  if (!anyArray) return CalcFromValues(info, values, result);

  TFormulaArrayPtr out = CreateBroadcastArray(rows, cols);
  std::vector<TFormulaValue> elementValues;
  TFormulaValue element;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < cols; ++c) {
      // Starts again from the scalars and defaults; the slots of the array arguments are then
      // filled for this position.
      elementValues = values;
      bool complete = true;
      for (int32_t k = 0; k < count && complete; ++k) {
        if (arrays[size_t(k)] == nullptr) continue;  // a scalar keeps its converted value everywhere
        // Arguments are converted first to last and the loop ends at a failure, so the first
        // argument in error in the formula's order decides the element, as it does for scalars.
        complete = CalcArrayElement(*out, arguments[size_t(k)], r, c, kinds[size_t(k)], values[size_t(k)], storeErrors,
                                    elementValues[size_t(k)]);
      }
      if (!complete) continue;
      element.Clear();
      // A position holds a single value, so of an array answered for one element only the top left
      // item is kept.
      CalcFromValues(info, elementValues, element);
      (*out)[size_t(r)][size_t(c)] = element.IsArray() ? element.GetItem(0, 0) : element.ToSingle();
    }
  }
  if (rows == 1 && cols == 1) return result.SetSingle((*out)[0][0]);
  result.SetArray(std::move(out));
}

void WidenArrayShape(const TFormulaValue& value, int32_t& rows, int32_t& cols) {
  rows = std::max(rows, 1);
  cols = std::max(cols, 1);
  if (!value.IsArray()) return;
  rows = std::max(rows, value.GetLength(0));
  cols = std::max(cols, value.GetLength(1));
}

void WrapScalarAsArray(TFormulaArrayPtr& array, const TFormulaValue& value) {
  // An array already handed out by a reader wins, and value is then not looked at.
  if (array != nullptr) return;
  if (value.IsArray()) {
    array = value.ToArray();
    return;
  }
  array = CreateFormulaArray(1, 1);
  (*array)[0][0] = value.ToSingle();
}

// Mind the parameter order: cols comes before rows, the reverse of WidenArrayShape, and the
// compiler cannot tell two int32_t references apart. Both are widened from their incoming values,
// not reset.
void PrepareTwoArrayArgs(TFormulaArrayPtr& array1, TFormulaArrayPtr& array2, const TFormulaValue& value1,
                         int32_t& cols, int32_t& rows, const TFormulaValue& value2) {
  WrapScalarAsArray(array1, value1);
  WrapScalarAsArray(array2, value2);
  WidenArrayShape(TFormulaValue::FromArray(array1), rows, cols);
  WidenArrayShape(TFormulaValue::FromArray(array2), rows, cols);
}

// The values come in the order third, second, first, while the arrays come first to third.
void PrepareThreeArrayArgs(TFormulaArrayPtr& array1, TFormulaArrayPtr& array2, TFormulaArrayPtr& array3,
                           TFormulaArrayPtr& resultArray, const TFormulaValue& value3, const TFormulaValue& value2,
                           const TFormulaValue& value1) {
  WrapScalarAsArray(array1, value1);
  WrapScalarAsArray(array2, value2);
  WrapScalarAsArray(array3, value3);
  int32_t rows = 1, cols = 1;
  for (const TFormulaArrayPtr* array : {&array1, &array2, &array3}) {
    WidenArrayShape(TFormulaValue::FromArray(*array), rows, cols);
  }
  resultArray = CreateBroadcastArray(rows, cols);
}

// When false is answered, neither output is touched.
bool GetArrayAndResultShape(const TFormulaValue& value, TFormulaArrayPtr& resultArray, TFormulaArrayPtr& array) {
  if (!GetArrayOfValue(value, array)) return false;
  resultArray = CreateFormulaArray(value.GetLength(0), value.GetLength(1));
  return true;
}

bool GetArrayOfValue(const TFormulaValue& value, TFormulaArrayPtr& array) {
  if (!value.IsArray()) return false;
  array = value.ToArray();
  return true;
}

void CreateResultArrayFor(const TFormulaValue& a, const TFormulaValue& b, TFormulaArrayPtr& resultArray) {
  // The two shapes are not merged as in WidenArrayShape: a of 2 x 1 with b of 2 x 3 gives 2 x 1,
  // and b counts only when a is a single element.
  if (a.GetLength(0) > 1 || a.GetLength(1) > 1) {
    resultArray = CreateFormulaArray(a.GetLength(0), a.GetLength(1));
  } else if (b.IsEmpty()) {
    resultArray = CreateFormulaArray(1, 1);
  } else {
    resultArray = CreateFormulaArray(b.GetLength(0), b.GetLength(1));
  }
}

namespace {

// The two corners of an address list holding exactly one range; errorCode for any other list.
int32_t OnlyRange(const std::vector<TAddress>& addresses, TAddress& first, TAddress& last, int32_t errorCode) {
  // A range takes two entries, its first and last corner, so a union of two ranges is refused. The
  // corners are written only on success.
  if (AddressPairCount(addresses) != 1) return errorCode;
  first = addresses[0];
  last = addresses[1];
  return kRangeReadOk;
}

}  // namespace

int32_t EvaluateRangeArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, bool allowValues,
                         int32_t errorCode, TFormulaArrayPtr& array, std::vector<TAddress>& addresses,
                         uint8_t options) {
  array = nullptr;
  addresses.clear();
  // Remembered because the attempt to read a reference moves the list on, and the second
  // evaluation must begin at the same operand.
  const int32_t start = list.GetPosition();
  TFormulaValue value;
  list.EvaluateNextRef(info, calcState, options, value);
  if (allowValues && value.IsError()) {
    // No reference: the operand's value, with ranges inside it kept whole.
    list.SetPosition(start);
    list.EvaluateNextWithAggregate(info, &ArrayAggregate(), calcState, options, value);
    // The error of the value evaluation is reported here, not the one from the attempt to read a
    // reference, which only showed that there was none.
    if (value.IsError()) return value.AsError();
    if (value.IsArray()) {
      array = value.ToArray();
      return kRangeReadOk;
    }
    double number = 0;
    // The text "12" gives a 1 x 1 array of 12 and TRUE gives one of 1; a text that is no number
    // goes on to the address conversion below.
    if (TryGetNumberOrBoolean(value, number)) {
      array = CreateFormulaArray(1, 1);
      (*array)[0][0] = TSingleFormulaValue::CreateNumber(number);
      return kRangeReadOk;
    }
  }
  return ValueToAddressList(value, addresses, errorCode);
}

int32_t EvaluateRangeListArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, bool allowValues,
                             TFormulaArrayPtr& array, std::vector<TAddress>& addresses, uint8_t options) {
  return EvaluateRangeArg(list, info, calcState, allowValues, kErrorRef, array, addresses, options);
}

int32_t EvaluateSingleRangeArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, bool allowValues,
                               int32_t errorCode, TFormulaArrayPtr& array, TAddress& first, TAddress& last,
                               uint8_t options) {
  std::vector<TAddress> addresses;
  const int32_t code = EvaluateRangeArg(list, info, calcState, allowValues, errorCode, array, addresses, options);
  // Success with an array leaves first and last unset, so callers that allow values must test
  // array before using the corners.
  if (code != kRangeReadOk || array != nullptr) return code;
  if (addresses.empty()) return kErrorNA;
  return OnlyRange(addresses, first, last, errorCode);
}

int32_t EvaluateSingleRangeArgRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, bool allowValues,
                                  TFormulaArrayPtr& array, TAddress& first, TAddress& last, uint8_t options) {
  return EvaluateSingleRangeArg(list, info, calcState, allowValues, kErrorRef, array, first, last, options);
}

int32_t GetSingleRangeOfValue(const TFormulaValue& value, TAddress& first, TAddress& last, int32_t errorCode) {
  std::vector<TAddress> addresses;
  const int32_t code = ValueToAddressList(value, addresses, errorCode);
  return code == kRangeReadOk ? OnlyRange(addresses, first, last, errorCode) : code;
}

void FormulaValueDatesToSerial(const TFormulaValue& value, TFormulaValue& result) {
  // The serial depends on the thread's setting: 1 January 2024 is 45292 in the 1900 system and
  // 43830 in the 1904 system.
  FormulaValueDateToSerial(value, ThreadDates1904(), result);
}

void ConvertArrayDates(const TFormulaValue& value, TFormulaValue& result) {
  if (!value.IsArray()) return FormulaValueDatesToSerial(value, result);
  const TFormulaArrayPtr source = value.ToArray();
  // The elements are replaced in a copy, so the argument's own array keeps its dates and missing
  // elements.
  TFormulaArrayPtr converted = CopyFormulaArray(*source);
  for (std::vector<TSingleFormulaValue>& row : *converted) {
    for (TSingleFormulaValue& element : row) {
      TFormulaValue resolved;
      // This function and ResolveArgumentValue call each other, but only one level deep: a single
      // element is no array, so it ends in FormulaValueDatesToSerial.
      ResolveArgumentValue(TFormulaValue::FromSingle(element), resolved);
      element = resolved.ToSingle();
    }
  }
  result.SetArray(std::move(converted));
}

void ResolveArgumentValue(const TFormulaValue& value, TFormulaValue& result) {
  if (value.IsMissingArg()) return result.Clear();
  // Returned before the date conversion, so the range reaches the function as a reference and its
  // cells are not read here.
  if (value.IsRange3D()) return void(result = value);
  ConvertArrayDates(value, result);
}

}  // namespace Vexilo
