#pragma once
// Reading one argument of a function from the evaluation walk: the next operand is evaluated with
// the default aggregate and read as an integer, a number, a boolean, a text or a value by the rules
// of ArgumentConversion.h; or as the ranges behind a reference. Also the date handling of
// arguments, the shapes of array arguments, and element-wise evaluation: a function of scalars
// given arrays is computed once per element (TBaseParsedToken::EvaluateArrayArgs).
//
// The scalar readers share one contract: on success the result stays Empty and true is answered;
// the converted value is stored in `value`, which a missing argument leaves unchanged (so its
// incoming value is the default); an operand that is an array of more than one element is handed
// out in `array` instead (nullptr otherwise). On failure the result holds the error (the operand's
// own error as it is, or the conversion's) and false is answered.

#include <cstdint>
#include <string>
#include <vector>

#include "Core/cells/Address.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/cells/FormulaValue.h"

namespace Vexilo {

class TParsedTokenList;
class TWorkbookInfo;
class TCalcState;

// The result code of the range readers when they succeed; any other code is an error value.
inline constexpr int32_t kRangeReadOk = kNoError;

// TryGetInteger; its error code on failure.
bool EvaluateIntArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                    int32_t& value, TFormulaArrayPtr& array, TFormulaValue& result);
// TryGetNonNegativeInt; its error code on failure.
bool EvaluateNonNegativeIntArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                               int32_t& value, TFormulaArrayPtr& array, TFormulaValue& result);
// TryGetNumber; #VALUE! on failure.
bool EvaluateNumberArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                       double& value, TFormulaArrayPtr& array, TFormulaValue& result);
// TryGetBoolean, with an empty operand (an empty cell) read as FALSE; #VALUE! on failure.
bool EvaluateBooleanArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                        bool& value, TFormulaArrayPtr& array, TFormulaValue& result);
// The value's text without number format; fails only on an error operand.
bool EvaluateStringArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                       std::u16string& value, TFormulaArrayPtr& array, TFormulaValue& result);
// The value as it is (a 1 x 1 array as its element); fails only on an error operand.
bool EvaluateValueArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                      TFormulaValue& value, TFormulaArrayPtr& array, TFormulaValue& result);

// The next operand as it is (a 1 x 1 array as its element, a missing argument as MissingArg);
// false with the operand's error as the result.
bool EvaluateNextValue(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                       TFormulaValue& value, TFormulaValue& result);
// A token with fewer than least or more than most operands (only a damaged file makes one): its
// operands are passed over, #N/A is the result and true answered.
bool SkipWrongArgCount(int32_t count, int32_t least, int32_t most, TParsedTokenList& list, TFormulaValue& result);

// The next operand as ranges: kRangeReadOk with its corner pairs in addresses, kRangeReadOk with an
// array (when allowValues is set and the operand is no reference: an array value as it is, a value
// readable as a number or boolean as a 1 x 1 array of that number), or an error code (errorCode for
// an operand that gives no range).
int32_t EvaluateRangeArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, bool allowValues,
                         int32_t errorCode, TFormulaArrayPtr& array, std::vector<TAddress>& addresses,
                         uint8_t options);
// EvaluateRangeArg with #REF! for operands that give no range.
int32_t EvaluateRangeListArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, bool allowValues,
                             TFormulaArrayPtr& array, std::vector<TAddress>& addresses, uint8_t options);
// One range: as EvaluateRangeArg, then #N/A without an address list and errorCode for a list of
// other than one range; otherwise its two corners.
int32_t EvaluateSingleRangeArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, bool allowValues,
                               int32_t errorCode, TFormulaArrayPtr& array, TAddress& first, TAddress& last,
                               uint8_t options);
int32_t EvaluateSingleRangeArgRef(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, bool allowValues,
                                  TFormulaArrayPtr& array, TAddress& first, TAddress& last, uint8_t options);
// The corners of the one range an evaluated reference value holds; errorCode for anything else.
int32_t GetSingleRangeOfValue(const TFormulaValue& value, TAddress& first, TAddress& last, int32_t errorCode);

