/*
 * Checks a cell value that holds an empty, number, date-time, boolean, error, string or formula
 * kind. The tests are mostly tables: a row pairs an input with the expected text, variant, formula
 * result, equality or order, and the loop below it streams a name or kind so that a failing row
 * can be found. Two helpers supply formulas with a ready result and settings that differ visibly
 * from the invariant ones. Format settings and the collation locale live outside the values, so
 * tests that depend on them set them before comparing. The last test covers the date patterns
 * behind the texts of date cells.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Core/cells/CellValue.h"
#include "Core/text/DateTimeText.h"
#include "Core/text/FormatSettings.h"
#include "Core/text/StringUtils.h"
#include "Core/cells/Variant.h"
#include "Core/base/VexiloException.h"

using namespace Vexilo;

namespace {

// The result is handed in and nothing is calculated, so "=A1" needs no workbook and a test can
// pick whatever kind of result it wants.
TCellValue FormulaWithResult(const TSingleFormulaValue& result, std::u16string text = u"=A1") {
  return TCellValue::CreateFormula(TFormula::Create(std::move(text), result, {}));
}

// Starts from the invariant settings and changes three fields, so a difference between local and
// invariant text can be traced to one of them: 2.5 becomes "2,5" through the decimal separator,
// and 15 March 2023 becomes "15.03.2023" through the short date format.
TRegionalSettings EstonianLikeSettings() {
  TRegionalSettings s = InitInvariantFormatSettings();
  s.DecimalSeparator = u',';
  s.ShortDateFormat = u"d.MM.yyyy";
  s.LongTimeFormat = u"hh:mm:ss";
  return s;
}

}  // namespace

TEST(CellValue, TextOfEveryKind) {
  // ToString takes no settings argument and reads the current ones, so this object has to live
  // until the comparisons are done.
  TScopedSystemFormatSettings current(EstonianLikeSettings());
  // The run starts at index 1, so "a" has no font of its own and "b" has one.
  TRichString rich = TRichString::CreateWithRuns(u"ab", {{1, TVxlFont::InitArial()}});
  struct Case { const char* name; TCellValue value; std::u16string text, invariant; };
  // Serial 45000 is 15 March 2023 and its fraction is the time: 0.75 of a day is 18:00, while a
  // whole serial shows no time at all. 1/3 stops after 15 digits. An error code without a known
  // name, such as 99, gives empty text and does not raise.
  const Case cases[] = {
      {"empty", TCellValue(), u"", u""},
      {"number", TCellValue::CreateNumber(2.5), u"2,5", u"2.5"},
      {"15 digits", TCellValue::CreateNumber(1.0 / 3), u"0,333333333333333", u"0.333333333333333"},
      {"date", TCellValue::CreateDateTime(45000), u"15.03.2023", u"3/15/2023"},
      {"date and time", TCellValue::CreateDateTime(45000.75), u"15.03.2023 18:00:00", u"3/15/2023 6:00:00 PM"},
      {"true", TCellValue::CreateBoolean(true), u"TRUE", u"TRUE"},
      {"error", TCellValue::CreateError(7), u"#DIV/0!", u"#DIV/0!"},
      {"unknown error", TCellValue::CreateError(99), u"", u""},
      {"formula", FormulaWithResult(TSingleFormulaValue::CreateNumber(0.5)), u"0,5", u"0.5"},
      {"string", TCellValue::CreateRichString(rich), u"ab", u"ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.ToString().Value, c.text) << c.name;
    EXPECT_EQ(c.value.ToStringInvariant().Value, c.invariant) << c.name;
  }
  EXPECT_EQ(TCellValue::CreateRichString(rich).ToString(), rich);  // the runs stay
  // ToString gives a rich string for a number too, but one without runs.
  EXPECT_EQ(TCellValue::CreateNumber(2.5).ToString().RunCount(), 0);
  // A serial that cannot be a date is shown as its number, not an error.
  EXPECT_EQ(TCellValue::CreateDateTime(1e300).ToStringInvariant().Value, u"1E300");
  EXPECT_EQ(TCellValue::CreateDateTime(std::nan("")).ToStringInvariant().Value, u"NAN");
}

// Reading a value as the wrong kind raises instead of converting. A date is not read as a number
// although it holds a serial, and the number 1 is not taken as true.
TEST(CellValue, AccessorsRaiseNamingBothKinds) {
  try {
    (void)TCellValue::CreateDateTime(1).AsNumber();
    // Without this line the test would pass when nothing is raised, because the check of the
    // message sits in the catch block.
    ADD_FAILURE() << "no error";
  } catch (const EVexiloCoreException& e) {
    // The kind the cell holds comes first in the message, then the kind that was asked for.
    EXPECT_EQ(e.Message(), u"The TCellValue contains a DateTime and it can't be automatically converted to Number");
  }
  EXPECT_THROW((void)TCellValue().AsStringValue(), EVexiloCoreException);
  EXPECT_THROW((void)TCellValue::CreateNumber(1).ToBoolean(), EVexiloCoreException);
  EXPECT_THROW((void)TCellValue::CreateNumber(1).AsFormula(), EVexiloCoreException);
  EXPECT_EQ(TCellValue::CreateError(42).AsError(), 42);
  EXPECT_EQ(TCellValue::FromInteger(7).ToDouble(), 7);
  // 2^40 does not fit in 32 bits but is well below 2^53, so a double holds it exactly; a detour
  // through a 32-bit integer would lose it.
  EXPECT_EQ(TCellValue::FromInt64(int64_t(1) << 40).AsNumber(), double(int64_t(1) << 40));
  EXPECT_TRUE(TCellValue::FromBoolean(true).AsBoolean());
  EXPECT_EQ(TCellValue::FromString(u"x").ToRichString().Value, u"x");
  // Error codes from files may be anything: reading them never fails.
  TCellValue huge = TCellValue::CreateError(0);
  // An error keeps its code in Number, so writing the field directly plants a code beyond the
  // 32-bit range. AsError then stops at INT32_MAX.
  huge.Number = 1e300;
  EXPECT_EQ(huge.AsError(), INT32_MAX);
  const TCellValue formula = FormulaWithResult(TSingleFormulaValue::CreateNumber(5), u"=1+4");
  EXPECT_EQ(formula.AsFormula().Text, u"=1+4");
  EXPECT_EQ(formula.AsFormula().Result.AsNumber(), 5);
  // The kind tests look at the cell itself and not at its result: the result is the number 5, yet
  // the cell is a formula and no number.
  EXPECT_FALSE(formula.IsNumber());
  EXPECT_FALSE(formula.IsEmpty());
  EXPECT_TRUE(formula.HasValue());
}

// The two directions do not mirror each other. A date variant comes in as a plain number, while a
// date cell goes out as a date variant, so a date that passes through a variant and back loses its
// kind.
TEST(CellValue, VariantConversions) {
  struct Case { const char* name; TVariant variant; TCellValue expected; };
  const Case cases[] = {
      {"date becomes number", TVariant::FromDate(45000.5), TCellValue::CreateNumber(45000.5)},
      {"null", TVariant::Null(), TCellValue()},
      {"empty", TVariant(), TCellValue()},
      {"integer", TVariant::FromInt32(42), TCellValue::CreateNumber(42)},
      {"int64", TVariant::FromInt64(-5), TCellValue::CreateNumber(-5)},
      {"boolean", TVariant::FromBoolean(true), TCellValue::CreateBoolean(true)},
      {"string", TVariant::FromString(u"abc"), TCellValue::CreateString(u"abc")},
      {"custom type as number", TVariant::OfType(300, 1.5), TCellValue::CreateNumber(1.5)},
      {"other type as text", TVariant::OfType(10, u"oops"), TCellValue::CreateString(u"oops")},
  };
  // Equality takes the kind into account, so a date left as a date would fail against the expected
  // number 45000.5.
  for (const Case& c : cases) EXPECT_EQ(TCellValue::FromVariant(c.variant), c.expected) << c.name;

  EXPECT_TRUE(TCellValue().ToVariant().IsEmpty());
  EXPECT_EQ(TCellValue::CreateNumber(2).ToVariant(), TVariant::FromDouble(2));
  EXPECT_EQ(TCellValue::CreateDateTime(2).ToVariant(), TVariant::FromDate(2));
  // An error leaves as its text, here "#VALUE!" for code 15, so the receiver gets a string and not
  // a code.
  EXPECT_EQ(TCellValue::CreateError(15).ToVariant(), TVariant::FromString(u"#VALUE!"));
  EXPECT_EQ(TCellValue::CreateBoolean(false).ToVariant(), TVariant::FromBoolean(false));
  // A formula is represented by its result; the formula text does not reach the variant.
  EXPECT_EQ(FormulaWithResult(TSingleFormulaValue::CreateString(u"r")).ToVariant(), TVariant::FromString(u"r"));
}

TEST(CellValue, FormulaResultConversions) {
  struct Case { TSingleFormulaValue single; TCellValue expected; };
  TSingleFormulaValue range;
  // Setting the kind is enough: the conversion to a cell gives an empty cell for a range, so no
  // addresses are needed.
  range.Kind = TFormulaValueKind::CellRange;
  TSingleFormulaValue missing;
  missing.SetMissingArg();
  // The last three rows are kinds without a counterpart in a cell, and they become empty cells.
  // The average of sum 6 and count 2 is not worked out to 3.
  const Case cases[] = {
      {TSingleFormulaValue::CreateNumber(3), TCellValue::CreateNumber(3)},
      {TSingleFormulaValue::CreateDateTime(3), TCellValue::CreateDateTime(3)},
      {TSingleFormulaValue::CreateBoolean(true), TCellValue::CreateBoolean(true)},
      {TSingleFormulaValue::CreateError(23), TCellValue::CreateError(23)},
      {TSingleFormulaValue::CreateString(u"s"), TCellValue::CreateString(u"s")},
      {range, TCellValue()},
      {missing, TCellValue()},
      {TSingleFormulaValue::CreateAverage(6, 2), TCellValue()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TCellValue::FromSingleFormulaValue(c.single), c.expected) << int(c.single.Kind);
    // The same value goes through the general formula value as well, and both routes must end in
    // the same cell.
    EXPECT_EQ(TCellValue::FromFormulaValue(TFormulaValue::FromSingle(c.single)), c.expected) << int(c.single.Kind);
  }
  const TRichString rich = TRichString::CreateWithRuns(u"ab", {{1, TVxlFont::InitArial()}});
  // A formula result holds plain text, so the runs are dropped on the way.
  EXPECT_EQ(TCellValue::CreateRichString(rich).ToSingleFormulaValue(), TSingleFormulaValue::CreateString(u"ab"));
  EXPECT_EQ(FormulaWithResult(TSingleFormulaValue::CreateError(7)).ToSingleFormulaValue(), TSingleFormulaValue::CreateError(7));
  EXPECT_EQ(TCellValue().ToFormulaValue().ToSingle().Kind, TFormulaValueKind::Empty);
  // Text reports the wrapped kind while a number reports its own, so code that looks for text has
  // to ask IsString and not compare Kind().
  EXPECT_EQ(TCellValue::CreateString(u"t").ToFormulaValue().Kind(), TFormulaValue::kWrapped);
  EXPECT_EQ(TCellValue::CreateNumber(1).ToFormulaValue().Kind(), int32_t(TFormulaValueKind::Number));
}

TEST(CellValue, EqualityComparesKindAndContent) {
  struct Case { const char* name; TCellValue a, b; bool equal; };
  // Numbers are compared exactly: 1 + 1e-15 is a few steps of a double away from 1 and so differs.
  // Formulas are compared by their text, with case, whatever their results. Runs count as content
  // of a string.
  const Case cases[] = {
      {"number vs boolean", TCellValue::CreateNumber(1), TCellValue::CreateBoolean(true), false},
      {"number vs date", TCellValue::CreateNumber(1), TCellValue::CreateDateTime(1), false},
      {"numbers exactly", TCellValue::CreateNumber(1), TCellValue::CreateNumber(1 + 1e-15), false},
      {"empties", TCellValue(), TCellValue(), true},
      {"formulas ignore results", FormulaWithResult(TSingleFormulaValue::CreateNumber(1)),
       FormulaWithResult(TSingleFormulaValue::CreateNumber(2)), true},
      {"formula texts", FormulaWithResult({}, u"=A1"), FormulaWithResult({}, u"=a1"), false},
      {"strings with runs", TCellValue::CreateRichString(TRichString::CreateWithRuns(u"a", {{0, TVxlFont::InitArial()}})),
       TCellValue::CreateString(u"a"), false},
      {"errors", TCellValue::CreateError(7), TCellValue::CreateError(7), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.name;
    EXPECT_EQ(c.a.NotEquals(c.b), !c.equal) << c.name;
    // Equal values must share a hash code or hashed containers would miss them. Unequal ones may
    // collide, so nothing is asked of them.
    if (c.equal) {
      EXPECT_EQ(c.a.GetHashCode(), c.b.GetHashCode()) << c.name;
    }
  }
}

// The order of kinds is numbers and dates, strings, booleans, errors and last empty cells. A
// formula takes the place of its result.
TEST(CellValue, CompareToOrdersEveryPairConsistently) {
  // Strings compare under the user's locale; the test fixes it rather than take the machine's.
  SetCollationLocale("en-US");
  TSingleFormulaValue range;
  range.Kind = TFormulaValueKind::CellRange;
  struct Case { const char* name; TCellValue a, b; int expected; };
  // A result of 0 does not mean that the values are equal under ==: 1 and 1 + 1e-13 tie here
  // because of the tolerance, though == compares numbers exactly.
  const Case cases[] = {
      {"empties", TCellValue(), TCellValue(), 0},
      {"empty after number", TCellValue(), TCellValue::CreateNumber(1), 1},
      {"case ignored", TCellValue::CreateString(u"abc"), TCellValue::CreateString(u"ABC"), 0},
      {"number before string", TCellValue::CreateNumber(100), TCellValue::CreateString(u"1"), -1},
      {"boolean after string", TCellValue::CreateBoolean(false), TCellValue::CreateString(u"z"), 1},
      {"false before true", TCellValue::CreateBoolean(false), TCellValue::CreateBoolean(true), -1},
      {"anything before error", TCellValue::CreateBoolean(true), TCellValue::CreateError(7), -1},
      {"errors by code", TCellValue::CreateError(7), TCellValue::CreateError(42), -1},
      {"formula by result", FormulaWithResult(TSingleFormulaValue::CreateNumber(5)), TCellValue::CreateNumber(3), 1},
      {"range result as empty", FormulaWithResult(range), TCellValue::CreateNumber(3), 1},
      {"within tolerance", TCellValue::CreateNumber(1), TCellValue::CreateNumber(1 + 1e-13), 0},
      {"outside tolerance", TCellValue::CreateNumber(1), TCellValue::CreateNumber(1.000001), -1},
      // A date-time sorts as the number of its serial.
      {"date vs number", TCellValue::CreateDateTime(2), TCellValue::CreateNumber(1), 1},
      {"date vs date", TCellValue::CreateDateTime(1), TCellValue::CreateDateTime(2), -1},
      {"date vs string", TCellValue::CreateDateTime(1), TCellValue::CreateString(u"a"), -1},
      {"date vs boolean", TCellValue::CreateDateTime(1), TCellValue::CreateBoolean(true), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.CompareTo(c.b), c.expected) << c.name;
    // Swapping the operands must flip the sign; a tie stays 0.
    EXPECT_EQ(c.b.CompareTo(c.a), -c.expected) << c.name << " (reversed)";
  }

  // Every pair of a mixed set is antisymmetric, so a stable sort puts the kinds in their order.
  std::vector<TCellValue> values = {TCellValue(), TCellValue::CreateError(7), TCellValue::CreateBoolean(true),
                                    TCellValue::CreateString(u"b"), TCellValue::CreateDateTime(3),
                                    TCellValue::CreateNumber(2), TCellValue::CreateString(u"A"),
                                    TCellValue::CreateBoolean(false), TCellValue::CreateNumber(-1)};
  for (const TCellValue& a : values) {
    // The loops also pair a value with itself, where x == -x can hold for 0 alone, so this checks
    // that a value ties with itself too.
    for (const TCellValue& b : values) EXPECT_EQ(a.CompareTo(b), -b.CompareTo(a));
  }
  // The numbers in the set lie at least one unit apart, so the tolerance cannot blur their order.
  std::stable_sort(values.begin(), values.end(), [](const TCellValue& a, const TCellValue& b) { return a.CompareTo(b) < 0; });
  std::vector<std::u16string> texts;
  for (const TCellValue& v : values) texts.push_back(v.ToStringInvariant().Value);
  // The date of serial 3 shows as 1/2/1900 and follows 2, since dates sort among the numbers. "A"
  // precedes "b", and the empty cell closes the list with its empty text.
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"-1", u"2", u"1/2/1900", u"A", u"b", u"FALSE", u"TRUE", u"#DIV/0!", u""}));
  // The locale is not restored by a scope object. A failed EXPECT does not leave the function, so
  // this line still runs after one.
  SetCollationLocale(DefaultLocaleName());
}

TEST(DateTimeText, PatternsOfTheSettings) {
  TRegionalSettings s = InitInvariantFormatSettings();
  // AMPM switches hh to the 12-hour clock, the quoted word is copied as it stands, and mm after hh
  // means minutes, while MMMM is the month name.
  EXPECT_EQ(FormatDateTimePattern(45000.5, u"dddd d MMMM yy \"at\" hh:mm AMPM", s), u"Wednesday 15 March 23 at 12:00 PM");
  EXPECT_EQ(FormatDateTimePattern(0, u"ddd dd/MM/yyyy", s), u"Sat 30/12/1899");
  // In a negative serial the whole part counts days back from 30 December 1899, but the fraction
  // still runs forward within the day: -1.25 is 29 December plus a quarter of a day, 6:00.
  EXPECT_EQ(FormatDateTimePattern(-1.25, u"yyyy-MM-dd h:mm", s), u"1899-12-29 6:00");
  EXPECT_EQ(DateTimeToText(45000.999999999, s), u"3/16/2023");  // rounds to the next midnight
  // 2958465 is 31 December 9999, the last date with a four-digit year; one day more falls back to
  // the plain number.
  EXPECT_EQ(DateTimeToText(2958466, s), u"2958466");
}
