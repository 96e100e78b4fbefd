#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iomanip>
#include <random>
#include <string>
#include <limits>

#include "Core/cells/CellValue.h"
#include "Core/text/FloatText.h"
#include "Core/text/FormatSettings.h"
#include "Core/numberformat/NumberFormat.h"
#include "Core/numberformat/CompiledNumberFormat.h"
#include "Core/cells/RichString.h"
#include "Core/colors/UIColor.h"
#include "Core/base/Utf.h"
#include "Core/cells/Formula.h"
#include "Core/cells/SingleFormulaValue.h"

using namespace Vexilo;

namespace {

// The settings every case uses unless it says otherwise: "." decimal, "," thousands, "/" dates,
// English names.
const TRegionalSettings& English() {
  static const TRegionalSettings settings = InitInvariantFormatSettings();
  return settings;
}

// Estonian-style settings: "," decimal, space thousands, "." dates, Estonian names.
const TRegionalSettings& Estonian() {
  static const TRegionalSettings settings = [] {
    TRegionalSettings s = InitInvariantFormatSettings();
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'\u00A0';
    s.DateSeparator = u'.';
    s.TimeSeparator = u':';
    s.ShortDateFormat = u"d.MM.yyyy";
    s.LongDateFormat = u"d. MMMM yyyy";
    s.LongTimeFormat = u"H:mm:ss";
    s.LongMonthNames = {u"jaanuar", u"veebruar", u"märts",     u"aprill",   u"mai",       u"juuni",
                        u"juuli",   u"august",   u"september", u"oktoober", u"november",  u"detsember"};
    s.LongDayNames = {u"pühapäev", u"esmaspäev", u"teisipäev", u"kolmapäev", u"neljapäev", u"reede", u"laupäev"};
    return s;
  }();
  return settings;
}

std::string Show(const TFormattedValue& value) { return ToUtf8(value.Text); }

struct NumberCase {
  double Value;
  const char16_t* Code;
  const char* Expected;
};

void CheckCases(const std::vector<NumberCase>& cases, const TNumberFormatWorkbook* workbook = nullptr,
                const TRegionalSettings& settings = English()) {
  for (const NumberCase& c : cases) {
    EXPECT_EQ(Show(TVxlNumberFormat::FormatNumber(c.Value, c.Code, workbook, &settings)), c.Expected)
        << "value " << c.Value << " code " << ToUtf8(c.Code);
  }
}

}  // namespace

TEST(NumberFormat, SectionsAndConditionsChooseTheTextAndTheSign) {
  CheckCases({
      {-5, u"0;0", "5"},
      {-5, u"0", "-5"},
      {0, u"0;0;\"zero\"", "zero"},
      // A value that no condition takes shows with the general format.
      {5, u"[<0]0", "5"},
      {10, u"[<10]0\" x\"", "10"},
      {10, u"[<10]#\" Wow\"", "10"},
      {-5, u"[>0]0", "-5"},
      {12.5, u"[>100]0", "12.5"},
      {5, u"[>100]0;[<-100]0", "5"},
      {1131.2857142857, u"[<0]0", "1131.285714"},
      {5, u"[>100]0;[<-100]0;0.0", "5.0"},  // a third section takes what the conditions leave
      {-5, u"[>100]0;0", "-5"},
      {-5, u"[>=0]0;0", "5"},
      {150, u"[>100]\"big\";0", "big"},
      {-5, u"0;;;", ""},
      {5, u";0", ""},
      {-5, u"[>0]0;;0", ""},
      {0, u"0;;;", ""},
      {5, u"0;;;", "5"},
      {-5, u"0;1;2;3;4", "1"},
      {-0.0, u"0;\"neg\";\"zero\"", "zero"},
      {-0.0, u"0", "0"},
      {-3, u"[<=-2]\"low\";[>=2]\"high\";0", "low"},
      {3, u"[<=-2]\"low\";[>=2]\"high\";0", "high"},
      {1, u"[<=-2]\"low\";[>=2]\"high\";0", "1"},
      {-5, u"0;-0", "-5"},
      {0.5, u"[=50%]\"half\";0", "half"},
      // A last section for text is no number section.
      {-5, u"0.00;@", "-5.00"},
      {-5, u"0;\"@\"", "@"},  // a quoted "@" is no text placeholder
      {0, u"0.00;(0.00);@", "0.00"},
      {-5, u"0.00;(0.00);@", "(5.00)"},
  });
}

TEST(NumberFormat, GeneralTextOfAnEmptyCode) {
  CheckCases({
      {0, u"", "0"},
      {12345678901, u"", "12345678901"},
      {123456789012, u"", "1.23457E+11"},
      // Below 0.0001 fixed notation while every digit fits the 11 characters, else the exponent with
      // its sign and at least two digits.
      {0.00001234, u"", "0.00001234"},
      {0.000000001, u"", "0.000000001"},
      {-0.000000001, u"", "-0.000000001"},
      {0.0000000012, u"", "1.2E-09"},
      {0.0000000001, u"", "1E-10"},
      {0.0000123456, u"", "1.23456E-05"},
      {0.000012345, u"", "0.000012345"},
      {0.0001, u"", "0.0001"},
      {1.0 / 3, u"", "0.333333333"},  // 11 characters at most besides the sign
      {-2.0 / 3, u"", "-0.666666667"},
      {0.000123456789, u"", "0.000123457"},
      {1234.56789012345, u"", "1234.56789"},
      // Computed values with a tail show their rounded digits.
      {100.0 / 7, u"", "14.28571429"},
      {0.37 * 3, u"", "1.11"},
      {0.1 + 0.2, u"", "0.3"},
      {1.0000000005, u"", "1.000000001"},  // a tie of the tenth digit goes up
      {1.23456789012345e-05, u"", "1.23457E-05"},
      {1.23456789e100, u"", "1.2346E+100"},
      {-2.5, u"", "-2.5"},
      {1e100, u"", "1E+100"},
      {9999999999.5, u"", "1E+10"},
  });
  EXPECT_EQ(Show(TVxlNumberFormat::FormatNumber(-1.5, u"", nullptr, &Estonian())), "-1,5");
}

