/*
 * Converts formula values to numbers, integers and booleans, and compares, rounds and broadcasts
 * them. The conversions report failure by returning false; the integer ones also name an error
 * code. They are layered: integers go through TryConvertToNumber, which hands texts to
 * TryTextToNumber, while TryGetNumber and TryGetNumberOrBoolean add shortcuts in front of it.
 * Comparisons and sort keys share one case folding. The functions keep no state between calls.
 */
#include "Core/formula/ArgumentConversion.h"

#include <cmath>
#include <exception>

#include "Core/errors/FormulaTokenTexts.h"
#include "Core/text/NumberHelpers.h"
#include "Core/text/StringUtils.h"
#include "Core/formula/ArrayAggregate.h"
#include "Core/formula/MathError.h"
#include "Core/formula/TextAsNumber.h"
#include "Core/formula/Wildcards.h"

namespace Vexilo {

namespace {

// The collation mode that CompareFormulaValues passes on; TextComparisonKey has to stay in step
// with it.
constexpr int32_t kLocaleCollation = 2;
constexpr int32_t kUpperLocale = 1;

// Case is folded before the locale's collation is asked: some collations (the POSIX one) order
// upper and lower case letters apart even at the strength that should ignore case.
std::u16string FoldCase(std::u16string_view text) { return StrUpperMode(text, kUpperLocale); }

// An array of more than one element is no single value of any kind.
constexpr TFormulaValueKind kMultiElement = static_cast<TFormulaValueKind>(-1);

// The kind of a single value, looking through a 1 x 1 array.
TFormulaValueKind KindOf(const TFormulaValue& value) {
  if (value.IsArray() && !value.IsScalar()) return kMultiElement;
  return value.ValueKind();
}

int32_t Sign(int32_t c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

bool TryGetIntegerIn(const TFormulaValue& value, double lowest, int32_t& integer, int32_t& errorCode) {
  // Set before any test, so each early return reports #VALUE! unless a range check replaces it. It
  // keeps this value on success too, so callers must go by the returned flag.
  errorCode = kErrorValue;
  try {
    if (value.IsString() && value.AsString().empty()) return false;
    double number = 0;
    if (!TryConvertToNumber(value, number)) return false;
    // NaN compares false with both limits, so it would slip through the range checks and reach the
    // cast.
    if (std::isnan(number)) return false;
    if (number > 2147483647.0) {
      errorCode = kErrorNum;
      return false;
    }
    if (number < lowest) {
      // A lower limit of 0 comes from TryGetNonNegativeInt, where a negative number is a wrong
      // value (#VALUE!). With the full 32-bit range, falling below the limit is an overflow
      // (#NUM!).
      errorCode = lowest < 0 ? kErrorNum : kErrorValue;
      return false;
    }
    // The range was checked first because casting a double that does not fit is undefined.
    // Truncation goes towards zero: 3.9 gives 3 and -3.9 gives -3.
    integer = int32_t(std::trunc(number));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool TryConvertToNumber(const TFormulaValue& value, double& number) {
  try {
    if (value.IsError()) return false;
    if (value.IsString()) return TryTextToNumber(value.AsString(), number);
    return value.TryGetNumber(number, true);
  } catch (const std::exception&) {
    return false;
  }
}

bool TryGetNumber(const TFormulaValue& value, double& number) {
  if (value.IsError()) return false;
  if (value.IsNumber()) {
    number = value.AsNumber();
    return true;
  }
  return TryConvertToNumber(value, number);
}

bool TryGetNumberOrBoolean(const TFormulaValue& value, double& number) {
  // An inline number, as most operands of arithmetic are, is read at once.
  if (value.Kind() == int32_t(TFormulaValueKind::Number)) {
    number = value.InlineNumber();
    return true;
  }
  // Booleans are settled here as 1 or 0, before the general conversion sees them.
  if (value.IsBoolean()) {
    number = value.AsBoolean() ? 1 : 0;
    return true;
  }
  return TryGetNumber(value, number);
}

bool TryGetBoolean(const TFormulaValue& value, bool& flag) {
  flag = false;
  switch (KindOf(value)) {
    case TFormulaValueKind::Number: flag = value.AsNumber() != 0; return true;
    case TFormulaValueKind::Boolean: flag = value.AsBoolean(); return true;
    // An omitted argument succeeds as false, the value flag already has.
    case TFormulaValueKind::MissingArg: return true;
    case TFormulaValueKind::StringValue: {
      const std::u16string text = FoldCase(value.AsString());
      if (text == FoldCase(FormulaTokenText(1))) {
        flag = true;
        return true;
      }
      // The text of FALSE succeeds with flag still false, so the return value only says whether
      // the text was a boolean at all.
      return text == FoldCase(FormulaTokenText(2));
    }
    default: return false;
  }
}

bool TryGetNonNegativeInt(const TFormulaValue& value, int32_t& integer, int32_t& errorCode) {
  return TryGetIntegerIn(value, 0, integer, errorCode);
}

bool TryGetInteger(const TFormulaValue& value, int32_t& integer, int32_t& errorCode) {
  return TryGetIntegerIn(value, -2147483648.0, integer, errorCode);
}

void UnwrapOneByOneArray(const TFormulaValue& value, TFormulaValue& result) {
  if (value.IsArray() && value.GetLength(0) == 1 && value.GetLength(1) == 1) {
    result = TFormulaValue::FromSingle(value.GetItem(0, 0));
    return;
  }
  result = value;
}

void CompareFormulaValues(const TFormulaValue& a, const TFormulaValue& b, TFormulaValue& result) {
  if (a.IsError()) return void(result = TFormulaValue::FromError(a.AsError()));
  if (b.IsError()) return void(result = TFormulaValue::FromError(b.AsError()));
  TFormulaValueKind kindA = KindOf(a);
  TFormulaValueKind kindB = KindOf(b);
  // With this case gone, at least one side has a kind, so the substitutions below cannot leave
  // both sides Empty.
  if (kindA == TFormulaValueKind::Empty && kindB == TFormulaValueKind::Empty) return void(result.SetNumber(0));
  // An Empty side takes the zero of the other side's kind.
  double numberA = 0, numberB = 0;
  std::u16string textA, textB;
  // The number and text locals start as 0 and empty, so taking over the other kind is enough.
  // Empty against 5 compares 0 with 5, and Empty against TRUE compares 0 with 1.
  if (kindA == TFormulaValueKind::Empty) kindA = kindB;
  else if (kindA == TFormulaValueKind::StringValue) textA = a.AsString();
  else if (kindA == TFormulaValueKind::Number || kindA == TFormulaValueKind::Boolean) numberA = a.ToSingle().Number;
  if (kindB == TFormulaValueKind::Empty) kindB = kindA;
  else if (kindB == TFormulaValueKind::StringValue) textB = b.AsString();
  else if (kindB == TFormulaValueKind::Number || kindB == TFormulaValueKind::Boolean) numberB = b.ToSingle().Number;

  // Different kinds are ranked, not converted: numbers come before texts and texts before
  // booleans, so 99 is less than "1" and "z" is less than FALSE.
  switch (kindA) {
    case TFormulaValueKind::Number:
      result.SetNumber(kindB == TFormulaValueKind::Number ? CompareDouble(numberA, numberB) : -1);
      return;
    case TFormulaValueKind::StringValue:
      if (kindB == TFormulaValueKind::StringValue) result.SetNumber(Sign(StrCompare(FoldCase(textA), FoldCase(textB), kLocaleCollation)));
      else result.SetNumber(kindB == TFormulaValueKind::Number ? 1 : -1);
      return;
    case TFormulaValueKind::Boolean:
      if (kindB == TFormulaValueKind::Boolean) result.SetNumber(numberA < numberB ? -1 : (numberA > numberB ? 1 : 0));
      else if (kindB == TFormulaValueKind::Number || kindB == TFormulaValueKind::StringValue) result.SetNumber(1);
      else result.SetError(kErrorNA);
      return;
    default: result.SetError(kErrorNA); return;
  }
}

std::string TextComparisonKey(std::u16string_view text) {
  // The folding must match the one used when CompareFormulaValues compares texts, or keys and
  // direct comparisons would disagree.
  return LocaleSortKey(FoldCase(text), false);  // the collation of kLocaleCollation
}

void CompareFormulaValuesWildcard(const TFormulaValue& a, const TFormulaValue& b, bool useWildcards,
                                  TFormulaValue& result) {
  if (useWildcards && a.IsString() && b.IsString()) {
    const bool matches = WildcardMatches(FoldCase(b.AsString()), FoldCase(a.AsString()));
    // The answer is only match (0) or no match (-1), which gives no order to sort or search by.
    result.SetNumber(matches ? 0 : -1);
    return;
  }
  CompareFormulaValues(a, b, result);
}

bool SameValueKind(const TFormulaValue& a, const TFormulaValue& b) {
  if (a.IsEmpty()) return false;
  // The test is not symmetric: an Empty b counts as a number, while an Empty a was refused above.
  const TFormulaValueKind kindB = b.IsEmpty() ? TFormulaValueKind::Number : b.ValueKind();
  return a.ValueKind() == kindB;
}

double RoundingPowerOfTen(double digits) {
  // Digits are cut to a whole number within -15..15, so 2.9 counts as 2. fmin and fmax pass over a
  // NaN, which keeps the cast defined.
  const int32_t n = int32_t(std::trunc(std::fmax(-15.0, std::fmin(15.0, digits))));
  // 0 is no power of ten; it tells RoundHalfAwayFromZero to skip the scaling.
  if (n == 0) return 0;
  double power = 1;
  if (n > 0) {
    for (int32_t i = 0; i < n; ++i) power *= 10;
    return power;
  }
  power = 0.1;
  // Starts from 0.1, so -1 needs no division and -2 needs one, giving 0.01.
  for (int32_t i = 0; i < -n - 1; ++i) power /= 10;
  return power;
}

double RoundHalfAwayFromZero(double number, double digits) {
  const double p = RoundingPowerOfTen(digits);
  // Rounding the magnitude and restoring the sign later sends halves away from zero: 2.5 gives 3
  // and -2.5 gives -3. With digits 1, 1.25 becomes 12.5, then 13, then 1.3.
  const double magnitude = p != 0 ? std::floor(p * std::fabs(number) + 0.5) / p : std::floor(std::fabs(number) + 0.5);
  if (number == 0) return 0;
  return number < 0 ? -magnitude : magnitude;
}

bool SameArrayShape(const TFormulaValue& a, const TFormulaValue& b) {
  return a.GetLength(0) == b.GetLength(0) && a.GetLength(1) == b.GetLength(1);
}

bool IsOneByOne(const TFormulaValue& a) { return a.GetLength(0) == 1 && a.GetLength(1) == 1; }

bool CompatibleArrayShapes(const TFormulaValue& a, const TFormulaValue& b) {
  // A single row or column does not count as compatible with a larger array here, although
  // GetBroadcastElement would repeat it.
  return SameArrayShape(a, b) || IsOneByOne(a) || IsOneByOne(b);
}

void GetBroadcastElement(const TFormulaValue& value, int32_t row, int32_t col, TFormulaValue& result) {
  if (value.IsEmpty()) return result.Clear();
  if (!value.IsArray()) return void(result = value);
  const int32_t rows = value.GetLength(0), cols = value.GetLength(1);
  // A single row serves every row and a single column every column. In a 1 x 3 array, row 4 and
  // column 2 read element (0, 2), while column 3 lies outside and gives #N/A.
  if (rows == 1) row = 0;
  if (cols == 1) col = 0;
  if (row < 0 || col < 0 || row >= rows || col >= cols) return result.SetError(kErrorNA);
  result = TFormulaValue::FromSingle(value.GetItem(row, col));
}

TFormulaArrayPtr CreateBroadcastArray(int32_t rows, int32_t cols) {
  // The product is taken in 64 bits because 65536 x 65536 would overflow 32. The check comes
  // before the array is created.
  if (int64_t(rows) * cols > TArrayAggregate::kMaxArrayCells) throw EMathError(u"Array too large");
  return CreateFormulaArray(rows, cols);
}

}  // namespace Vexilo
