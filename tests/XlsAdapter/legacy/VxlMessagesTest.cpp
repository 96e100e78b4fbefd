/*
 * Checks the free helper functions of the older API one by one: column letters, path rules, text
 * matching, date formatting and recognition, the file search and small record operations. Most
 * tests run a table of inputs and expected results through one function. They share no state, and
 * regional settings are passed in or built inside the test, so the results don't depend on the
 * machine's locale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Core/base/VexiloException.h"
#include "Core/text/FormatSettings.h"
#include "XlsAdapter/legacy/VxlMessages.h"

// Inside the older API's namespace: its records (TXlsCellRange, TXlsNamedRange) share their names with the engine's.
namespace Vexilo::UVxlMessages {
namespace {

// The cases sit on both sides of each change of length: 26 is Z and 27 is AA, 702 is ZZ (26 * 26 +
// 26) and 703 is AAA. The last, 16384, is XFD: 24 * 676 + 6 * 26 + 4.
TEST(OlderApiHelpers, ColumnLettersAreBase26WithoutZero) {
  const struct {
    int32_t column;
    const char16_t* letters;
  } cases[] = {{1, u"A"}, {26, u"Z"}, {27, u"AA"}, {52, u"AZ"}, {53, u"BA"}, {702, u"ZZ"}, {703, u"AAA"},
               {16384, u"XFD"}};
  for (const auto& c : cases) EXPECT_EQ(EncodeColumnLetters(c.column), c.letters) << c.column;
}

// A letter and a colon are enough, even with no separator after them, while a digit before the
// colon is no drive. A separator inside the name does not make it absolute.
TEST(OlderApiHelpers, AbsolutePathsHaveADriveOrALeadingSeparator) {
  const struct {
    const char16_t* name;
    bool absolute;
  } cases[] = {{u"\\share\\book.xls", true}, {u"C:\\data\\book.xls", true}, {u"d:book.xls", true},
               {u"/home/user/book.xls", true}, {u"book.xls", false}, {u"sub/book.xls", false}, {u"", false},
               {u"1:book.xls", false}};
  for (const auto& c : cases) EXPECT_EQ(IsAbsolutePath(c.name), c.absolute) << std::string(c.name, c.name + 0);
}

// An opening quote without a closing one protects the rest of the text, so "AMPM" after it stays
// as it is.
TEST(OlderApiHelpers, ReplaceOutsideQuotesKeepsQuotedPartsAndIgnoresCase) {
  const struct {
    const char16_t* text;
    const char16_t* expected;
  } cases[] = {
      {u"h:mm AMPM", u"h:mm AM/PM"},
      {u"h:mm ampm", u"h:mm AM/PM"},
      {u"h:mm \"AMPM\" AMPM", u"h:mm \"AMPM\" AM/PM"},  // the quoted text is a literal of the format
      {u"\"unclosed AMPM", u"\"unclosed AMPM"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceOutsideQuotes(c.text, u"AMPM", u"AM/PM"), c.expected);
}

TEST(OlderApiHelpers, MatchAtCountsFromOneAndNeverRunsPastTheEnd) {
  // Position 2 is the "b", as the first character has position 1. Position 0 is refused and not
  // read as the start.
  EXPECT_TRUE(MatchAt(u"bc", u"abcd", 2));
  EXPECT_FALSE(MatchAt(u"bc", u"abcd", 1));
  // From position 3 only "cd" is left, one character too few for a match.
  EXPECT_FALSE(MatchAt(u"cde", u"abcd", 3));
  EXPECT_FALSE(MatchAt(u"a", u"abcd", 0));
}

TEST(OlderApiHelpers, FormatDateTimeSafeGivesHashesForWhatCannotBeADate) {
  const TRegionalSettings& settings = InvariantFormatSettings().Settings();
  // Day 45000 in the 1900 system is 15 March 2023. The same date is 43538 in the 1904 system.
  EXPECT_EQ(FormatDateTimeSafe(u"yyyy-MM-dd", false, settings, 45000), u"2023-03-15");
  // The 1904 system counts 1462 days fewer for the same date.
  EXPECT_EQ(FormatDateTimeSafe(u"yyyy-MM-dd", true, settings, 45000 - 1462), u"2023-03-15");
  // Too large, far below zero and not a number at all: each gives the hashes as text, and none
  // raises an error.
  for (double bad : {1e300, -1e9, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(FormatDateTimeSafe(u"yyyy-MM-dd", false, settings, bad), u"##") << bad;
}

TEST(OlderApiHelpers, TypedDatesAndTimesAreRecognisedWithTheirFormat) {
  TRegionalSettings settings = InitInvariantFormatSettings();
  settings.ShortDateFormat = u"M/d/yyyy";
  // Written without the slash on purpose: the formats handed back below contain "AM/PM" instead.
  settings.ShortTimeFormat = u"h:mm AMPM";
  const struct {
    const char16_t* text;
    bool recognised;
    bool hasDate, hasTime;
    const char16_t* format;
  } cases[] = {
      {u"3/15/2023", true, true, false, u"M/d/yyyy"},
      {u"3/15/2023 10:30", true, true, true, u"M/d/yyyy h:mm AM/PM"},
      {u"10:30", true, false, true, u"h:mm AM/PM"},
      {u"hello", false, false, false, u""},
  };
  for (const auto& c : cases) {
    double value = 0;
    std::u16string format;
    bool hasTime = false, hasDate = false;
    EXPECT_EQ(TryTextToDateTime(c.text, value, format, &settings, u"", u"", hasTime, hasDate), c.recognised)
        << std::u16string(c.text).size();
    // A refused text has only its result checked; what the output arguments then hold is left
    // open.
    if (!c.recognised) continue;
    EXPECT_EQ(hasDate, c.hasDate);
    EXPECT_EQ(hasTime, c.hasTime);
    EXPECT_EQ(format, c.format);
  }
  // Where the time separator is a dot, "10.30" reads as a time but looks like a decimal number: refused.
  settings.TimeSeparator = u'.';
  double value = 0;
  std::u16string format;
  bool hasTime = false, hasDate = false;
  EXPECT_FALSE(TryTextToDateTime(u"10.30", value, format, &settings, u"", u"", hasTime, hasDate));
  settings.TimeSeparator = u':';
  EXPECT_TRUE(TryTextToDateTime(u"10:30", value, format, &settings, u"", u"", hasTime, hasDate));
  // A time alone is a fraction of a day: 10:30 is 10.5 hours, so 0.4375.
  EXPECT_DOUBLE_EQ(value, 10.5 / 24);
}

TEST(OlderApiHelpers, SearchFileForOpenNamesWhatItLookedFor) {
  try {
    SearchFileForOpen(u"", u"/no/such/folder/book.xlsx");
    FAIL() << "a missing absolute path was found";
  } catch (const EPlatformError& e) {
    // The message gives an absolute name as it was passed.
    EXPECT_EQ(e.Message(), u"Can't find the file \"/no/such/folder/book.xlsx\"");
  }
  try {
    SearchFileForOpen(u"/no/such/folder", u"book.xlsx");
    FAIL() << "a missing relative path was found";
  } catch (const EPlatformError& e) {
    // Here the message gives the folder and the name joined, with the separator the folder lacked,
    // so it tells where the search looked.
    EXPECT_EQ(e.Message(), u"Can't find the file \"/no/such/folder/book.xlsx\"");
  }
}

TEST(OlderApiHelpers, SmallRecordHelpers) {
  // The first and third numbers grow by the last argument, 1, and the second and fourth by 10, so
  // the range moves and keeps its size.
  const TXlsCellRange moved = OffsetRange({2, 3, 4, 5}, 10, 1);
  EXPECT_EQ(moved, (TXlsCellRange{3, 13, 5, 15}));
  // Both numbers start away from zero, so that clearing them shows.
  TXlsNamedRange name{u"Total", u"=Sheet1!A1", 7, 2};
  ClearNamedRange(name);
  EXPECT_TRUE(name.Name.empty() && name.RangeFormula.empty());
  EXPECT_EQ(name.OptionFlags, 0);
  EXPECT_EQ(name.NameSheetIndex, 0);
  TRegionalSettings settings;
  settings.TimePMString = u"pm";
  EnsureAmPm(settings);
  EXPECT_EQ(settings.TimeAMString, u"AM");
  // A text that is already set keeps its own spelling; only the other one is filled in.
  EXPECT_EQ(settings.TimePMString, u"pm");
  long double number = 0;
  EXPECT_TRUE(TryParseFloatInvariant(u"12.5", number));
  EXPECT_EQ(number, 12.5L);
  // The comma is neither a decimal mark nor skipped as a thousands mark: the whole text is
  // refused.
  EXPECT_FALSE(TryParseFloatInvariant(u"12,5", number));
  EXPECT_EQ(GetEnUsFormatSettings()->DecimalSeparator, u'.');
}

}  // namespace
}  // namespace Vexilo::UVxlMessages
