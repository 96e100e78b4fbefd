/*
 * Checks how texts become date serials, where whole numbers are days and the time of day is the
 * fraction. The flexible parse takes its field order from the short date pattern of the settings
 * passed in, the exact parse takes a list of patterns, and the typed parse uses the current system
 * settings, so its tests put a scoped override in place first. Expected serials are mostly built
 * by encoding a calendar date, apart from any parser. A failed parse is checked by its result and
 * often by the value handed back, EarliestCalendarDateTime; the raising calls must throw
 * EConvertError.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Core/text/CalendarDate.h"
#include "Core/numberformat/DateTimeParser.h"
#include "Core/text/FormatSettings.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"

using namespace Vexilo;

namespace {

// The order of day, month and year comes from this pattern; the other settings, such as names and
// separators, stay invariant.
TRegionalSettings WithShortDate(const char16_t* pattern) {
  TRegionalSettings settings = InitInvariantFormatSettings();
  settings.ShortDateFormat = pattern;
  return settings;
}

// The time is added as seconds over 86400, so 10:30 gives 37800 / 86400 = 0.4375. An impossible
// date fails the test through EXPECT_TRUE but does not stop it.
double Date(int32_t year, int32_t month, int32_t day, double hours = 0, double minutes = 0, double seconds = 0) {
  double date = 0;
  EXPECT_TRUE(TryEncodeDate(year, month, day, date));
  return date + (hours * 3600 + minutes * 60 + seconds) / 86400;
}

}  // namespace

TEST(DateTimeParser, FlexibleParseFollowsTheDayMonthYearOrder) {
  struct Case {
    const char16_t* ShortDate;
    const char16_t* Text;
    double Expected;  // NAN: must fail
  };
  const double fails = NAN;
  // A year-first text is read under each of the three orders listed for it. Two-digit years turn
  // at 30: 29 is 2029, 30 is 1930. A weekday must agree with the date, and 25 December 2020 was a
  // Friday. A time alone is a bare fraction, 10:30 PM being 22.5 / 24 = 0.9375, and the offset in
  // "+02:00" is accepted without shifting it.
  const Case cases[] = {
      {u"dd.MM.yyyy", u"25.12.2020", Date(2020, 12, 25)},
      {u"M/d/yyyy", u"12/25/2020", Date(2020, 12, 25)},
      {u"d/M/yyyy", u"12/25/2020", fails},
      {u"d/M/yyyy", u"25/12/2020", Date(2020, 12, 25)},
      {u"M/d/yyyy", u"2020-12-25", Date(2020, 12, 25)},
      {u"dd.MM.yyyy", u"2020-12-25", Date(2020, 12, 25)},
      {u"yyyy-MM-dd", u"2020-12-25", Date(2020, 12, 25)},
      {u"M/d/yyyy", u"10:30 PM", 22.5 / 24},
      {u"M/d/yyyy", u"12:30 AM", 0.5 / 24},
      {u"M/d/yyyy", u"12:30 PM", 12.5 / 24},
      {u"d/M/yyyy", u"29/02/2021", fails},
      {u"d/M/yyyy", u"31/04/2020", fails},
      {u"d/M/yyyy", u"29/02/2020", Date(2020, 2, 29)},
      {u"d/M/yyyy", u"25/12/29", Date(2029, 12, 25)},
      {u"d/M/yyyy", u"25/12/30", Date(1930, 12, 25)},
      {u"dd.MM.yyyy", u"Friday, 25 December 2020", Date(2020, 12, 25)},
      {u"dd.MM.yyyy", u"Monday, 25 December 2020", fails},
      {u"M/d/yyyy", u"December 25, 2020", Date(2020, 12, 25)},
      {u"M/d/yyyy", u"12:00:01.5", (12 * 3600 + 1.5) / 86400},
      {u"M/d/yyyy", u"10:30 +02:00", 10.5 / 24},
      {u"d/M/yyyy", u"25/12/2020 10:30", Date(2020, 12, 25, 10, 30)},
      {u"M/d/yyyy", u"2020/12/25T10:30", Date(2020, 12, 25, 10, 30)},
      {u"M/d/yyyy", u"2020/12/25T", fails},
      {u"d/M/yyyy", u"  25 Dec 2020  ", Date(2020, 12, 25)},
      {u"M/d/yyyy", u"", fails},
      {u"M/d/yyyy", u"hello", fails},
      {u"M/d/yyyy", u"25:61", fails},
      {u"M/d/yyyy", u"1/1/10000", fails},
  };
  for (const Case& c : cases) {
    const TRegionalSettings settings = WithShortDate(c.ShortDate);
    // Starts at a value no case expects, so a failed parse has to overwrite it to pass.
    double value = 123;
    const bool ok = TryStrToDateTimeWith(c.Text, settings, DateStyleNoCurrentDate, value);
    if (std::isnan(c.Expected)) {
      EXPECT_FALSE(ok) << ToUtf8(c.Text) << " gave " << value;
      EXPECT_EQ(value, EarliestCalendarDateTime);
    } else {
      EXPECT_TRUE(ok) << ToUtf8(c.Text);
      EXPECT_NEAR(value, c.Expected, 1e-9) << ToUtf8(c.Text);
    }
  }
}

TEST(DateTimeParser, LocalNamesAndInvariantNamesAreBothAccepted) {
  TRegionalSettings estonian = WithShortDate(u"d.MM.yyyy");
  // Month index 11 is December and day index 5 is Friday, counting from Sunday at 0. With
  // "December" replaced here, the last text shows that the invariant names are tried as well.
  estonian.LongMonthNames[11] = u"detsember";
  estonian.LongDayNames[5] = u"reede";
  double value = 0;
  EXPECT_TRUE(TryStrToDateTimeWith(u"25. detsember 2020", estonian, DateStyleNoCurrentDate, value));
  EXPECT_EQ(value, Date(2020, 12, 25));
  EXPECT_TRUE(TryStrToDateTimeWith(u"reede, 25 DETSEMBER 2020", estonian, DateStyleNoCurrentDate, value));
  EXPECT_EQ(value, Date(2020, 12, 25));
  EXPECT_TRUE(TryStrToDateTimeWith(u"25 December 2020", estonian, DateStyleNoCurrentDate, value));
  EXPECT_EQ(value, Date(2020, 12, 25));
}

TEST(DateTimeParser, ExactPatternsMustMatchTheWholeText) {
  const TRegionalSettings settings = WithShortDate(u"M/d/yyyy");
  struct Case {
    const char16_t* Text;
    std::vector<std::u16string> Patterns;
    double Expected;
  };
  const double fails = NAN;
  // "dd" needs two digits, so "5/12/2020" passes just where "d/M/yyyy" is in the list, and the
  // blank pattern before it does no harm. "FFF" is optional together with its dot: "12:00:01"
  // matches without either.
  const Case cases[] = {
      {u"25.12.2020", {u"dd.MM.yyyy"}, Date(2020, 12, 25)},
      {u"25-12-2020", {u"dd/MM/yyyy"}, fails},  // "-" is no date separator of these settings
      {u"25/12/2020", {u"dd/MM/yyyy"}, Date(2020, 12, 25)},
      {u"5/12/2020", {u"dd/MM/yyyy"}, fails},
      {u"5/12/2020", {u" ", u"dd/MM/yyyy", u"d/M/yyyy"}, Date(2020, 12, 5)},
      {u"2020-12-25 10:30:15", {u"yyyy'-'MM'-'dd HH:mm:ss"}, Date(2020, 12, 25, 10, 30, 15)},
      {u"10 PM", {u"h tt"}, 22.0 / 24},
      {u"22 PM", {u"H tt"}, 22.0 / 24},
      {u"10 PM", {u"H tt"}, fails},  // a 24-hour clock below noon contradicts PM
      {u"Fri 25 Dec 2020", {u"ddd dd MMM yyyy"}, Date(2020, 12, 25)},
      {u"Mon 25 Dec 2020", {u"ddd dd MMM yyyy"}, fails},
      {u"25/12/2020 extra", {u"dd/MM/yyyy"}, fails},
      {u"12:00:01", {u"HH:mm:ss.FFF"}, (12 * 3600 + 1) / 86400.0},
  };
  for (const Case& c : cases) {
    double value = 0;
    const bool ok = TryStrToDateTimeFormatWith(c.Text, c.Patterns, settings, value, DateStyleNoCurrentDate);
    if (std::isnan(c.Expected)) {
      EXPECT_FALSE(ok) << ToUtf8(c.Text);
      EXPECT_EQ(value, EarliestCalendarDateTime);
    } else {
      EXPECT_TRUE(ok) << ToUtf8(c.Text);
      EXPECT_NEAR(value, c.Expected, 1e-9) << ToUtf8(c.Text);
    }
  }
}

TEST(DateTimeParser, RaisingParseReportsTheText) {
  const TRegionalSettings settings = WithShortDate(u"M/d/yyyy");
  EXPECT_EQ(StrToDateTimeWith(u"12/25/2020", settings, DateStyleNoCurrentDate), Date(2020, 12, 25));
  try {
    StrToDateTimeWith(u"not a date", settings, DateStyleNoCurrentDate);
    // Reached if nothing was raised; without it the test would pass silently in that case.
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "String was not recognized as a valid DateTime.");
  }
  const TRegionalSettings noOrder = WithShortDate(u"yyyy");
  EXPECT_THROW(StrToDateTimeWith(u"10:30 xx", noOrder, DateStyleNoCurrentDate), EConvertError);
}

TEST(DateTimeParser, TypedTextsNeedASerialInBothDateSystems) {
  // TryParseDateTime takes no settings, so this object has to stay in scope for the calls below
  // that read the current ones.
  TScopedSystemFormatSettings current(WithShortDate(u"d/M/yyyy"));
  double value = 0;
  EXPECT_TRUE(TryParseDateTime(u"25/12/2020", value));
  EXPECT_EQ(value, Date(2020, 12, 25));
  EXPECT_TRUE(TryParseDateTime(u"1/1/1903", value));
  EXPECT_FALSE(TryParseDateTime(u"1/1/101", value));
  EXPECT_EQ(value, EarliestCalendarDateTime);
  EXPECT_FALSE(TryParseDateTime(u"", value));
  const std::vector<std::u16string> formats = {u"yyyy/MM/dd"};
  // With a list given, the current d/M/yyyy order does not help: the text must fit a listed
  // pattern.
  EXPECT_FALSE(TryParseDateTimeEx(u"25/12/2020", &formats, value));
  EXPECT_TRUE(TryParseDateTimeEx(u"2020/12/25", &formats, value));
  EXPECT_EQ(value, Date(2020, 12, 25));
  std::u16string matched;
  EXPECT_TRUE(TryStrToDateTimeCurrentEx(u"2020/12/25", formats, value, matched));
  EXPECT_EQ(ToUtf8(matched), "yyyy/MM/dd");
  // The invariant parse is month first whatever the current settings say, so 25 in first place is
  // an impossible month.
  EXPECT_EQ(StrToDateTimeInvariant(u"12/25/2020"), Date(2020, 12, 25));
  EXPECT_THROW(StrToDateTimeInvariant(u"25/12/2020"), EConvertError);
}

// A typed text tells which fields it wrote (d, m, y, N: the month by its name, h, n: minutes, s,
// p: AM or PM), which is what decides how a typed date is shown. A month and its year alone are
// read only as a typed text is (1 January of that year); the flexible parse's own patterns take no
// such text.
TEST(DateTimeParser, ATypedTextTellsWhichFieldsItWrote) {
  TScopedSystemFormatSettings current(WithShortDate(u"M/d/yyyy"));
  const auto letters = [](const TDateTimeTextParts& p) {
    // The fixed order of this table sets the order of the letters, so expected strings are written
    // d, m, y, N, h, n, s, p, not in the order of the text.
    const std::pair<bool, char> fields[] = {{p.Day, 'd'},  {p.Month, 'm'},  {p.Year, 'y'},   {p.MonthName, 'N'},
                                            {p.Hour, 'h'}, {p.Minute, 'n'}, {p.Second, 's'}, {p.AmPm, 'p'}};
    std::string s;
    for (const auto& [set, letter] : fields)
      if (set) s += letter;
    return s;
  };
  const double thisYear = NAN;  // a date of the current year: its value is not compared
  // Parts lists what was written, not what was filled in: "Jan 2019" gives the 1st yet has no "d".
  // A time alone lands on 30 December 1899, which is serial 0.
  const struct {
    const char16_t* Text;
    double Expected;
    const char* Parts;
  } cases[] = {
      {u"1/2/2019", Date(2019, 1, 2), "dmy"},
      {u"2-Jan-2019", Date(2019, 1, 2), "dmyN"},
      {u"January 2, 2019", Date(2019, 1, 2), "dmyN"},
      {u"1/2", thisYear, "dm"},
      {u"2-Jan", thisYear, "dmN"},
      {u"Jan 19", thisYear, "dmN"},  // a number that can be the day is the day
      {u"Jan 2019", Date(2019, 1, 1), "myN"},
      {u"1/2019", Date(2019, 1, 1), "my"},
      {u"Feb-2020", Date(2020, 2, 1), "myN"},
      {u"10:30", Date(1899, 12, 30, 10, 30), "hn"},
      {u"10:30:15 PM", Date(1899, 12, 30, 22, 30, 15), "hnsp"},
      {u"1/2/2019 10:30", Date(2019, 1, 2, 10, 30), "dmyhn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    double value = 0;
    // Declared inside the loop so that flags of one case cannot carry over to the next.
    TDateTimeTextParts parts;
    ASSERT_TRUE(TryParseDateTimeEx(c.Text, nullptr, value, &parts));
    if (!std::isnan(c.Expected)) {
      EXPECT_DOUBLE_EQ(value, c.Expected);
    }
    EXPECT_EQ(letters(parts), c.Parts);
  }
  // Against a list of patterns, exactly, the fields of the one that matched.
  const std::vector<std::u16string> formats = {u"dd.MM.yyyy", u"MMM yyyy"};
  double value = 0;
  TDateTimeTextParts parts;
  ASSERT_TRUE(TryParseDateTimeEx(u"Mar 2021", &formats, value, &parts));
  EXPECT_EQ(value, Date(2021, 3, 1));
  EXPECT_EQ(letters(parts), "myN");
  // The flexible parse alone reads no month and year.
  const TRegionalSettings settings = WithShortDate(u"M/d/yyyy");
  EXPECT_FALSE(TryStrToDateTimeWith(u"Jan 2019", settings, DateStyleNoCurrentDate, value));
  EXPECT_FALSE(TryStrToDateTimeWith(u"1/2019", settings, DateStyleNoCurrentDate, value));
  // DateStyleMonthThenYear is what lets a month and year through; the same text fails just above
  // without it.
  EXPECT_TRUE(TryStrToDateTimeWith(u"1/2019", settings, DateStyleNoCurrentDate | DateStyleMonthThenYear, value));
  EXPECT_EQ(value, Date(2019, 1, 1));
}
