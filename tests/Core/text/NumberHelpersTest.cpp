/*
 * Checks the numeric helpers at the points where their rules bite: ties in rounding, the ends of
 * the integer ranges, differences close to the tolerance, and texts that are almost numbers.
 * Conversions come in pairs, a Try form that returns false and a plain form that raises
 * EConvertError, while rounding out of range raises ERangeError. The mode argument of the float
 * conversions picks between the decimal point and the current system settings, which a scope
 * object sets for the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/text/FormatSettings.h"
#include "Core/text/NumberHelpers.h"
#include "Core/base/VexiloException.h"

using namespace Vexilo;

TEST(NumberHelpers, RoundingModes) {
  // The calls run while the table is built, so the text in what is all that names a failing one.
  // Results are compared exactly. Ties go to the even neighbour (2.5 to 2, 3.5 to 4), and with the
  // half-up option towards plus infinity (2.5 to 3, but -2.5 to -2). Negative digits round before
  // the decimal point: for -2, 1250 is 12.5 hundreds, which gives 12 and so 1200. FloatMod takes
  // the sign of its first argument.
  struct Case { const char* what; double got; double expected; };
  const Case cases[] = {
      {"RoundBanker 2.5", RoundBanker(2.5), 2},
      {"RoundBanker 3.5", RoundBanker(3.5), 4},
      {"RoundBanker -2.5", RoundBanker(-2.5), -2},
      {"HalfUp 2.5", RoundHalfUpOption(true, 2.5), 3},
      {"HalfUp 3.5", RoundHalfUpOption(true, 3.5), 4},
      {"HalfUp -2.5", RoundHalfUpOption(true, -2.5), -2},
      {"HalfUp 2.4", RoundHalfUpOption(true, 2.4), 2},
      {"HalfUp off 2.5", RoundHalfUpOption(false, 2.5), 2},
      {"RoundToDigits 1, 0.25", RoundToDigits(1, 0.25), 0.2},
      {"RoundToDigits 1, 0.35", RoundToDigits(1, 0.35), 0.3},  // 0.35 is stored slightly below
      {"RoundToDigits 2, 1.005", RoundToDigits(2, 1.005), 1.0},
      {"RoundToDigits 0, 2.5", RoundToDigits(0, 2.5), 2},
      {"RoundToDigits -1, 25", RoundToDigits(-1, 25), 20},
      {"RoundToDigits -2, 1250", RoundToDigits(-2, 1250), 1200},
      {"RoundToDigits -2, 1351", RoundToDigits(-2, 1351), 1400},
      {"RoundToDigits 20, 1.5", RoundToDigits(20, 1.5), 1.5},
      {"TruncDouble -1.7", TruncDouble(-1.7), -1},
      {"CeilingDouble -1.5", CeilingDouble(-1.5), -1},
      {"CeilingDouble 1.2", CeilingDouble(1.2), 2},
      {"CeilingDouble 3", CeilingDouble(3), 3},
      {"FloorDouble -1.5", FloorDouble(-1.5), -2},
      {"FloorDouble 1.5", FloorDouble(1.5), 1},
      {"FloatMod 7 2", FloatMod(7, 2), 1},
      {"FloatMod -7 2", FloatMod(-7, 2), -1},
      {"FloatMod 7 -2", FloatMod(7, -2), 1},
      {"CurrencyToDouble", CurrencyToDouble(12345), 1.2345},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  // The table above still rounds to 20 digits, so 21 is the first count refused.
  EXPECT_THROW(RoundToDigits(21, 1), ERangeError);
  EXPECT_THROW(RoundToDigits(-21, 1), ERangeError);
}

TEST(NumberHelpers, RoundToIntegersChecksTheRange) {
  EXPECT_EQ(RoundToInt(2.5), 2);
  EXPECT_EQ(RoundToInt(-3.5), -4);
  // The range is checked on the rounded value: this one lies above INT32_MAX but rounds down to
  // it.
  EXPECT_EQ(RoundToInt(2147483647.4), 2147483647);
  EXPECT_EQ(RoundToInt(-2147483648.0), INT32_MIN);
  EXPECT_THROW(RoundToInt(2147483647.5), ERangeError);  // rounds to 2^31
  EXPECT_THROW(RoundToInt(std::nan("")), ERangeError);
  EXPECT_EQ(RoundToInt64(4.5), 4);
  // A double of this size still holds the half exactly, so this is a real tie, and it goes to the
  // even -10^15.
  EXPECT_EQ(RoundToInt64(-1e15 - 0.5), -1000000000000000);
  EXPECT_THROW(RoundToInt64(9.3e18), ERangeError);
  EXPECT_THROW(RoundToInt64(std::numeric_limits<double>::infinity()), ERangeError);
}

TEST(NumberHelpers, ComparesWithTolerance) {
  struct Case { double x, y; int32_t expected; };
  // The tolerance grows with the numbers: at 1e6 a difference of 1e-7 is equal and 1e-5 is not,
  // while at -1e20 even a difference of about 1e7 is equal. Close to zero it is absolute, as 1e-13
  // equals 0 and 1e-11 does not.
  const Case cases[] = {{1, 1 + 1e-13, 0}, {1, 1.001, -1}, {2, 1, 1}, {1e6, 1e6 + 1e-7, 0}, {1e6, 1e6 + 1e-5, -1},
                        {0, 1e-13, 0}, {0, 1e-11, -1}, {-1e20, -1e20 * (1 + 1e-13), 0}};
  for (const Case& c : cases) EXPECT_EQ(CompareDouble(c.x, c.y), c.expected) << c.x << " " << c.y;
  EXPECT_EQ(CompareInt(-1, 1), -1);
  // Bytes compare as unsigned; as a signed byte 200 would be -56 and come first.
  EXPECT_EQ(CompareByte(200, 100), 1);
  EXPECT_EQ(CompareChar(u'\u0100', u'\u00FF'), 1);
  EXPECT_TRUE(IsInfiniteDouble(-std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(IsInfiniteDouble(std::nan("")));
}

TEST(NumberHelpers, DaysBetweenSignedCountsWholeDays) {
  const double march1 = 45352, march3 = 45354;  // 2024-03-01 and 2024-03-03
  EXPECT_EQ(DaysBetweenSigned(march1, march3), -2);
  EXPECT_EQ(DaysBetweenSigned(march3, march1), 2);
  EXPECT_EQ(DaysBetweenSigned(march1 + 0.9, march1 + 0.1), 0);
  // The difference is 1.75 days, and the part of a day is dropped.
  EXPECT_EQ(DaysBetweenSigned(march3 + 0.25, march1 + 0.5), 1);
  // Before day 0 the fraction still counts forward from midnight, so -2.5 is noon of day -2 and
  // lies at -1.5 on a straight time line. Subtracting the raw values would give -2 days.
  EXPECT_EQ(DaysBetweenSigned(-2.5, 0), -1);  // 1899-12-28 12:00 is a day and a half before day 0
}

TEST(NumberHelpers, IntegerConversions) {
  struct Case { std::u16string_view text; bool ok; int32_t value; };
  // Spaces may lead but not trail. Hexadecimal text is read as a 32-bit pattern, so $FFFFFFFF is
  // -1, while a decimal text must lie within the signed range. Digits other than 0 to 9 are
  // refused.
  const Case cases[] = {
      {u"42", true, 42},         {u"  -17", true, -17},   {u"+5", true, 5},
      {u"$FF", true, 255},       {u"0x10", true, 16},     {u"$FFFFFFFF", true, -1},
      {u"2147483647", true, INT32_MAX}, {u"-2147483648", true, INT32_MIN},
      {u"2147483648", false, 0}, {u"$100000000", false, 0}, {u"", false, 0},
      {u"-", false, 0},          {u"12 ", false, 0},      {u"1.5", false, 0},
      {u"$", false, 0},          {u"٣", false, 0},
  };
  for (const Case& c : cases) {
    int32_t value = 0;
    EXPECT_EQ(TryStrToIntPlain(c.text, value), c.ok) << std::string(c.text.begin(), c.text.end());
    if (!c.ok) continue;
    EXPECT_EQ(value, c.value);
  }
  int64_t big = 0;
  // The magnitude of INT64_MIN is one more than INT64_MAX, so it can't be read as a positive
  // number first and negated afterwards.
  EXPECT_TRUE(TryStrToInt64Plain(u"-9223372036854775808", big));
  EXPECT_EQ(big, INT64_MIN);
  EXPECT_FALSE(TryStrToInt64Plain(u"9223372036854775808", big));
  EXPECT_EQ(HexToInt(u"1f"), 31);
  try {
    HexToInt(u"xyz");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    // HexToInt is given the digits alone, but the message quotes them with the "$" prefix.
    EXPECT_EQ(e.Message(), u"'$xyz' is not a valid integer value");
  }
  EXPECT_THROW(StrToIntPlain(u"abc"), EConvertError);
  EXPECT_EQ(IntToStrMode(-12, 1), u"-12");
  EXPECT_EQ(StrToIntMode(u"7", 0), 7);
  EXPECT_EQ(StrToInt64Mode(u"123456789012", 1), 123456789012);
  int32_t v = 0;
  EXPECT_TRUE(TryStrToIntMode(u"9", v, 1));
  EXPECT_EQ(v, 9);
}

TEST(NumberHelpers, FloatConversionsFollowTheMode) {
  // Both separators differ from the invariant ones, so a conversion that used the wrong settings
  // would fail.
  TRegionalSettings comma = InitInvariantFormatSettings();
  comma.DecimalSeparator = u',';
  comma.ThousandSeparator = u' ';
  TScopedSystemFormatSettings scoped(comma);

  struct Case { std::u16string_view text; int32_t mode; bool ok; double value; };
  // Mode 0 reads a point and mode 1 the comma set above. Spaces around the number are accepted,
  // but a thousands separator is not, even the one from the settings. A number too small for a
  // double becomes 0, while one too large is an error.
  const Case cases[] = {
      {u"1.5", 0, true, 1.5},     {u"1,5", 1, true, 1.5},    {u"1,5", 0, false, 0},
      {u" -2.5E3 ", 0, true, -2500}, {u".5", 0, true, 0.5},  {u"5.", 0, true, 5},
      {u"1e-400", 0, true, 0},    {u"1e400", 0, false, 0},   {u"1 000", 1, false, 0},
      {u"", 0, false, 0},         {u"e5", 0, false, 0},      {u"1e", 0, false, 0},
      {u"INF", 0, false, 0},      {u"1.5", 2, true, 1.5},
  };
  for (const Case& c : cases) {
    const std::string text(c.text.begin(), c.text.end());
    if (c.ok) {
      EXPECT_EQ(StrToFloatMode(c.text, c.mode), c.value) << text;
    } else {
      EXPECT_THROW(StrToFloatMode(c.text, c.mode), EConvertError) << text;
    }
  }
  EXPECT_EQ(FloatToStrMode(1.5, 1), u"1,5");
  EXPECT_EQ(FloatToStrMode(1.5, 0), u"1.5");
  // Fifteen significant digits are written, so the text does not read back as exactly 1.0 / 3.
  EXPECT_EQ(FloatToStrMode(1.0 / 3, 0), u"0.333333333333333");
}

TEST(NumberHelpers, FloatToStrSignedExponentSignsTheExponent) {
  TRegionalSettings comma = InitInvariantFormatSettings();
  comma.DecimalSeparator = u',';
  // precision is the number of significant digits and also decides the form: 1e10 has 11 digits
  // before the point, so it needs an exponent at 10 and none at 11. digits is the least number of
  // exponent digits, so 2 turns E+5 into E+05. Small numbers change form between 0.0001 and
  // 0.00001.
  struct Case { double value; int32_t precision, digits; std::u16string_view expected; };
  const Case cases[] = {
      {1e10, 10, 0, u"1E+10"},        {1e10, 11, 0, u"10000000000"}, {1.5e-10, 10, 0, u"1,5E-10"},
      {123456, 5, 0, u"1,2346E+5"},   {123456, 5, 2, u"1,2346E+05"}, {1e5, 3, 3, u"1E+005"},
      {0.0001, 10, 0, u"0,0001"},     {0.00001, 10, 0, u"1E-5"},     {-2.5, 10, 0, u"-2,5"},
      {0, 10, 0, u"0"},               {1e300, 15, 0, u"1E+300"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FloatToStrSignedExponent(c.value, c.precision, c.digits, comma), c.expected) << c.value;
}

TEST(NumberHelpers, Array2Length) {
  const std::vector<std::vector<int>> empty;
  const std::vector<std::vector<int>> grid = {{1, 2, 3}, {4}};
  EXPECT_EQ(Array2Length(empty, 0), 0);
  // Without rows there is no row to measure, so the second dimension is 0 too.
  EXPECT_EQ(Array2Length(empty, 1), 0);
  EXPECT_EQ(Array2Length(grid, 0), 2);
  // The rows differ in length, and the answer 3 is that of the first row.
  EXPECT_EQ(Array2Length(grid, 1), 3);
  EXPECT_EQ(Array2Length(grid, 2), 0);
}