// A narrower cell: the general text keeps to fewer characters besides the sign, rounding its digits,
// and turns to scientific notation where the whole part does not fit.
TEST(NumberFormat, GeneralTextInANarrowerWidth) {
  const struct {
    double x;
    int32_t width;
    const char* text;
  } cases[] = {
      {12444.142857, 11, "12444.14286"}, {12444.142857, 8, "12444.14"}, {12444.142857, 6, "12444"},
      {12444.142857, 5, "12444"},        {12444.142857, 4, "1E+04"},    {-12444.142857, 7, "-12444.1"},
      {99999.96, 6, "100000"},           {99999.96, 5, "1E+05"},        {1.0 / 3, 5, "0.333"},
      {0.000123456789, 7, "0.00012"},    {0.000123456789, 5, "1E-04"},  {0.000123456789, 6, "0.0001"},
      {1234.56789, 0, "1E+03"},          {1.23456789e100, 7, "1E+100"}, {42, 1, "4E+01"},
      {0.000000001, 10, "1E-09"},        {0.00001234, 9, "1.234E-05"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToUtf8(GeneralNumberText(c.x, u'.', c.width)), c.text) << c.x << " in " << c.width;
}

TEST(NumberFormat, ColoursLiteralsAndGeneral) {
  TNumberFormatWorkbook workbook;
  for (uint32_t i = 1; i <= 56; ++i) workbook.Palette.push_back(0xFF000000u + i);
  struct Case {
    double Value;
    const char16_t* Code;
    const char* Expected;
    bool HasColor;
    uint32_t Color;
  };
  const Case cases[] = {
      {-1.5, u"[Red]0.00", "-1.50", true, 0xFFFF0000},
      {1, u"[red]0", "1", true, 0xFFFF0000},
      {1, u"[Color10]0", "1", true, 0xFF00000A},
      {1, u"[Color57]0", "1", false, 0},
      {-1, u"[Blue][<0]0;0", "1", true, 0xFF0000FF},
      {1234.5, u"[$€-407]#,##0.00", "€1,234.50", false, 0},
      {7, u"\"Total: \"0", "Total: 7", false, 0},
      {7, u"0_)", "7 ", false, 0},
      {-5, u"abc", "-5", false, 0},
      // General has the digits of a cell's general format, also as a custom code and inside a
      // section with other text.
      {0.1, u"General", "0.1", false, 0},
      {-2, u"General", "-2", false, 0},
      {1.0 / 3, u"General", "0.333333333", false, 0},
      {1131.2857142857, u"General", "1131.285714", false, 0},
      {1131.2857142857, u"GENERAL", "1131.285714", false, 0},
      {1131.2857142857, u"general", "1131.285714", false, 0},
      {123456789012, u"General", "1.23457E+11", false, 0},
      {1e100, u"General", "1E+100", false, 0},
      {1.23456789012345e-05, u"General", "1.23457E-05", false, 0},
      {-1.5e-300, u"General", "-1.5E-300", false, 0},
      {1131.2857142857, u"\"Total: \"General", "Total: 1131.285714", false, 0},
      {-1131.2857142857, u"General;(General)", "(1131.285714)", false, 0},
      {-1131.2857142857, u"[Red]General", "-1131.285714", true, 0xFFFF0000},
      {1131.2857142857, u"@", "1131.285714", false, 0},
      {1131.2857142857, u"abc", "1131.285714", false, 0},
      {5, u"*x0", "x5", false, 0},
      {5, u"\\a0", "a5", false, 0},
      {-5, u"@", "-5", false, 0},
      {3, u"0 \"pcs\"", "3 pcs", false, 0},
      {1, u"[$USD] 0", "USD 1", false, 0},
      {12, u"(0)", "(12)", false, 0},
  };
  for (const Case& c : cases) {
    const TFormattedValue result = TVxlNumberFormat::FormatNumber(c.Value, c.Code, &workbook, &English());
    EXPECT_EQ(Show(result), c.Expected) << ToUtf8(c.Code);
    EXPECT_EQ(result.HasColor, c.HasColor) << ToUtf8(c.Code);
    if (c.HasColor) {
      EXPECT_EQ(result.ColorArgb, c.Color) << ToUtf8(c.Code);
    }
  }
  // Without a workbook a palette colour is no colour.
  EXPECT_FALSE(TVxlNumberFormat::FormatNumber(1, u"[Color10]0", nullptr, &English()).HasColor);
}

TEST(NumberFormat, DigitPlaceholdersGroupingScalingAndExponents) {
  CheckCases({
      {1234567.891, u"#,##0.00", "1,234,567.89"},
      {1234567, u"#,##0,", "1,235"},
      // A comma with a placeholder after it groups; only commas after the last one scale.
      {1234567, u"#,#", "1,234,567"},
      {1234567, u"0,0", "1,234,567"},
      {1234567.5, u"#,#.0", "1,234,567.5"},
      {1234567, u"#,", "1235"},
      {1234567, u"#,#,", "1,235"},
      {123, u"#,#", "123"},
      // A comma before any placeholder is text; one after the last integer placeholder scales, also
      // before the decimal point; a blank "?" before a grouping comma leaves a space for it too.
      {1234567, u",#", ",1234567"},
      {1234567, u"#,.#,", "1.2"},
      {1234567, u"0,.00", "1234.57"},
      {5, u",0,", ",0"},
      {1, u"?,?????????", "          1"},
      {1234567, u"?,?????????", "    1,234,567"},
      {1234567890, u"?,?????????", "1,234,567,890"},
      {1234, u"??,???", " 1,234"},
      {12, u"??,??0", "    12"},
      {1234567, u"?,???????", " 1,234,567"},  // no separator stands after the blank "?"
      {123, u"?,??????", "      123"},      // one stands before the first digit
      {123456789, u"0.0,,", "123.5"},
      {0.125, u"0%", "13%"},
      {0, u"#,##0", "0"},
      {0, u"#,###", ""},
      {12.5, u".00", "12.50"},
      {2, u"0.##", "2."},
      {1.5, u"???.??", "  1.5 "},
      {12345, u"0.00E+00", "1.23E+04"},
      {0.00012345, u"0.00E+00", "1.23E-04"},
      {12345, u"0.00E-00", "1.23E04"},
      {12345, u"##0.0E+0", "12.3E+3"},
      {9.99, u"0.0E+0", "1.0E+1"},
      {999.96, u"##0.0E+0", "1.0E+3"},

      {1e20, u"0", "100000000000000000000"},
      {1.0 / 3, u"0.000000000000000000", "0.333333333333333000"},
      {0.5, u"0.0E+0%", "5.0E-1%"},
      // The exponent's sign stands before its digits, after text written between "E+" and them.
      {100000, u"|#|e+|#|", "|1|e|+5|"},
      {100000, u"|#|E+|#|", "|1|E|+5|"},
      {0.00012, u"0E-\"x\"0", "1Ex-4"},
      {12, u"0E-\"x\"0", "1Ex1"},
      {1e100, u"0E+0", "1E+100"},
      {2.675, u"0.00", "2.68"},
      {-1234.5, u"#,##0.00", "-1,234.50"},
      {5, u"0000", "0005"},
      {5, u"0,000", "0,005"},
      {0.05, u"#.##", ".05"},
      {123, u"0", "123"},
      {1e15 + 0.3, u"0.0", "1000000000000000.0"},
      {1.23e-30, u"0.00", "0.00"},
      {-0.001, u"0.00", "-0.00"},
  });
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  CheckCases({{nan, u"0.00", "#NUM!"}, {inf, u"0.00", "#NUM!"}, {1e306, u"0%%%", "#NUM!"}});
}

// A "*" writes its character once and marks where a cell repeats it to fill its width: before,
// between or after the digits, moved by a minus sign put in front; none in a fraction or a date.
TEST(NumberFormat, FillCharactersAreWrittenOnceAndMarked) {
  const struct {
    double Value;
    const char16_t* Code;
    const char* Text;
    int32_t FillAt;
  } cases[] = {
      {1234, u"_(* #,##0_)", "  1,234 ", 1},
      {-1234, u"_(* #,##0_);_(* \\(#,##0\\)", "  (1,234)", 1},
      {1234.5, u"_(\"$\"* #,##0.00_)", " $ 1,234.50 ", 2},
      {0, u"_(\"$\"* \"-\"??_)", " $ -   ", 2},
      {5, u"0*-", "5-", 1},
      {1.5, u"0.00*x", "1.50x", 4},
      {-5, u"*x0", "-x5", 1},
      {5, u"\"a\"*b\"c\"", "abc", 1},
      {12345, u"0.0E+00*x", "1.2E+04x", 7},
      {1.5, u"# ?/?*x", "1 1/2x", -1},
      {1.5, u"d*x", "1x", -1},
      {5, u"0", "5", -1},
      {-5, u"*x0;*y0", "y5", 0},
  };
  for (const auto& c : cases) {
    const TFormattedValue result = TVxlNumberFormat::FormatNumber(c.Value, c.Code, nullptr, &English());
    EXPECT_EQ(Show(result), c.Text) << ToUtf8(c.Code);
    EXPECT_EQ(result.FillAt, c.FillAt) << ToUtf8(c.Code);
  }
}

// A text section marks its fill character as a number section does.
TEST(NumberFormat, TextSectionsMarkTheirFillCharacter) {
  const struct {
    const char16_t* Code;
    const char* Text;
    int32_t FillAt;
  } cases[] = {
      {u"@*.", "abc.", 3},
      {u"*-@", "-abc", 0},
      {u"[Red]\"<\"@* ", "<abc ", 4},
      {u"0;0;0;\"x\"*\\@*=", "x\\abc=", 1},  // the first "*" is the one filled
      {u"@", "abc", -1},
      {u"0.00", "abc", -1},
  };
  for (const auto& c : cases) {
    const TFormattedValue result = TVxlNumberFormat::FormatText(u"abc", c.Code, nullptr, &English());
    EXPECT_EQ(Show(result), c.Text) << ToUtf8(c.Code);
    EXPECT_EQ(result.FillAt, c.FillAt) << ToUtf8(c.Code);
  }
}

// A scientific zero shows a digit in every integer place, and its decimal places as any other
// value's: "#" nothing, "?" a space, "0" a zero. Blank "?"s of the mantissa keep room for the
// separators of its digit groups as in a plain code. The letter of the exponent keeps its case.
TEST(NumberFormat, ScientificZeroAndBlankMantissaPlaces) {
  CheckCases({
      {0, u"|#.#|E-|#|", "|0.|E|0|"},
      {0, u"|#.#|e-|#|", "|0.|e|0|"},
      {0, u"|####.####|E-|#|", "|0000.|E|0|"},
      {0, u"|?.?|E-|?|", "|0. |E|0|"},
      {0, u"|#.#|E+|??\?|", "|0.|E|+  0|"},
      {0, u"|#.#|e+|??\?|", "|0.|e|+  0|"},
      {0, u"#.##E+00", "0.E+00"},
      {0, u"0.00E+00", "0.00E+00"},
      {0, u"##0.0#E+0", "000.0E+0"},
      {-0.0, u"#.#E+0", "0.E+0"},
      {1.23456789E-05, u"|?,??????.????|E-|?|", "|      123.4568|E|-7|"},
      {1.23456789E-05, u"|?,??????.????|e-|?|", "|      123.4568|e|-7|"},
      {1.5, u"#.##E+00", "1.5E+00"},
  });
}

TEST(NumberFormat, DigitsAreTheValueRoundedToFifteenSignificantDigits) {
  // Short decimals (found from the value's shortest text) and values whose digits go on past the
  // fifteenth (rounded from the exact binary value) round alike, on both sides of every limit.
  CheckCases({
      {78125.25, u"#,##0.00", "78,125.25"},
      {4.35, u"0.0", "4.4"},    // stored as 4.34999...: fifteen digits make it 4.35
      {1.005, u"0.00", "1.01"},  // stored as 1.00499...
      {0.1 + 0.2, u"0.00000000000000000", "0.30000000000000000"},
      {2.0 / 3, u"0.0000000000000000", "0.6666666666666670"},
      {123456789012345, u"0", "123456789012345"},
      {1234567890123456, u"0", "1234567890123460"},
      {999999999999999.5, u"0.0", "1000000000000000.0"},
      {0.000123, u"0.000000", "0.000123"},
      {1e-22, u"0.00E+00", "1.00E-22"},
      {1.5e-23, u"0.00E+00", "1.50E-23"},
      {std::numeric_limits<double>::denorm_min(), u"0.00E+00", "4.94E-324"},
      {1e22, u"0", "10000000000000000000000"},
  });
}

TEST(NumberFormat, FixedDecimalsRoundTheFifteenDigitValueHalfAwayFromZero) {
  // Codes of plain digits ("0.00", "#,##0", a text before or after) round as every code does:
  // the value to fifteen digits first, then halves away from zero, so that a tie stored exactly
  // (0.125) and one stored a little below (1.005) both go up.
  CheckCases({
      {0.125, u"0.00", "0.13"},
      {0.375, u"#,##0.00", "0.38"},
      {2.5, u"0", "3"},
      {-2.5, u"0", "-3"},
      {3.5, u"#,##0", "4"},
      {1234.5675, u"#,##0.000", "1,234.568"},
      {0.045, u"0.0%", "4.5%"},
      {9.995, u"0.00", "10.00"},
      {99999.995, u"#,##0.00", "100,000.00"},
      {999999.5, u"#,##0", "1,000,000"},
      {0.999, u"#.##", "1."},
      // A computed value with a tail rounds as its fifteen digits do; a tie stored a little below
      // (2.675 is 2.67499999999999982...) still goes up.
      {1.1099999999999999, u"0.00", "1.11"},
      {1.0 / 3, u"#,##0.00", "0.33"},
      {2.0 / 3, u"0.000", "0.667"},
      {100.0 / 7, u"0.0", "14.3"},
      {0.1 + 0.2, u"0.00", "0.30"},
      {2.675, u"0.00", "2.68"},
      {1.015, u"0.00", "1.02"},
      {1234567.8949999999, u"#,##0.00", "1,234,567.90"},
      // Digits past the fifteenth are rounded away before the decimals are.
      {123456789.123456789, u"#,##0.000000000", "123,456,789.123457000"},
      {0.00499999999999999, u"0.00", "0.00"},
      {0.004999999999999999, u"0.00", "0.01"},
      {4503599627370496.5, u"0", "4503599627370500"},
      {9007199254740993.0, u"0", "9007199254740990"},
      // From 1E+15 on the integer digits themselves run out.
      {1e15, u"#,##0", "1,000,000,000,000,000"},
      {1e15 + 0.5, u"#,##0.0", "1,000,000,000,000,000.0"},
      {1.2345678901234567e17, u"#,##0", "123,456,789,012,346,000"},
      {1e21, u"#,##0.00", "1,000,000,000,000,000,000,000.00"},
      {1e-5, u"0.00", "0.00"},
      {std::numeric_limits<double>::denorm_min(), u"0.00", "0.00"},
      // Negative zero has no sign; a negative value rounded to zero keeps its minus.
      {-0.0, u"0.00", "0.00"},
      {-0.0, u"#,##0.00", "0.00"},
      {-0.0, u"0.0%", "0.0%"},
      {-0.004, u"#,##0.00", "-0.00"},
      // "#" shows digits only where the value has them; "0" always.
      {2.5, u"0.##", "2.5"},
      {2, u"#,##0.##", "2."},
      {0, u"#.##", "."},
      {0.5, u"0.00#", "0.50"},
      {0.12345, u"0.00#", "0.123"},
      {123.456, u"0000.0", "0123.5"},
      {1.5, u"00.00%", "150.00%"},
      // A percentage shows the value's own decimals two places on, not the tail of its product
      // (0.123 * 100 is 12.299999999999999, 0.07 * 100 is 7.000000000000001).
      {0.123, u"0.00%", "12.30%"},
      {-0.123, u"0.00%", "-12.30%"},
      {0.07, u"0.0%", "7.0%"},
      {1.1, u"0%", "110%"},
      {0.001, u"#,##0.0#%", "0.1%"},
      {0.5785, u"0.0%", "57.9%"},
      {0.0000005, u"0.00%", "0.00%"},
      {1234.56789, u"#,##0.000%", "123,456.789%"},
      {1234567, u"#,##0,", "1,235"},
      {1234567.891, u"#,##0.00 \"kr\"", "1,234,567.89 kr"},
      {1234567.891, u"[$€-407]#,##0.00", "€1,234,567.89"},
  });
  // The separators are those of the settings; without a thousands separator nothing groups.
  CheckCases({{1234567.891, u"#,##0.00", "1 234 567,89"}, {0.5, u".00", ",50"}}, nullptr, Estonian());
  TRegionalSettings noThousands = English();
  noThousands.ThousandSeparator = 0;
  CheckCases({{1234567.891, u"#,##0.00", "1234567.89"}}, nullptr, noThousands);
}

TEST(NumberFormat, FixedDecimalsAgreeWithTheEnginesOwnDigitFormatOverManyValues) {
  // A value with no more decimals than the code shows takes its digits straight from its scaled
  // whole number; any other value is rounded to fifteen digits first. Both must give what the
  // engine's separate digit formatter (the one of its messages and conversions) gives.
  std::vector<double> values = {0.005,  0.015, 0.125, 1.005, 2.675, 9.995, 99999.995, 0.1 + 0.2, 1e15, 1e15 - 1,
                                999999999999999.5, 123456789012345.67, 4503599627370496.5, 9007199254740992.0,
                                9007199254740994.0, 1e-300, 5e-324, 1.7976931348623157e308, 0.5, 1.5, 2.5, 1e22};
  for (int32_t n = 0; n < 3000; ++n) {
    values.push_back(n * 1.25 + n % 16);  // the viewer's generated sheet
    values.push_back(n / 100.0);
    values.push_back(n / 1000.0 + 1e6);
    values.push_back((n * 7919 % 100000) / 10000.0);
  }
  std::mt19937_64 random(42);
  for (int32_t n = 0; n < 3000; ++n) {
    const double magnitude = std::pow(10.0, static_cast<double>(random() % 30) - 12);
    values.push_back(std::uniform_real_distribution<double>(0, 1)(random) * magnitude);
  }
  const TRegionalSettings& settings = English();
  for (const char16_t* code : {u"0", u"0.0", u"0.00", u"#,##0.00", u"0.000", u"#,##0.0000", u"0.00000000"}) {
    for (const double value : values) {
      ASSERT_EQ(Show(TVxlNumberFormat::FormatNumber(value, code, nullptr, &settings)),
                ToUtf8(FloatToTextWithFormat(value, code, u'.', u',')))
          << "value " << std::setprecision(17) << value << " code " << ToUtf8(code);
    }
  }
}

TEST(NumberFormat, AValueNoNumberCanBeShowsTheNumberError) {
  // NaN or an infinity, as a damaged file may store in a cell: "#NUM!" whatever the code.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  CheckCases({
      {nan, u"", "#NUM!"},
      {-inf, u"", "#NUM!"},
      {nan, u"General", "#NUM!"},
      {inf, u"yyyy-mm-dd", "#NUM!"},
      {nan, u"[h]:mm", "#NUM!"},
      {nan, u"0;\"negative\";\"zero\"", "#NUM!"},
  });
  TUIColor color = TUIColor::Empty();
  TRichString text;
  TVxlNumberFormat::FormatValue(TCellValue::CreateNumber(nan), u"", color, text);
  EXPECT_EQ(ToUtf8(text.Value), "#NUM!");
}

