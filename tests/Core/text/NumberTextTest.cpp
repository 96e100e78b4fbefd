/*
 * Checks reading numbers from text, then the fixed tables of error codes and formula token texts.
 * The number parser returns the value and separately reports whether it met a percent sign, a
 * currency string or an exponent, so a caller can tell "12.5%" from "0.125". Mode 0 parses by the
 * invariant settings and mode 1 by the current ones. Lookups by number in the two tables answer an
 * unknown index with an empty result, while looking up an unknown error text can raise.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Core/errors/CoreErrors.h"
#include "Core/errors/ErrorCodes.h"
#include "Core/text/FormatSettings.h"
#include "Core/errors/FormulaTokenTexts.h"
#include "Core/text/NumberText.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"

using namespace Vexilo;

TEST(NumberText, ParsesNumbersWithTheirObservations) {
  struct Case {
    const char16_t* text;
    int32_t mode;
    bool ok;
    double value;
    // These are checked for refused texts too: "%" alone still reports its percent sign and
    // "1e999" its exponent, while "5$5" reports nothing.
    bool percent, currency, exponent;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A percent sign on either side divides by 100, so "12.5%" is 0.125. Spaces around the number
  // and before the sign are skipped, but a tab is not.
  const Case cases[] = {
      {u"12.5%", 0, true, 0.125, true, false, false},
      {u"%12.5", 0, true, 0.125, true, false, false},
      {u" 12.5 % ", 0, true, 0.125, true, false, false},
      {u"12,5", 0, false, nan, false, false, false},      // the invariant decimal point is "."
      {u"1,234.5", 0, false, nan, false, false, false},   // no thousands separators on input
      {u" 7 ", 0, true, 7, false, false, false},
      {u"\t7", 0, false, nan, false, false, false},
      {u"1e3", 0, true, 1000, false, false, true},
      {u"-1.5E-2", 0, true, -0.015, false, false, true},
      {u"e5", 0, false, nan, false, false, false},        // an "e" first is no exponent
      {u"$5", 0, true, 5, false, true, false},
      {u"-$5", 0, true, -5, false, true, false},
      {u"5$", 0, true, 5, false, true, false},
      {u"5$5", 0, false, nan, false, false, false},       // the currency string inside the number
      {u"1e999", 0, false, nan, false, false, true},      // outside the double range
      {u"", 0, false, nan, false, false, false},
      {u"%", 0, false, nan, true, false, false},
      {u"+.5", 0, true, 0.5, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    // No accepted row expects -1, so a value the parser failed to set can't pass by chance.
    double value = -1;
    // A fresh record for each row, so that no flag is carried over from the row before.
    TNumberTextInfo info;
    EXPECT_EQ(TryParseNumberEx(c.text, c.mode, value, info), c.ok);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.value);
    }
    EXPECT_EQ(info.HasPercent, c.percent);
    EXPECT_EQ(info.HasCurrency, c.currency);
    EXPECT_EQ(info.HasExponent, c.exponent);
  }
}

TEST(NumberText, ModeOneFollowsTheCurrentSettings) {
  TScopedSystemFormatSettings estonian("et-EE");
  double value = 0;
  EXPECT_TRUE(TryParseNumber(u"12,5", 1, value));
  EXPECT_DOUBLE_EQ(value, 12.5);
  EXPECT_FALSE(TryParseNumber(u"12.5", 1, value));
  // Mode 0 keeps the decimal point even while the Estonian settings are current.
  EXPECT_TRUE(TryParseNumber(u"12.5", 0, value));
  TNumberTextInfo info;
  EXPECT_TRUE(TryParseNumberEx(u"3,5 \u20AC", 1, value, info));  // the currency string trails
  EXPECT_TRUE(info.HasCurrency);
  EXPECT_DOUBLE_EQ(value, 3.5);
}

TEST(NumberText, InvariantTextRoundTrip) {
  // The German decimal comma would show in the text, or let "1234,5" through, if these functions
  // used the current settings.
  TScopedSystemFormatSettings german("de-DE");
  EXPECT_EQ(FloatToStrInvariant(1234.5), u"1234.5");
  EXPECT_DOUBLE_EQ(StrToFloatInvariant(u"1234.5"), 1234.5);
  EXPECT_THROW(StrToFloatInvariant(u"1234,5"), EConvertError);
}

TEST(ErrorCodes, TextsAndCodes) {
  struct Case {
    int32_t code;
    const char16_t* text;
  };
  // The codes are not consecutive, so a number between two of them is no error code; 41 and 43, on
  // either side of 42, are tried below.
  const Case known[] = {{0, u"#NULL!"}, {7, u"#DIV/0!"}, {15, u"#VALUE!"}, {23, u"#REF!"},
                        {29, u"#NAME?"}, {36, u"#NUM!"},  {42, u"#N/A"}};
  for (const auto& c : known) {
    EXPECT_TRUE(IsErrorCode(c.code));
    EXPECT_EQ(ErrorCodeText(c.code), c.text);
    EXPECT_EQ(ErrorCodeName(c.code), c.text);
    EXPECT_EQ(ErrorCodeFromText(c.text, true), c.code);
  }
  // Codes from a file may be anything: no text, never an exception.
  for (int32_t code : {1, 41, 43, -1, 255, 1 << 30}) {
    EXPECT_FALSE(IsErrorCode(code));
    EXPECT_EQ(ErrorCodeText(code), u"");
    EXPECT_EQ(ErrorCodeName(code), u"");
  }
  // With false, case is ignored and "#n/a" is found; with true, the same text raises.
  EXPECT_EQ(ErrorCodeFromText(u"#n/a", false), 42);
  try {
    ErrorCodeFromText(u"#n/a", true);
    // FAIL leaves the test at once, so a call that does not raise can't pass unnoticed.
    FAIL() << "not raised";
  } catch (const EVexiloCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), 92);
    EXPECT_EQ(e.Message(), u"Invalid error code: \"#n/a\".");
  }
}

TEST(FormulaTokenTexts, EntriesAndFirstCharacters) {
  EXPECT_EQ(FormulaTokenText(1), u"TRUE");
  EXPECT_EQ(FormulaTokenText(2), u"FALSE");
  EXPECT_EQ(FormulaTokenText(8), u" ");
  EXPECT_EQ(FormulaTokenText(21), u"TABLE");
  EXPECT_EQ(FormulaTokenText(34), u"<>");
  EXPECT_EQ(FormulaTokenText(38), u"]");
  EXPECT_EQ(FormulaTokenChar(30), u'<');
  EXPECT_EQ(FormulaTokenChar(35), u'R');
  // The last entry tried above is 38. An index beyond the table or below 0 gives an empty text or
  // a zero character instead of reading outside it.
  EXPECT_EQ(FormulaTokenText(39), u"");
  EXPECT_EQ(FormulaTokenChar(-1), u'\0');
}