// How an argument is read for element-wise evaluation.
enum class TArgType : int32_t {
  Int = 0,      // signed 32-bit integer (TryGetInteger)
  UInt = 1,     // integer 0 or more (TryGetNonNegativeInt)
  Double = 2,   // number (TryGetNumberOrBoolean)
  String = 3,   // the value's text
  Boolean = 4,  // TryGetBoolean, an empty value FALSE
  Object = 5    // any value as it is
};

// One value read by its kind into converted (a Number, a text, a Boolean or the value itself):
// 0, or the error code of the failed conversion.
int32_t ConvertArgument(TArgType kind, const TFormulaValue& value, TFormulaValue& converted);

// The arguments EvaluateArgsForArray reads: Count of them, each by its kind in Kinds; with
// StoreErrors a failed argument leaves its error as its value instead of ending the read.
struct TArrayArgKinds {
  const std::vector<TArgType>& Kinds;
  int32_t Count = 0;
  bool StoreErrors = false;
};

// Evaluates arguments Count-1 down to 0 (the order the list gives them) with the reader of their
// kind; values holds their defaults on entry and the converted scalars on return, arrays (sized to
// Count) the array arguments. A failed argument stops with its error as the result, or, with
// StoreErrors, leaves the error as its value; otherwise the result is Empty.
void EvaluateArgsForArray(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                          const TArrayArgKinds& args, std::vector<TFormulaArrayPtr>& arrays,
                          std::vector<TFormulaValue>& values, TFormulaValue& result);
// Reads the element (row, col) of one argument with broadcasting into value: a missing argument
// takes defaultValue, anything else is converted by kind. An error element or a failed conversion
// is written into resultArray at the position and false answered; with storeErrors the error
// becomes the value instead.
bool CalcArrayElement(TFormulaValueArray2& resultArray, const TFormulaValue& argument, int32_t row, int32_t col,
                      TArgType kind, const TFormulaValue& defaultValue, bool storeErrors, TFormulaValue& value);

// Shapes of array arguments: rows are dimension 0, columns dimension 1; a non-array is 1 x 1.
// Rows and columns raised to at least 1 and, for an array value, to its size.
void WidenArrayShape(const TFormulaValue& value, int32_t& rows, int32_t& cols);
// When array is nullptr: the value's own array, or a 1 x 1 array holding the value.
void WrapScalarAsArray(TFormulaArrayPtr& array, const TFormulaValue& value);
// Wraps both and widens rows and columns over both.
void PrepareTwoArrayArgs(TFormulaArrayPtr& array1, TFormulaArrayPtr& array2, const TFormulaValue& value1,
                         int32_t& cols, int32_t& rows, const TFormulaValue& value2);
// Wraps all three and makes an Empty result array of the largest rows by the largest columns
// (EMathError when that is larger than any array a range gives).
void PrepareThreeArrayArgs(TFormulaArrayPtr& array1, TFormulaArrayPtr& array2, TFormulaArrayPtr& array3,
                           TFormulaArrayPtr& resultArray, const TFormulaValue& value3, const TFormulaValue& value2,
                           const TFormulaValue& value1);
// False for a non-array; otherwise its array and an Empty result array of the same shape.
bool GetArrayAndResultShape(const TFormulaValue& value, TFormulaArrayPtr& resultArray, TFormulaArrayPtr& array);
bool GetArrayOfValue(const TFormulaValue& value, TFormulaArrayPtr& array);
// An Empty array of a's shape when a has more than one row or column; else 1 x 1 when b is Empty,
// else of b's shape.
void CreateResultArrayFor(const TFormulaValue& a, const TFormulaValue& b, TFormulaArrayPtr& resultArray);

// A date-time becomes its serial in the thread's date system (see FormulaValueDateToSerial).
void FormulaValueDatesToSerial(const TFormulaValue& value, TFormulaValue& result);
// A non-array as FormulaValueDatesToSerial; an array with every element through ResolveArgumentValue.
void ConvertArrayDates(const TFormulaValue& value, TFormulaValue& result);
// A missing argument becomes Empty, a 3-D range is kept, anything else goes through ConvertArrayDates.
void ResolveArgumentValue(const TFormulaValue& value, TFormulaValue& result);

}  // namespace Vexilo