TEST(NumberFormat, Fractions) {
  CheckCases({
      {5.25, u"# ?/?", "5 1/4"},
      {-5.25, u"# ?/?", "-5 1/4"},
      // A fraction that rounds to nothing leaves its part blank, as wide as it is written.
      {5, u"# ?/?", "5    "},
      {-5, u"# ?/?", "-5    "},
      {0, u"# ?/?", "0    "},
      {5.001, u"# ?\?/?\?", "5      "},
      {5.01, u"# ?\?/?\?", "5  1/99"},
      {2, u"# ?/8 \"lb\"", "2     lb"},
      {0.3333, u"# ?/?", " 1/3"},
      {2.5, u"?/?", "5/2"},
      {0.7071, u"?\?/?\?", "70/99"},
      {1.3, u"# ?/8", "1 2/8"},
      {1.99, u"# ?/8", "2    "},
      {0.5, u"# ?/?\?", " 1/2 "},
      {0.5, u"0/4", "2/4"},
      {1.3, u"# ?/8 \"lb\"", "1 2/8 lb"},
      {3.14159, u"# ??\?/??\?", "3  16/113"},
      {0.5, u"0/10", "5/10"},
      // The closest fraction the denominator's digits allow, not only a convergent; a fraction that
      // comes to a whole one carries.
      {3.14159, u"# ?\?/?\?", "3 14/99"},
      {0.333, u"?\?\?/?\?\?", "332/997"},
      {0.123456, u"?\?/?\?", "10/81"},
      {5.99, u"# ?/?", "6    "},
      {0.99, u"?/?", "1/1"},
      // Any text between placeholders parts the whole number from the numerator as a space does:
      // escaped, quoted, "-" or ":".
      {23.75, u"|#\\:#/#|", "|23:3/4|"},
      {23.75, u"|#-#-#\\:#/#|", "|-2-3:3/4|"},
      {1, u"|0\\:0=/=#|", "|1:0=/=1|"},
      {23.75, u"#-#/#", "23-3/4"},
      {23.75, u"#\"-\"#/#", "23-3/4"},
      {1.5, u"|#\\:#/#|", "|1:1/2|"},
      {12.5, u"#\\:#/#", "12:1/2"},
      {1.5, u"#\" \"#/#", "1 1/2"},
      {1.5, u"#\\ #/#", "1 1/2"},
      {1.5, u"# \"a\" ?/?", "1 a 1/2"},
      {-23.75, u"#-#/#", "-23-3/4"},
      // A whole number that shows no digit takes that text along; a space stays (" 1/3" above).
      {0.75, u"|#\\:#/#|", "|3/4|"},
      {0.75, u"#-#/#", "3/4"},
      {0.75, u"0-#/#", "0-3/4"},
      // A fraction part that rounds to nothing leaves the whole number alone, "0" under "#" too.
      // After a space, or with a "?" in the whole number, the numerator or the denominator, the
      // fraction part stays blank as wide as it is written; after other text and with "#" and "0"
      // only, the whole number stands alone (Excel's stored TEXT results).
      {0.001, u"# ?/?", "0    "},
      {0, u"|#\\:#/#|", "|0|"},
      {0, u"|#-#-#\\:#/#|", "|--0|"},
      {0, u"|#\\:#=/=#|", "|0|"},
      {0, u"|0\\:#=/=#|", "|0|"},
      {0.001, u"#-#/#", "0"},
      {0, u"|#\\:#=/=?|", "|0      |"},
      {1, u"|#\\:#=/=?|", "|1      |"},
      {-1, u"|#\\:#=/=?|", "-|1      |"},
      {0, u"|#\\:?=/=#|", "|0      |"},
      {0, u"|?\\:#=/=#|", "|0      |"},
      {23.001, u"|#\\:?=/=#|", "|23      |"},
      {0, u"# \"a\" ?/?", "0      "},
      // A "0" numerator shows the zero fraction; a whole number with a "?" shows its zero beside it.
      {0, u"|?\\:0=/=#|", "|0:0=/=1|"},
      // A whole number that shows no digit leaves the text after it as spaces where a "?" keeps room
      // for digits, and a numerator "0" shows the zero fraction (Excel's stored TEXT results).
      {0.75, u"|#\\:?=/=#|", "| 3=/=4|"},
      {-0.75, u"|#\\:?=/=#|", "-| 3=/=4|"},
      {0.75, u"|?\\:#=/=#|", "|  3=/=4|"},
      {0, u"|#\\:0=/=#|", "|0=/=1|"},
      {0, u"|#_#/#|", "|0 /1|"},
  });
}

