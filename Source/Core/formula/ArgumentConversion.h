#pragma once
// The conversions every function and operator applies to the values evaluation produces: a value
// read as a number, a boolean or an integer by the spreadsheet's rules, the three-way comparison of
// two values, rounding, and the shapes of array operands. Values held as a 1 x 1 array count as
// their element.

#include <cstdint>
#include <string>
#include <string_view>

#include "Core/errors/ErrorCodes.h"
#include "Core/cells/FormulaValue.h"

namespace Vexilo {

// An error fails; a number is itself; everything else goes through TryConvertToNumber.
bool TryGetNumber(const TFormulaValue& value, double& number);
// A text as TryTextToNumber (TextAsNumber.h) reads it: a number by the current settings, grouped or
// in parentheses, else a date or time as its serial in the thread's date system. Empty, a boolean
// and a missing argument give 0, 1/0 and 0; an error and anything else fails.
bool TryConvertToNumber(const TFormulaValue& value, double& number);
// A boolean 1 or 0, else TryGetNumber.
bool TryGetNumberOrBoolean(const TFormulaValue& value, double& number);
// A number is true unless 0; the texts TRUE and FALSE in any letter case; a missing argument false;
// a boolean itself. Everything else is not convertible (flag false).
bool TryGetBoolean(const TFormulaValue& value, bool& flag);
// The integer part (towards zero) of a number or a text TryConvertToNumber reads ("$2", "1,000",
// a date text as its serial), as Excel reads CHOOSE's index or REPT's count. Failures answer
// errorCode: #VALUE! for a value that is no number, an empty text or (non-negative form) a negative
// number; #NUM! beyond the 32-bit range.
bool TryGetNonNegativeInt(const TFormulaValue& value, int32_t& integer, int32_t& errorCode);
bool TryGetInteger(const TFormulaValue& value, int32_t& integer, int32_t& errorCode);
// An array of exactly one element becomes that element; other values are copied.
void UnwrapOneByOneArray(const TFormulaValue& value, TFormulaValue& result);

// -1, 0 or 1 as a Number, or an error: an error of a (else of b) is the result; an Empty value takes
// the zero of the other's kind; numbers compare within the engine's tolerance, texts ignoring case
// by the user's locale; numbers sort before texts and texts before booleans; other pairings #N/A.
void CompareFormulaValues(const TFormulaValue& a, const TFormulaValue& b, TFormulaValue& result);
// A key of a text under that comparison: two texts compare as equal exactly when their keys are equal.
std::string TextComparisonKey(std::u16string_view text);
// With wildcards and two texts: 0 when the pattern b matches all of a (ignoring case), else -1.
// Otherwise CompareFormulaValues.
void CompareFormulaValuesWildcard(const TFormulaValue& a, const TFormulaValue& b, bool useWildcards,
                                  TFormulaValue& result);
// False when a is Empty; an Empty b counts as a number; else both of one kind.
bool SameValueKind(const TFormulaValue& a, const TFormulaValue& b);

// 10 to the power of the digits limited to -15..15 and truncated; 0 for no digits.
double RoundingPowerOfTen(double digits);
// Halves round away from zero: (2.5, 0) gives 3, (1234.5, -2) gives 1200.
double RoundHalfAwayFromZero(double number, double digits);

// Rows and columns of a value; a non-array counts as 1 x 1.
bool SameArrayShape(const TFormulaValue& a, const TFormulaValue& b);
bool IsOneByOne(const TFormulaValue& a);
// The same shape, or one of them 1 x 1.
bool CompatibleArrayShapes(const TFormulaValue& a, const TFormulaValue& b);
// The element at (row, col) with a dimension of size 1 repeated; Empty for an Empty value; #N/A
// outside the array.
void GetBroadcastElement(const TFormulaValue& value, int32_t row, int32_t col, TFormulaValue& result);
// An Empty rows x columns array for the broadcast of several operands. Shapes multiply (a column
// against a row), so a result larger than any range an array formula may read raises EMathError
// (#NUM! in evaluation) before anything is allocated.
TFormulaArrayPtr CreateBroadcastArray(int32_t rows, int32_t cols);

}  // namespace Vexilo
