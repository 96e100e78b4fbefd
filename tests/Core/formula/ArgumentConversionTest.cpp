/*
 * Checks the conversions that formula functions apply to values once these have been evaluated: to
 * integers, numbers and booleans, and also comparison, rounding and the matching of array shapes.
 * The Try functions report success by their return value and write the result, or for integers an
 * error code, to an output argument. Most tests run a table of cases and compare both parts. Texts
 * that hold dates depend on the date system set for the thread, so the test that changes it puts
 * it back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Core/base/Utf.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/FormulaDates.h"

using namespace Vexilo;

namespace {

// Stands for an argument left out of a call. It differs from a default TFormulaValue, which is
// empty: TryGetBoolean reads a missing argument as FALSE but refuses an empty value.
TFormulaValue Missing() {
  TFormulaValue v;
  v.SetMissingArg();
  return v;
}

// Fills the array so that an element tells its position: first plus ten for each row and one for
// each column. Array(3, 1, 1) holds 1, 11 and 21.
TFormulaValue Array(int32_t rows, int32_t cols, double first) {
  TFormulaValue v;
  v.CreateArray(rows, cols);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) v.SetItem(r, c, TSingleFormulaValue::CreateNumber(first + r * 10 + c));
  return v;
}

}  // namespace

TEST(ArgumentConversion, IntegersTruncateAndReportTheirErrors) {
  struct Case {
    TFormulaValue Value;
    bool NonNegativeOk;
    int32_t NonNegative;  // value or error code
    bool SignedOk;
    int32_t Signed;
  };
  // The sign is tested before the fraction is cut off, so -0.5 fails as a non-negative integer
  // with 15 but is 0 as a signed one. Values beyond 32 bits give 36, except that -3e9 fails the
  // sign test first where negatives are refused. An error value is not passed on: 42 comes back as
  // 15.
  const Case cases[] = {
      {TFormulaValue::FromNumber(3.9), true, 3, true, 3},
      {TFormulaValue::FromNumber(-0.5), false, 15, true, 0},
      {TFormulaValue::FromNumber(-2.7), false, 15, true, -2},
      {TFormulaValue::FromNumber(3e9), false, 36, false, 36},
      {TFormulaValue::FromNumber(-3e9), false, 15, false, 36},
      {TFormulaValue::FromString(u"7"), true, 7, true, 7},
      {TFormulaValue::FromString(u""), false, 15, false, 15},
      {TFormulaValue::FromString(u"x"), false, 15, false, 15},
      {TFormulaValue::FromBoolean(true), true, 1, true, 1},
      {TFormulaValue::FromError(42), false, 15, false, 15},
      {TFormulaValue::FromNumber(NAN), false, 15, false, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Value.ToText()));
    // No case expects -99, so an output that was not written shows up as a mismatch.
    int32_t integer = -99, error = -99;
    EXPECT_EQ(TryGetNonNegativeInt(c.Value, integer, error), c.NonNegativeOk);
    EXPECT_EQ(c.NonNegativeOk ? integer : error, c.NonNegative);
    // Set again so that the signed conversion can't pass with what the first call left behind.
    integer = -99, error = -99;
    EXPECT_EQ(TryGetInteger(c.Value, integer, error), c.SignedOk);
    EXPECT_EQ(c.SignedOk ? integer : error, c.Signed);
  }
}

TEST(ArgumentConversion, NumbersFromTextsBooleansAndEmptyValues) {
  double number = -1;
  EXPECT_TRUE(TryConvertToNumber(TFormulaValue::FromString(u"50%"), number));
  EXPECT_DOUBLE_EQ(number, 0.5);
  EXPECT_FALSE(TryConvertToNumber(TFormulaValue::FromString(u""), number));
  EXPECT_FALSE(TryConvertToNumber(TFormulaValue::FromString(u"abc"), number));
  // TryGetNumber does not hand on the error itself, so a caller that wants its code has to look at
  // the value.
  EXPECT_FALSE(TryGetNumber(TFormulaValue::FromError(7), number));
  EXPECT_TRUE(TryGetNumber(TFormulaValue(), number));
  // An empty value counts as zero, as a missing one does below.
  EXPECT_EQ(number, 0);
  EXPECT_TRUE(TryGetNumber(Missing(), number));
  EXPECT_EQ(number, 0);
  EXPECT_TRUE(TryGetNumberOrBoolean(TFormulaValue::FromBoolean(true), number));
  EXPECT_EQ(number, 1);
  // A date text gives its serial in the date system of the calculation.
  for (bool dates1904 : {false, true}) {
    SetThreadDates1904(dates1904);
    EXPECT_TRUE(TryConvertToNumber(TFormulaValue::FromString(u"2000-01-01"), number));
    // The same day is 1462 lower in the 1904 system: 36526 - 1462 = 35064.
    EXPECT_EQ(number, dates1904 ? 35064 : 36526);
  }
  // The setting outlives the test, so it is put back for those that run later in this thread.
  SetThreadDates1904(false);
}

TEST(ArgumentConversion, BooleansFromNumbersAndKeywords) {
  struct Case {
    TFormulaValue Value;
    bool Convertible;
    bool Flag;
  };
  const Case cases[] = {
      {TFormulaValue::FromString(u"true"), true, true},  {TFormulaValue::FromString(u"FaLsE"), true, false},
      {TFormulaValue::FromString(u"yes"), false, false}, {TFormulaValue(), false, false},
      {TFormulaValue::FromNumber(-2), true, true},       {TFormulaValue::FromNumber(0), true, false},
      {Missing(), true, false},                          {TFormulaValue::FromBoolean(true), true, true},
      {TFormulaValue::FromError(42), false, false},      {Array(2, 1, 1), false, false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected flag, which proves that the call writes it. That
    // includes failed conversions, where it must end up false.
    bool flag = !c.Flag;
    EXPECT_EQ(TryGetBoolean(c.Value, flag), c.Convertible) << ToUtf8(c.Value.ToText());
    EXPECT_EQ(flag, c.Flag) << ToUtf8(c.Value.ToText());
  }
}

TEST(ArgumentConversion, ComparisonOrdersNumbersTextsBooleans) {
  struct Case {
    TFormulaValue A, B;
    int32_t Expected;  // -1, 0, 1, or an error code + 100
  };
  // Numbers sort before texts and texts before booleans, whatever they hold, so the text 1 is
  // greater than the number 1. An empty value takes the kind of the other side and equals 0, an
  // empty text or FALSE. Case is ignored, and 0.1 + 0.2 equals 0.3 despite the last binary digits.
  // Of two errors the first wins; dates and arrays can't be compared and give 42.
  const Case cases[] = {
      {TFormulaValue(), TFormulaValue::FromString(u"b"), -1},
      {TFormulaValue(), TFormulaValue::FromString(u""), 0},
      {TFormulaValue(), TFormulaValue::FromNumber(0), 0},
      {TFormulaValue(), TFormulaValue::FromBoolean(false), 0},
      {TFormulaValue(), TFormulaValue(), 0},
      {TFormulaValue::FromNumber(1), TFormulaValue::FromString(u"1"), -1},
      {TFormulaValue::FromString(u"1"), TFormulaValue::FromNumber(1), 1},
      {TFormulaValue::FromBoolean(true), TFormulaValue::FromNumber(5), 1},
      {TFormulaValue::FromString(u"a"), TFormulaValue::FromBoolean(true), -1},
      {TFormulaValue::FromBoolean(false), TFormulaValue::FromBoolean(true), -1},
      {TFormulaValue::FromString(u"abc"), TFormulaValue::FromString(u"ABC"), 0},
      {TFormulaValue::FromNumber(0.1 + 0.2), TFormulaValue::FromNumber(0.3), 0},
      {TFormulaValue::FromNumber(2), TFormulaValue::FromNumber(1), 1},
      {TFormulaValue::FromString(u"x"), TFormulaValue::FromError(42), 142},
      {TFormulaValue::FromError(7), TFormulaValue::FromError(42), 107},
      {TFormulaValue::FromDateTime(3), TFormulaValue::FromNumber(3), 142},
      {TFormulaValue::FromBoolean(true), TFormulaValue::FromDateTime(3), 142},
      {Array(2, 2, 1), TFormulaValue::FromNumber(1), 142},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.A.ToText() + u" vs " + c.B.ToText()));
    TFormulaValue result;
    CompareFormulaValues(c.A, c.B, result);
    // The offset of 100 keeps error codes apart from the results -1, 0 and 1, so 142 means error
    // 42.
    if (c.Expected >= 100) {
      ASSERT_TRUE(result.IsError());
      EXPECT_EQ(result.AsError(), c.Expected - 100);
    } else {
      ASSERT_TRUE(result.IsNumber());
      EXPECT_EQ(result.AsNumber(), c.Expected);
    }
  }
  TFormulaValue result;
  CompareFormulaValuesWildcard(TFormulaValue::FromString(u"apple"), TFormulaValue::FromString(u"A*"), true, result);
  // Pattern characters count in the second value alone: apple matches A*, but with the two swapped
  // the star is plain text and sorts before the p.
  EXPECT_EQ(result.AsNumber(), 0);
  CompareFormulaValuesWildcard(TFormulaValue::FromString(u"A*"), TFormulaValue::FromString(u"apple"), true, result);
  EXPECT_EQ(result.AsNumber(), -1);
  CompareFormulaValuesWildcard(TFormulaValue::FromString(u"A*"), TFormulaValue::FromString(u"a*"), false, result);
  EXPECT_EQ(result.AsNumber(), 0);

  // Same kind: an Empty second value counts as a number, an Empty first value matches nothing.
  EXPECT_TRUE(SameValueKind(TFormulaValue::FromNumber(1), TFormulaValue()));
  EXPECT_FALSE(SameValueKind(TFormulaValue::FromString(u"a"), TFormulaValue()));
  EXPECT_FALSE(SameValueKind(TFormulaValue(), TFormulaValue()));
  EXPECT_TRUE(SameValueKind(TFormulaValue::FromString(u"a"), TFormulaValue::FromString(u"b")));
  // Unlike in arithmetic, where TRUE counts as 1, a boolean and a number are different kinds.
  EXPECT_FALSE(SameValueKind(TFormulaValue::FromBoolean(true), TFormulaValue::FromNumber(1)));
}

TEST(ArgumentConversion, RoundingHalfAwayFromZero) {
  struct Case {
    double Number, Digits, Expected;
  };
  // Negative digits round to the left of the decimal point, so 1234.5 with -2 gives 1200. A
  // fraction in the digits is cut off: 0.9 counts as 0 and 1.5 becomes 2. Asking for 40 digits
  // leaves 7.77 unchanged. The comparison takes 0 and -0 as equal.
  const Case cases[] = {{2.5, 0, 3},     {-2.5, 0, -3},  {1234.5, -2, 1200}, {0.125, 2, 0.13},
                        {0, 3, 0},       {1.5, 0.9, 2},  {-0.004, 2, -0.0},  {7.77, 40, 7.77}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(RoundHalfAwayFromZero(c.Number, c.Digits), c.Expected) << c.Number << " " << c.Digits;
  // Zero is a special answer here, not the power 1, so a caller can't multiply or divide by the
  // result without testing for it.
  EXPECT_EQ(RoundingPowerOfTen(0), 0);
  EXPECT_DOUBLE_EQ(RoundingPowerOfTen(-2), 0.01);
  // Large exponents are capped: 99 gives the power for 15.
  EXPECT_DOUBLE_EQ(RoundingPowerOfTen(99), 1e15);
}

TEST(ArgumentConversion, ShapesAndBroadcastElements) {
  const TFormulaValue column = Array(3, 1, 1), row = Array(1, 2, 1), scalar = TFormulaValue::FromNumber(5);
  EXPECT_TRUE(SameArrayShape(column, Array(3, 1, 0)));
  EXPECT_FALSE(SameArrayShape(column, row));
  EXPECT_TRUE(IsOneByOne(scalar));
  EXPECT_TRUE(CompatibleArrayShapes(column, scalar));
  // One shape has a single column and the other a single row, yet they don't count as compatible,
  // although single elements can be broadcast as below.
  EXPECT_FALSE(CompatibleArrayShapes(column, row));

  TFormulaValue element;
  GetBroadcastElement(column, 2, 1, element);  // one column repeats across
  EXPECT_EQ(element.AsNumber(), 21);
  GetBroadcastElement(row, 2, 1, element);  // one row repeats down
  EXPECT_EQ(element.AsNumber(), 2);
  GetBroadcastElement(Array(2, 2, 1), 2, 0, element);
  // Neither dimension has length 1, so nothing repeats and row 2 of a two-row array is outside it.
  EXPECT_EQ(element.AsError(), 42);
  GetBroadcastElement(scalar, 4, 4, element);
  // A single value answers for any position, here row 4 and column 4.
  EXPECT_EQ(element.AsNumber(), 5);
  GetBroadcastElement(TFormulaValue(), 1, 1, element);
  EXPECT_TRUE(element.IsEmpty());

  TFormulaValue unwrapped;
  UnwrapOneByOneArray(Array(1, 1, 8), unwrapped);
  EXPECT_TRUE(unwrapped.IsNumber());
  EXPECT_EQ(unwrapped.AsNumber(), 8);
}