TEST(NumberFormat, DatesAndTimesInBothDateSystems) {
  TNumberFormatWorkbook dates1904;
  dates1904.Dates1904 = true;
  CheckCases({
      // The 1900 system's own days before March 1900, as the date functions count them: serial 0 is
      // 0 January 1900, 60 the 29 February 1900 the calendar lacks, and the weekdays run back from
      // it without a gap (gnumeric's calendar has neither day).
      {60, u"dd/mm/yyyy dddd", "29/02/1900 Wednesday"},
      {59, u"dd/mm/yyyy dddd", "28/02/1900 Tuesday"},
      {61, u"dd/mm/yyyy dddd", "01/03/1900 Thursday"},
      {1, u"dddd d mmmm yyyy", "Sunday 1 January 1900"},
      {0, u"dd/mm/yyyy", "00/01/1900"},
      {0, u"yyyy mmm ddd dd", "1900 Jan Sat 00"},
      {0, u"m/d/yyyy", "1/0/1900"},
      {0.75, u"d/m/yyyy h:mm", "0/1/1900 18:00"},
      {60.5, u"d/m/yy h:mm", "29/2/00 12:00"},
      {59.99999999, u"dd/mm/yyyy hh:mm:ss", "29/02/1900 00:00:00"},  // the time rounds into the next day
      {60.99999999, u"dd/mm/yyyy hh:mm:ss", "01/03/1900 00:00:00"},
      {-1, u"dd/mm/yyyy", "###################"},
      {3000000, u"dd/mm/yyyy", "###################"},
      {44190.5, u"d mmm yy h:mm", "25 Dec 20 12:00"},
      {44190, u"dddd, mmmm d, yyyy", "Friday, December 25, 2020"},
      {44190, u"ddd mmmmm", "Fri D"},
      {44190.545, u"h:mm AM/PM", "1:04 PM"},
      {44190.545, u"h:mm am/pm", "1:04 PM"},
      {44190.545, u"AM/PM h:mm", "PM 13:04"},
      {44190.25, u"hh:mm a/p", "06:00 a"},  // "a/p" keeps its case
      {0.5, u"h:mm a/p", "12:00 p"},
      {0.25, u"h:mm A/P", "6:00 A"},
      {0.0423611111, u"mm:ss", "01:00"},
      {44190, u"mm/dd", "12/25"},
      {0.5423611111, u"h mm", "13 01"},
      {0.5423611111, u"h.mm", "13.01"},
      {44190, u"dd.mm.yyyy", "25.12.2020"},
      {1.5, u"[h]:mm", "36:00"},
      {1.4999999999, u"[h]:mm", "36:00"},
      {1.49999, u"[h]:mm", "35:59"},
      {0.5, u"[mm]:ss", "720:00"},
      {0.25, u"[hhh]", "006"},
      {1.5, u"[h] mm", "36 00"},
      {1e308, u"[h]", "###################"},
      {1e12, u"[s]", "86400000000000000"},
      {0.5000115741, u"hh:mm:ss.000", "12:00:01.000"},
      {1.5 / 86400, u"ss.0", "01.5"},
      {1.56 / 86400, u"ss.00", "01.56"},
      // Times round to the second shown (or its fraction), and the carry reaches the day.
      {0.5000069, u"hh:mm:ss", "12:00:01"},
      {0.5 + 0.4 / 86400, u"hh:mm:ss", "12:00:00"},
      {0.64604166, u"h:mm:ss AM/PM", "3:30:18 PM"},
      {59.6 / 86400, u"h:mm", "0:01"},
      {44190 + 86399.6 / 86400, u"yyyy-mm-dd hh:mm:ss", "2020-12-26 00:00:00"},
      {1234.567, u"[s]", "106666589"},
      {1.99999999, u"[h]:mm:ss", "48:00:00"},
      {0.999999, u"[m]", "1440"},
      {-1.5, u"[h]", "-36"},  // an elapsed count alone keeps its sign
      // A short "m" right after a second is a minute too; a plain letter of an elapsed bracket's unit
      // counts the elapsed time as well, before or after the bracket.
      {3.14159265, u"s:m\" @ hour \"[hh]", "54:23 @ hour 75"},
      {3.14159265, u"ss mm", "54 23"},
      {3.14159265, u"ss mmm", "54 Jan"},
      {3.14159265, u"[h]\" [yes, \"h\"]\"", "75 [yes, 75]"},
      {3.14159265, u"h [h]", "75 75"},
      {3.14159265, u"[h] hh:mm", "75 75:23"},
      {3.14159265, u"[ss] s", "271434 271434"},
      {3.14159265, u"[mm] m", "4523 1"},  // no hour or second beside it: the month
      {1.25, u"\"[h]\" h", "[h] 6"},  // a quoted bracket is text
      // Elapsed seconds with their fraction: the time rounds to the last decimal shown.
      {0.5, u"[s].000", "43200.000"},
      {1.2345 / 86400, u"[s].000", "1.235"},
      {0.00001, u"[s].00", "0.86"},
      {1.23456 / 86400, u"[ss].0", "01.2"},
      {59.96 / 86400, u"[s].0 \"s\"", "60.0 s"},
      {-0.5 / 86400, u"[s].00", "-0.50"},
      // Negative values have no date or time: "#" fill without a sign.
      {-0.25, u"AM/PM", "###################"},
      {-0.25, u"h:mm \"x\"", "###################"},
      {44317, u"mmmmm", "M"},
      {44190, u"yyyy\"年\"m\"月\"d\"日\"", "2020年12月25日"},
      {44190.5, u"dd/mm/yyyy [h]", "25/12/2020 1060572"},
      {0, u"[$-F800]", "Sunday, December 31, 1899"},
  });
  CheckCases({{0, u"dd/mm/yyyy", "01/01/1904"}, {-1, u"dd/mm/yyyy", "-02/01/1904"}, {-0.25, u"h:mm", "-6:00"}},
             &dates1904);
  EXPECT_EQ(Show(TVxlNumberFormat::FormatDateTime(-1, u"dd/mm/yyyy", nullptr, &English())), "###################");
  EXPECT_EQ(Show(TVxlNumberFormat::FormatDateTime(44190, u"dd/mm/yyyy", nullptr, &English())), "25/12/2020");
  EXPECT_EQ(Show(TVxlNumberFormat::FormatDateTime(1461, u"dd/mm/yyyy", &dates1904, &English())), "-02/01/1904");
  EXPECT_EQ(Show(TVxlNumberFormat::FormatDateTime(1.5, u"", nullptr, &English())), "12/31/1899 12:00:00 PM");
}

