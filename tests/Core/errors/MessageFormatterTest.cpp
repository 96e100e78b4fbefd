/*
 * Checks the filling of numbered placeholders in message patterns and the number formatting behind
 * it. FormatWithArgs follows the regional settings in force and FormatWithArgsInvariant ignores
 * them, while the FloatText functions are handed their separators by the caller. The general
 * format picks between plain and exponent notation by the number of digits; the placeholder
 * formats have a fixed layout and round differently, so the two are tested with separate tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/text/FloatText.h"
#include "Core/text/FormatSettings.h"
#include "Core/errors/MessageFormatter.h"
#include "Core/base/Utf.h"

using namespace Vexilo;

namespace {

struct PlaceholderCase {
  const char16_t* pattern;
  std::vector<TFormatArg> args;
  const char16_t* expected;
};

}  // namespace

TEST(MessageFormatter, FillsPlaceholdersAndKeepsBrokenOnesAsText) {
  const std::u16string name = u"Data";
  // The hex width is a minimum: 16 with X2 gives 10 and 255 with x4 gives 00ff, but -1 keeps its
  // eight digits. A placeholder that can't be filled loses its opening brace and the rest stays as
  // text, so {5} with two arguments becomes 5}.
  const PlaceholderCase cases[] = {
      {u"Value {0} of {1}", {3, 7}, u"Value 3 of 7"},
      {u"{0:X2}{1:X2}{2:X2}", {255, 0, 16}, u"FF0010"},
      {u"{0:x4}", {255}, u"00ff"},
      {u"0x{0:X}", {0x1234}, u"0x1234"},
      {u"{0:X2}", {-1}, u"FFFFFFFF"},                     // two's complement, 8 digits
      {u"{0:Xz}", {10}, u"A"},                            // width not a number: 1
      {u"{0:D5}", {42}, u"42"},                           // any other format: decimal
      {u"{0}{0}", {7}, u"77"},
      {u"{1}", {5}, u"1}"},                               // missing argument: the "{" disappears
      {u"{5}", {1, 2}, u"5}"},
      {u"a{b", {}, u"ab"},
      {u"{}", {u"q"}, u"q"},                              // no digits: argument 0
      {u"{:X2}", {10}, u"0A"},
      {u"{0:X2", {1}, u"0:X2"},                           // unclosed
      {u"{1", {1, 2}, u"1"},                              // the last character is never a digit
      {u"abc{", {1}, u"abc{"},                            // a final "{" is text
      {u"{", {}, u"{"},
      {u"Formula must start with \"=\" or \"{{=\"", {1}, u"Formula must start with \"=\" or \"=\""},
      {u"Sheet \"{0}\"", {name}, u"Sheet \"Data\""},
      {u"[{0}|{1}|{2}]", {true, false, u'x'}, u"[TRUE|FALSE|x]"},
      {u"{0} {1}", {int64_t{12345678901}, uint32_t{4294967295u}}, u"12345678901 4294967295"},
      {u"{0:X4}", {uint32_t{0xBEEF}}, u"BEEF"},
      {u"{0:X2}", {int64_t{255}}, u"255"},                // 64-bit integers are always decimal
      {u"{0}", {size_t{7}}, u"7"},
      {u"{0}", {std::u16string_view(u"view")}, u"view"},
      {u"{0}", {static_cast<const char16_t*>(nullptr)}, u""},
  };
  for (const auto& c : cases) {
    // The pattern is converted for the failure message because a narrow stream can't print UTF-16
    // text.
    EXPECT_EQ(FormatWithArgs(c.pattern, TFormatArgs(c.args)), c.expected) << ToUtf8(c.pattern);
  }
}

TEST(MessageFormatter, InitializerListFormMatchesSpanForm) {
  EXPECT_EQ(FormatWithArgs(u"Row {0}, column {1}", {3, u"B"}), u"Row 3, column B");
  EXPECT_EQ(FormatWithArgs(u"{0}", {}), u"0}");  // no argument 0
}

TEST(MessageFormatter, FloatsFollowTheSettingsInForce) {
  TRegionalSettings comma = InitInvariantFormatSettings();
  comma.DecimalSeparator = u',';
  comma.ThousandSeparator = u'.';
  // Needs a name: a temporary would be destroyed at the end of its own statement, before the calls
  // below run.
  TScopedSystemFormatSettings scoped(comma);
  EXPECT_EQ(FormatWithArgs(u"{0}", {2.5}), u"2,5");
  // The comma is still in force here, so the point in the result shows that the settings are
  // passed over.
  EXPECT_EQ(FormatWithArgsInvariant(u"{0}", {2.5}), u"2.5");
  // The format has no decimals, and the half in 11.5 goes up to 12.
  EXPECT_EQ(FormatWithArgsInvariant(u"font-size:{0:##}pt;", {11.5}), u"font-size:12pt;");
  // In the format itself the comma means grouping and the point means decimals, whatever the
  // settings. The separators in force appear in the output alone: 1234567.891 becomes
  // 1.234.567,89.
  EXPECT_EQ(FormatWithArgs(u"{0:#,##0.00}", {1234567.891}), u"1.234.567,89");
}

TEST(FloatText, GeneralFormatHasFifteenSignificantDigits) {
  struct Case {
    double value;
    const char16_t* expected;
  };
  // Fifteen digits hide the binary noise of 0.1 + 0.2, which is stored as 0.30000000000000004.
  // Plain notation covers 0.0001 up to just under 1e15; 0.00001 and 1e15 switch to an exponent.
  // Negative zero loses its sign.
  const Case cases[] = {
      {0.0, u"0"},
      {-0.0, u"0"},
      {100, u"100"},
      {-2.5, u"-2.5"},
      {0.1 + 0.2, u"0.3"},
      {1.0 / 3, u"0.333333333333333"},
      {123456789012345.0, u"123456789012345"},
      {1e15, u"1E15"},
      {1234567890123456.0, u"1.23456789012346E15"},
      {0.0001, u"0.0001"},
      {0.00001, u"1E-5"},
      {1.5e-10, u"1.5E-10"},
      {1e300, u"1E300"},
      {std::numeric_limits<double>::quiet_NaN(), u"NAN"},
      {std::numeric_limits<double>::infinity(), u"INF"},
      {-std::numeric_limits<double>::infinity(), u"-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToTextGeneral(c.value, u'.'), c.expected) << c.value;
  EXPECT_EQ(FloatToTextGeneral(-1.25, u','), u"-1,25");
}

TEST(FloatText, WholeNumbersPrintInFullOnlyWhenTheirDigitsFitThePrecision) {
  struct Case {
    double value;
    // exponentDigits is the least number of digits in the exponent: with 3, an exponent of 5 is
    // written 005, and 0 adds no padding.
    int precision, exponentDigits;
    const char16_t* expected;
  };
  // A whole number is written in full while it has no more digits than the precision. 1e16 has 17
  // digits, so precision 16 gives 1E16 and precision 17 gives all of them. 99999 to four digits
  // rounds up to the next power of ten and becomes 1E5.
  const Case cases[] = {
      {12345, 5, 0, u"12345"},
      {-12345, 5, 0, u"-12345"},
      {12345, 4, 0, u"1.234E4"},  // the exact half rounds to even
      {99999, 4, 0, u"1E5"},
      {10, 1, 0, u"1E1"},
      {100000, 1, 3, u"1E005"},
      {7, 1, 0, u"7"},
      {-0.0, 3, 0, u"0"},
      {999999999999999.0, 15, 0, u"999999999999999"},
      {-999999999999999.0, 15, 0, u"-999999999999999"},
      {1234567890123456.0, 16, 0, u"1234567890123456"},
      {1e16, 16, 0, u"1E16"},
      {-1e16, 16, 0, u"-1E16"},
      {1e16, 17, 0, u"10000000000000000"},
      {1e17, 17, 0, u"1E17"},
      {123456789012345678.0, 17, 0, u"1.2345678901234568E17"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToTextGeneral(c.value, c.precision, c.exponentDigits, u'.'), c.expected)
        << c.value << " to " << c.precision << " digits";
}

TEST(FloatText, DigitPlaceholderFormatsRoundHalfAwayFromZero) {
  struct Case {
    const char16_t* format;
    double value;
    const char16_t* expected;
  };
  // A 0 forces a digit and a # drops one that isn't needed: 2.5 gives 2.50 with 0.00 but 2.5 with
  // 0.##, and zero with ## gives an empty text. Halves move away from zero, 2.5 to 3 and -2.5 to
  // -3, and a result that rounds to zero has no minus sign. A format without placeholders comes
  // back as it is.
  const Case cases[] = {
      {u"##", 0, u""},
      {u"##", 12.6, u"13"},
      {u"0", 0.5, u"1"},
      {u"0", 2.5, u"3"},
      {u"0", -2.5, u"-3"},
      {u"0", -0.4, u"0"},
      {u"0.00", 2.5, u"2.50"},
      {u"0.##", 2.5, u"2.5"},
      {u"0.0", 0.05, u"0.1"},
      {u"0.0", 9.96, u"10.0"},
      {u"000", 7, u"007"},
      {u"#,##0", 1234567.891, u"1,234,568"},
      {u"#,##0", 999, u"999"},
      {u"0pt", 3, u"3pt"},
      {u"abc", 3, u"abc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatToTextWithFormat(c.value, c.format, u'.', u','), c.expected) << ToUtf8(c.format) << " " << c.value;
  }
}