// The AM/PM element shows two of its own letters, cased after the settings' designators, whatever
// those are: empty, one letter, letters other than A and P, or longer than the element.
TEST(NumberFormat, AmPmLettersFollowTheDesignatorsOfAnyLength) {
  struct TCase {
    const char16_t* Am;
    const char16_t* Pm;
    const char16_t* Code;
    double Value;
    const char* Expected;
  };
  const TCase cases[] = {
      {u"", u"", u"h:mm am/pm", 0.75, "6:00 PM"},  // no designators: upper case
      {u"", u"", u"h:mm am/pm", 0.25, "6:00 AM"},
      {u"a", u"p", u"h AM/PM", 0.75, "6 pm"},  // the "M" takes the case of the "p" before it
      {u"a", u"p", u"h AM/PM", 0.25, "6 am"},
      {u"vormittags", u"nachmittags", u"h:mm AM/PM", 0.25, "6:00 am"},
      {u"x", u"y", u"h:mm am/pm", 0.75, "6:00 pm"},  // no "a" or "p" in them: the code's case
      {u"x", u"y", u"h:mm AM/PM", 0.25, "6:00 AM"},
      {u"vormittags", u"nachmittags", u"h:mm AM/PM", 0.75, "6:00 PM"},
      {u"a.m.", u"p.m.", u"h:mm AM/PM", 0.75, "6:00 pm"},
      {u"a.m.", u"p.m.", u"hh AM/PM", 0.0, "12 am"},
      {u"a", u"p", u"h a/p", 0.75, "6 p"},
      // "A" alone is no element: it stays a letter and the clock keeps 24 hours.
      {u"a", u"p", u"h A", 0.75, "18 A"},
  };
  for (const TCase& c : cases) {
    TRegionalSettings settings = English();
    settings.TimeAMString = c.Am;
    settings.TimePMString = c.Pm;
    EXPECT_EQ(Show(TVxlNumberFormat::FormatNumber(c.Value, c.Code, nullptr, &settings)), c.Expected)
        << ToUtf8(c.Code) << " with " << ToUtf8(c.Am) << "/" << ToUtf8(c.Pm);
  }
}

// A date's text is gathered piece by piece before it joins the cell's text: every day of four years
// from March 1900 (and then every 997th to 9999) shows the day, month, year and weekday the
// calendar gives, under short and long codes, with a time, and beside literal texts that fill or
// overflow what the pieces are gathered in.
TEST(NumberFormat, DateTextsShowTheCalendarDayOfEverySerial) {
  using namespace std::chrono;
  const std::string longText(60, 'x');
  const std::u16string longCode = u"\"" + FromUtf8(longText) + u"\" dd.mm.yyyy \"" + FromUtf8(longText) + u"\"";
  const TRegionalSettings& names = English();
  const auto two = [](unsigned value) { return (value < 10 ? "0" : "") + std::to_string(value); };
  for (int32_t serial = 61; serial <= 2958465; serial += serial < 61 + 4 * 366 ? 1 : 997) {
    // The serials count days from 30 December 1899, which is day -25569 of the system clock.
    const year_month_day date{sys_days{days{serial - 25569}}};
    const unsigned d = unsigned(date.day()), m = unsigned(date.month());
    const int y = int(date.year());
    const unsigned weekday = std::chrono::weekday{sys_days{days{serial - 25569}}}.c_encoding();  // Sunday 0
    const std::string dmy = two(d) + "." + two(m) + "." + std::to_string(y);
    const std::string month = ToUtf8(names.LongMonthNames[m - 1]), day = ToUtf8(names.LongDayNames[weekday]);
    const struct {
      std::u16string Code;
      double Value;
      std::string Expected;
    } cases[] = {
        {u"dd.mm.yyyy", double(serial), dmy},
        {u"d/m/yy", double(serial), std::to_string(d) + "/" + std::to_string(m) + "/" + two(unsigned(y % 100))},
        {u"yyyy-mm-dd hh:mm:ss", serial + 0.75, std::to_string(y) + "-" + two(m) + "-" + two(d) + " 18:00:00"},
        {u"dddd, mmmm d, yyyy", double(serial), day + ", " + month + " " + std::to_string(d) + ", " + std::to_string(y)},
        {longCode, double(serial), longText + " " + dmy + " " + longText},
        {u"dd.mm.yyyy \"" + FromUtf8(longText.substr(0, 40)) + u"\"", double(serial), dmy + " " + longText.substr(0, 40)},
    };
    for (const auto& c : cases) {
      ASSERT_EQ(Show(TVxlNumberFormat::FormatNumber(c.Value, c.Code, nullptr, &names)), c.Expected)
          << "serial " << serial << " code " << ToUtf8(c.Code);
    }
  }
}

TEST(NumberFormat, OneCodeUnderDifferentSettings) {
  struct Case {
    double Value;
    const char16_t* Code;
    const char* English;
    const char* Estonian;
  };
  const Case cases[] = {
      {1234567.891, u"#,##0.00", "1,234,567.89", "1\u00A0234\u00A0567,89"},
      {44190, u"dd/mm/yyyy", "25/12/2020", "25.12.2020"},
      {44190, u"dddd d mmmm", "Friday 25 December", "reede 25 detsember"},
      {0.5, u"hh:mm", "12:00", "12:00"},
      {1.5, u"General", "1.5", "1,5"},
      {44190, u"[$-F800]", "Friday, December 25, 2020", "25. detsember 2020"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(TVxlNumberFormat::FormatNumber(c.Value, c.Code, nullptr, &English())), c.English) << ToUtf8(c.Code);
    EXPECT_EQ(Show(TVxlNumberFormat::FormatNumber(c.Value, c.Code, nullptr, &Estonian())), c.Estonian)
        << ToUtf8(c.Code);
  }
}

TEST(NumberFormat, TextValues) {
  struct Case {
    const char16_t* Code;
    const char* Expected;
    bool HasColor;
  };
  const Case cases[] = {
      {u"0.00", "x", false},
      {u"0;0;0;\"<\"@\">\"", "<x>", false},
      {u"[Green]", "x", true},
      {u"[Green]@", "x", true},
      {u"[Green]0", "x", false},
      {u"[Green]General", "x", true},
      {u"\"(\"@\")\"", "(x)", false},
      {u"0;0;0;", "", false},
      {u"@ abc", "x", false},
  };
  for (const Case& c : cases) {
    const TFormattedValue result = TVxlNumberFormat::FormatText(u"x", c.Code, nullptr, &English());
    EXPECT_EQ(Show(result), c.Expected) << ToUtf8(c.Code);
    EXPECT_EQ(result.HasColor, c.HasColor) << ToUtf8(c.Code);
  }
}

TEST(NumberFormat, DateTimeFormatDetectionAndDefaults) {
  for (const char16_t* code : {u"dd/mm/yyyy", u"[h]:mm", u"[$-F400]", u"h:mm AM/PM", u"mmm-yy"})
    EXPECT_TRUE(TVxlNumberFormat::IsDateTimeFormat(code)) << ToUtf8(code);
  for (const char16_t* code : {u"0.00", u"@", u"General", u"\"d\"0", u"# ?/?", u""})
    EXPECT_FALSE(TVxlNumberFormat::IsDateTimeFormat(code)) << ToUtf8(code);
  // Built-in formats 14 and 22 follow the regional short date and short time.
  struct Case {
    const char16_t* ShortDate;
    char16_t Separator;
    const char16_t* ShortTime;
    const char* Date;
    const char* DateTime;
    const char* Shown;  // 40939.3854167 under format 22
  } const cases[] = {
      {u"M/d/yyyy", u'/', u"h:mm AMPM", "m/d/yyyy", "m/d/yyyy h:mm", "1/31/2012 9:15"},
      {u"dd.MM.yyyy", u'.', u"HH:mm", "dd/mm/yyyy", "dd/mm/yyyy hh:mm", "31.01.2012 09:15"},
      {u"yyyy-MM-dd", u'-', u"H:mm", "yyyy/mm/dd", "yyyy/mm/dd h:mm", "2012-01-31 9:15"},
      {u"d.M.yy 'r.'", u'.', u"H:mm", "d/m/yy\\ \\r\\.", "d/m/yy\\ \\r\\. h:mm", "31.1.12 r. 9:15"},
      {u"", u'/', u"", "m/d/yyyy", "m/d/yyyy h:mm", "1/31/2012 9:15"},
  };
  for (const Case& c : cases) {
    TRegionalSettings settings = InitInvariantFormatSettings();
    settings.ShortDateFormat = c.ShortDate;
    settings.DateSeparator = c.Separator;
    settings.ShortTimeFormat = c.ShortTime;
    TScopedSystemFormatSettings scoped(settings);
    EXPECT_EQ(ToUtf8(TVxlNumberFormat::DefaultDateFormat()), c.Date) << c.Date;
    EXPECT_EQ(ToUtf8(TVxlNumberFormat::DefaultDateTimeFormat()), c.DateTime) << c.Date;
    EXPECT_EQ(Show(TVxlNumberFormat::FormatNumber(40939.3854167, TVxlNumberFormat::DefaultDateTimeFormat(), nullptr,
                                                  &settings)),
              c.Shown);
  }
}

TEST(NumberFormat, HideZeroValuesAppliesOnlyWithAWorkbook) {
  TNumberFormatWorkbook workbook;
  workbook.HideZeroValues = true;
  EXPECT_EQ(Show(TVxlNumberFormat::FormatNumber(0, u"0.00", &workbook, &English())), "");
  EXPECT_EQ(Show(TVxlNumberFormat::FormatNumber(0, u"0.00", nullptr, &English())), "0.00");
  EXPECT_EQ(Show(TVxlNumberFormat::FormatNumber(1, u"0.00", &workbook, &English())), "1.00");
}

TEST(NumberFormat, LocaleBracketsChangeNamesButNotSeparators) {
  struct Case {
    double Value;
    const char16_t* Code;
    const char* Expected;
  };
  const Case cases[] = {
      {44190, u"[$-407]dddd", "Freitag"},
      {44190, u"[$-409]mmmm", "December"},
      {44190, u"[$-425]dddd d. mmmm", "reede 25. detsember"},
      {44190, u"[$-40C]mmmm yyyy", "décembre 2020"},
      {1234.5, u"[$-425]#,##0.00", "1,234.50"},
      {44190, u"[$-ZZZZ]mmmm", "December"},
      {44190, u"[$-9999]mmmm", "December"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Show(TVxlNumberFormat::FormatNumber(c.Value, c.Code, nullptr, &English())), c.Expected) << ToUtf8(c.Code);
  // Under the culture's own settings the same code shows the culture's separators.
  const TRegionalSettings estonia = RegionalSettingsForLocale("et-EE");
  EXPECT_EQ(Show(TVxlNumberFormat::FormatNumber(44190, u"[$-425]dd/mm/yyyy", nullptr, &estonia)), "25.12.2020");
  EXPECT_EQ(Show(TVxlNumberFormat::FormatNumber(1.5, u"0.00", nullptr, &estonia)), "1,50");
}

TEST(NumberFormat, CellValuesOfEveryKind) {
  TRegionalSettings settings = InitInvariantFormatSettings();
  TScopedSystemFormatSettings current(settings);
  struct Case {
    TCellValue Value;
    const char16_t* Code;
    const char* Expected;
    bool HasDate;
  };
  const Case cases[] = {
      {TCellValue::CreateNumber(1234.5), u"#,##0.00", "1,234.50", false},
      {TCellValue::CreateNumber(1234.5), u"", "1234.5", false},
      {TCellValue::CreateDateTime(44190.5), u"dd/mm/yyyy hh:mm", "25/12/2020 12:00", true},
      {TCellValue::CreateDateTime(44190.5), u"", "12/25/2020 12:00:00 PM", false},
      {TCellValue::CreateDateTime(44190.5), u"General", "12/25/2020 12:00:00 PM", false},
      {TCellValue::CreateNumber(10), u"[<10]0\" x\"", "10", false},
      {TCellValue::CreateFormula(TFormula::Create(u"=A1", TSingleFormulaValue::CreateNumber(1131.2857142857), {})),
       u"General", "1131.285714", false},
      {TCellValue::CreateBoolean(true), u"0.00", "TRUE", false},
      {TCellValue::CreateBoolean(false), u"", "FALSE", false},
      {TCellValue::CreateError(7), u"0.00", "#DIV/0!", false},
      {TCellValue::CreateError(42), u"", "#N/A", false},
      {TCellValue(), u"0.00", "", false},
      {TCellValue::CreateString(u"x"), u"\"<\"@\">\"", "<x>", false},
      {TCellValue::CreateFormula(TFormula::Create(u"=A1", TSingleFormulaValue::CreateNumber(0.25), {})), u"0%", "25%",
       false},
      {TCellValue::CreateFormula(TFormula::Create(u"=NOW()", TSingleFormulaValue::CreateDateTime(44190), {})),
       u"yyyy", "2020", true},
  };
  for (const Case& c : cases) {
    TUIColor color = TUIColor::Empty();
    TRichString text;
    bool hasTime = true, hasDate = !c.HasDate;
    TVxlNumberFormat::FormatValueEx(c.Value, c.Code, color, text, hasTime, hasDate);
    EXPECT_EQ(ToUtf8(text.Value), c.Expected) << ToUtf8(c.Code);
    EXPECT_EQ(hasDate, c.HasDate) << ToUtf8(c.Code);
    EXPECT_TRUE(color.IsEmpty());
    EXPECT_EQ(ToUtf8(TVxlNumberFormat::FormatValueToString(c.Value, c.Code)), c.Expected);
  }
}

TEST(NumberFormat, RichTextKeepsItsRunsUnlessTheCodeFormatsText) {
  TRTFRuns runs(1);
  runs[0].FirstChar = 1;
  const TCellValue rich = TCellValue::CreateRichString(TRichString::CreateWithRuns(u"abc", runs));
  TUIColor color = TUIColor::Empty();
  TRichString text;
  TVxlNumberFormat::FormatValue(rich, u"0.00", color, text);
  EXPECT_EQ(text.RunCount(), 1);
  EXPECT_EQ(ToUtf8(text.Value), "abc");
  TVxlNumberFormat::FormatValue(rich, u"[Red]\"(\"@\")\"", color, text);
  EXPECT_EQ(text.RunCount(), 0);
  EXPECT_EQ(ToUtf8(text.Value), "(abc)");
  EXPECT_EQ(color, TUIColor::Create(0xFFFF0000));
  // A colour already set stays when the chosen section names none.
  TVxlNumberFormat::FormatValue(TCellValue::CreateNumber(1), u"0", color, text);
  EXPECT_EQ(color, TUIColor::Create(0xFFFF0000));
}

TEST(NumberFormat, HiddenZerosOfCellValues) {
  TNumberFormatWorkbook workbook;
  workbook.HideZeroValues = true;
  TUIColor color = TUIColor::Empty();
  TRichString text(u"old");
  TVxlNumberFormat::FormatValue(TCellValue::CreateNumber(0), u"[Red]0.00", color, text, &workbook);
  EXPECT_EQ(ToUtf8(text.Value), "");
  EXPECT_TRUE(color.IsEmpty());
  EXPECT_EQ(ToUtf8(TVxlNumberFormat::FormatValueToString(TCellValue::CreateString(u"0"), u"0.00", &workbook)), "0");
}

TEST(NumberFormat, SameCodeUnderTheEstonianAndAmericanCultures) {
  const TRegionalSettings estonia = RegionalSettingsForLocale("et-EE");
  const TRegionalSettings america = RegionalSettingsForLocale("en-US");
  ASSERT_EQ(estonia.DecimalSeparator, u',');
  ASSERT_EQ(america.DecimalSeparator, u'.');
  const std::u16string estonianAmount = std::u16string(u"1") + estonia.ThousandSeparator + u"234,50";
  EXPECT_EQ(TVxlNumberFormat::FormatNumber(1234.5, u"#,##0.00", nullptr, &estonia).Text, estonianAmount);
  EXPECT_EQ(Show(TVxlNumberFormat::FormatNumber(1234.5, u"#,##0.00", nullptr, &america)), "1,234.50");
  const std::u16string date = TVxlNumberFormat::FormatNumber(44190, u"dd/mm/yyyy", nullptr, &estonia).Text;
  EXPECT_EQ(date, std::u16string(u"25") + estonia.DateSeparator + u"12" + estonia.DateSeparator + u"2020");
  EXPECT_EQ(Show(TVxlNumberFormat::FormatNumber(44190, u"dd/mm/yyyy", nullptr, &america)), "25/12/2020");
  EXPECT_EQ(Show(TVxlNumberFormat::FormatNumber(44190, u"mmmm", nullptr, &estonia)), "detsember");
  EXPECT_EQ(Show(TVxlNumberFormat::FormatNumber(44190, u"mmmm", nullptr, &america)), "December");
}

TEST(NumberFormat, OversizedCodesAreFormattedLikeShortOnes) {
  const std::u16string code = u"0\"" + std::u16string(3000, u'a') + u"\"";
  for (int i = 0; i < 2; ++i) {
    const std::u16string text = TVxlNumberFormat::FormatNumber(5, code, nullptr, &English()).Text;
    ASSERT_EQ(text.size(), 3001u);
    EXPECT_EQ(text.substr(0, 2), u"5a");
  }
}

// Codes from files can be long: literals before a date or digit part are read one by one without
// scanning the rest of the code again for each of them, and the result is what a short code gives.
TEST(NumberFormat, LongCodesOfLiteralsReadLikeShortOnes) {
  const std::u16string ones(20000, u'1');
  EXPECT_EQ(TVxlNumberFormat::FormatNumber(5, ones + u"0", nullptr, &English()).Text, ones + u"5");
  EXPECT_EQ(TVxlNumberFormat::FormatNumber(5, ones, nullptr, &English()).Text, ones);
  const std::u16string dollars(20000, u'$');
  EXPECT_EQ(TVxlNumberFormat::FormatNumber(44190.75, dollars + u"yyyy", nullptr, &English()).Text, dollars + u"2020");
  // Inside a date part, a long run of one character that is no date element stays text.
  const std::u16string zeros(20000, u'0');
  EXPECT_EQ(TVxlNumberFormat::FormatNumber(44190.75, u"yyyy" + zeros, nullptr, &English()).Text, u"2020" + zeros);
  const std::u16string quoted = u"\"" + std::u16string(20000, u'd') + u"\"";
  EXPECT_EQ(TVxlNumberFormat::FormatNumber(5, ones + quoted + u"/\"0\"0", nullptr, &English()).Text,
            ones + quoted.substr(1, 20000) + u"/05");
  // A short run of quotes that the date and digit parts read differently keeps its literals.
  EXPECT_EQ(Show(TVxlNumberFormat::FormatNumber(5, u"'\"d\"'\"d\"/\"0\"", nullptr, &English())), "'d'd/0");
  // A long code made of nothing but such characters is read as General rather than for ever.
  std::u16string hostile;
  for (int i = 0; i < 20000; ++i) hostile += u"'\"d\"/\"0\"";
  EXPECT_EQ(Show(TVxlNumberFormat::FormatNumber(5, hostile, nullptr, &English())), "5");
}
