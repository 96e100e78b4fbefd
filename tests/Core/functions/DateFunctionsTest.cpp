#include <cmath>

#include "FunctionCases.h"
#include "GnumericCheck.h"

using namespace Vexilo;
using namespace Vexilo::Testing;

namespace {

using DateFunctions = FunctionTest;

TEST_F(DateFunctions, DatesFromYearMonthAndDay) {
  ExpectCases(Book, {
      {u"=DATE(2024,1,31)", "=45322"},
      {u"=DATE(2024,2,0)", "=45322"},
      {u"=DATE(2024,14,1)", "=45689"},
      {u"=DATE(2025,0,1)", "=45627"},  // month 0 is December of the year before
      {u"=DATE(99,1,1)", "=36161"},
      {u"=DATE(-1,1,1)", "#NUM!"},
      {u"=DATE(1900,1,1)", "=1"},
      {u"=DATE(1900,3,1)", "=61"},
      {u"=DATE(10000,1,1)", "#NUM!"},
      {u"=DATE(9999,13,1)", "#NUM!"},
      {u"=DATE(9999,12,32)", "#NUM!"},  // days carry the date beyond the calendar
      {u"=DATE(3E9,1,1)", "#NUM!"},
      {u"=DATE({2024,2025},1,1)", "{45292,45658}"},
      // Days count on among serials: serial 60 is the 29 February 1900 of the 1900 system, serial 0
      // the day 0 January 1900, and no date comes before it.
      {u"=DATE(1900,3,0)", "=60"},
      {u"=DATE(1900,2,29)", "=60"},
      {u"=DATE(1900,2,30)", "=61"},
      {u"=DATE(1900,1,0)", "=0"},
      {u"=DATE(1900,1,-1)", "#NUM!"},
      {u"=DATE(1900,2,28)", "=59"},
  });
}

TEST_F(DateFunctions, The1904SystemCountsFrom1904) {
  TFakeWorkbook book1904({u"Sheet1"}, true);
  ExpectCases(book1904, {
      {u"=DATE(1900,1,1)", "#NUM!"},  // before serial 0
      {u"=DATE(1904,1,0)", "#NUM!"},
      {u"=DATE(1904,1,1)", "=0"},
      {u"=YEAR(0)", "=1904"},
      {u"=DAY(60)", "=1"},  // 1 March 1904
      {u"=DAY(-1)", "#NUM!"},
      {u"=WEEKDAY(0)", "=6"},  // a Friday: 1904 has no day that the calendar lacks
      {u"=DATE(9999,12,31)", "=2957003"},
      {u"=YEAR(2957004)", "#NUM!"},
  });
}

TEST_F(DateFunctions, FieldsOfSerials) {
  ExpectCasesWithGnumeric(Book, {}, {
      {u"=DAY(61)", "=1"},
      {u"=MONTH(61)", "=3"},
      {u"=DAY(59)", "=28"},
      {u"=DAY(1)", "=1"},
      {u"=YEAR(45322)", "=2024"},
      {u"=DAY(\"2024-01-31\")", "=31"},
      {u"=HOUR(0.75)", "=18"},
      {u"=HOUR(60.5)", "=12"},
      {u"=MINUTE(TIME(10,59,30))", "=59"},
      {u"=SECOND(TIME(10,59,30))", "=30"},
      // The time of day rounds to the nearest second first, carrying into minutes, hours and the
      // day, as Excel does.
      {u"=SECOND(0.999999)", "=0"},
      {u"=MINUTE(0.999999)", "=0"},
      {u"=HOUR(0.999999)", "=0"},
      {u"=HOUR(45000.999995)", "=0"},
      {u"=SECOND(0.4/86400)", "=0"},
      {u"=SECOND(0.5/86400)", "=1"},            // a half second rounds up
      {u"=SECOND(1.5/86400)", "=2"},
      {u"=SECOND(TIME(10,59,59)+0.6/86400)", "=0"},
      {u"=MINUTE(TIME(10,59,59)+0.6/86400)", "=0"},
      {u"=HOUR(TIME(10,59,59)+0.6/86400)", "=11"},
      {u"=MINUTE(TIME(10,58,59)+0.6/86400)", "=59"},
      {u"=SECOND(TIME(10,59,59)+0.4/86400)", "=59"},
      {u"=YEAR(2958465)", "=9999"},     // 31 December 9999, the last day
      {u"=YEAR(2958466)", "#NUM!"},
      {u"=YEAR(3000000)", "#NUM!"},
  });
  // By the engine alone: gnumeric counts the serials before 1 March 1900 on the calendar, without
  // the 29 February 1900 that the 1900 system holds at serial 60 and its day 0 January 1900 at 0,
  // and reads negative serials as days of 1899, where no serial before 0 is a date.
  ExpectCases(Book, {
      {u"=DAY(60)", "=29"},
      {u"=MONTH(60)", "=2"},
      {u"=YEAR(60)", "=1900"},
      {u"=DAY(0)", "=0"},
      {u"=MONTH(0)", "=1"},
      {u"=YEAR(0)", "=1900"},
      {u"=HOUR(60.75)", "=18"},
      {u"=HOUR(0.25)", "=6"},
      {u"=DAY({59,60,61})", "{28,29,1}"},
      {u"=YEAR(-1)", "#NUM!"},
      {u"=DAY(-0.5)", "#NUM!"},
      {u"=MONTH(-1E6)", "#NUM!"},
      {u"=HOUR(-0.25)", "#NUM!"},
      {u"=MINUTE(-0.25)", "#NUM!"},
      {u"=SECOND(-0.25)", "#NUM!"},
  });
}

TEST_F(DateFunctions, TimesOfTheDay) {
  ExpectCases(Book, {
      {u"=TIME(0,59,60)", "0.041666666666666664"},
      {u"=TIME(25,0,0)", "0.041666666666666664"},
      {u"=TIME(12,0,0)", "=0.5"},
      {u"=TIME(0,0,-1)", "#NUM!"},
      {u"=TIMEVALUE(\"6:00 PM\")", "=0.75"},
      {u"=TIMEVALUE(\"x\")", "#VALUE!"},
      {u"=DATEVALUE(\"1/31/2024\")", "=45322"},
      {u"=DATEVALUE(\"1/31/2024 18:00\")", "=45322"},
      {u"=DATEVALUE(\"x\")", "#VALUE!"},
  });
}

// A text that reads as a date the date system cannot hold is no date: "1/234/5" (and "1.234,5",
// whose "." and "," part it the same way) would be 5 January 234, which Excel takes for no number
// (#VALUE!), as it does a month past 12 or a day past the month's last. A time alone is the time of
// day in both systems.
TEST_F(DateFunctions, ATextOfADateTheSystemCannotHoldIsNoDate) {
  // Excel's stored values quoted in the issue.
  ExpectCases(Book, {
      {u"=VALUE(\"1.234,5\")", "#VALUE!"},
      {u"=VALUE(\"1/234/5\")", "#VALUE!"},
      {u"=DATEVALUE(\"1/234/5\")", "#VALUE!"},
      {u"=\"1.234,5\"+0", "#VALUE!"},
  });
  ExpectCases(Book, {
      {u"=DATEVALUE(\"13/1/2020\")", "#VALUE!"},
      {u"=DATEVALUE(\"2/30/2020\")", "#VALUE!"},
      {u"=DATEVALUE(\"12/31/1899\")", "#VALUE!"},
      {u"=DATEVALUE(\"1/1/1900\")", "=1"},
      // The day the 1900 system counts though the calendar lacks it (Excel: 60), in any form of
      // date text; the days around it stay, and 1904 keeps its own 29 February.
      {u"=DATEVALUE(\"2/29/1900\")", "=60"},
      {u"=DATEVALUE(\"29-Feb-1900\")", "=60"},
      {u"=TIMEVALUE(\"2/29/1900 18:00\")", "=0.75"},
      {u"=DATEVALUE(\"2/28/1900\")", "=59"},
      {u"=DATEVALUE(\"3/1/1900\")", "=61"},
      {u"=DATEVALUE(\"2/29/1904\")", "=1521"},
      {u"=DATEVALUE(\"2/30/1900\")", "#VALUE!"},
      {u"=DATEVALUE(\"2/29/1901\")", "#VALUE!"},
      {u"=DATEVALUE(\"12/31/9999\")", "=2958465"},
      {u"=\"1/1/1900\"+0", "=1"},
      {u"=TIMEVALUE(\"1/234/5 12:00\")", "#VALUE!"},
      {u"=\"10:30\"+0", "=0.4375"},
      {u"=COUNT(VALUE({\"1/234/5\",\"1/2/2024\"}))", "=1"},
  });
  TFakeWorkbook book1904({u"Sheet1"}, true);
  ExpectCases(book1904, {
      {u"=DATEVALUE(\"12/31/1903\")", "#VALUE!"},
      {u"=DATEVALUE(\"1/1/1904\")", "=0"},
      {u"=\"1/2/1904\"+0", "=1"},
      {u"=\"10:30\"+0", "=0.4375"},
      {u"=TIMEVALUE(\"10:30\")", "=0.4375"},
      {u"=DATEVALUE(\"2/29/1900\")", "#VALUE!"},  // 1900 is no leap year to the 1904 system
  });
}

// A text VALUE reads as a number is no date to DATEVALUE and TIMEVALUE, though the date reading
// would take it ("1.5" was 5 January of this year, "2000.5" 1 May 2000, "1 1/2" 1 January 2002):
// Excel gives #VALUE! for each.
TEST_F(DateFunctions, DateValueOfATextThatIsANumberIsNone) {
  ExpectCases(Book, {
      {u"=DATEVALUE(\"1.5\")", "#VALUE!"},
      {u"=DATEVALUE(\"2000.5\")", "#VALUE!"},
      {u"=DATEVALUE(\"1 1/2\")", "#VALUE!"},
      {u"=DATEVALUE(\"1,000\")", "#VALUE!"},
      {u"=DATEVALUE(\"5\")", "#VALUE!"},
      {u"=TIMEVALUE(\"0.5\")", "#VALUE!"},
      {u"=VALUE(\"1.5\")", "1.5"},
      {u"=DATEVALUE(\"2000/5/1\")", "=36647"},  // a date with its day stays one
      {u"=TIMEVALUE(\"25:00\")", "0.041666666666666664"},  // the time of day an elapsed time ends at
      // A date argument reads a text as an operator does: "1.5" is 1.5 (serial 1).
      {u"=DAYS360(\"1.5\",\"1/31/1900\")", "=30"},
      {u"=DAYS360(\"1/1/1900\",\"$31\")", "=30"},
  });
}

TEST_F(DateFunctions, DaysOfTheWeek) {
  ExpectCases(Book, {
      {u"=WEEKDAY(45298)", "=1"},  // a Sunday
      {u"=WEEKDAY(45298,2)", "=7"},
      {u"=WEEKDAY(45298,3)", "=6"},
      {u"=WEEKDAY(45322,2.5)", "=3"},  // 2.5 rounds to 2: Wednesday is 3
      {u"=WEEKDAY(45322,4)", "#NUM!"},
      {u"=WEEKDAY({45298,45299,45300})", "{1,2,3}"},
      // The 1900 system's weekdays run back from 1 March 1900 without a gap over its 29 February,
      // so 1 January 1900 (serial 1) is a Sunday and serial 0 a Saturday.
      {u"=WEEKDAY(61)", "=5"},           // Thursday 1 March 1900
      {u"=WEEKDAY(60)", "=4"},
      {u"=WEEKDAY(59,2)", "=2"},
      {u"=WEEKDAY(1)", "=1"},
      {u"=WEEKDAY(0)", "=7"},
      {u"=WEEKDAY(-1)", "#NUM!"},
  });
}

TEST_F(DateFunctions, Days360ByTheUsAndEuropeanMethods) {
  ExpectCases(Book, {
      {u"=DAYS360(44957,44986)", "=31"},
      {u"=DAYS360(44957,44986,TRUE)", "=31"},
      {u"=DAYS360(44985,45016)", "=30"},
      {u"=DAYS360(44985,45016,TRUE)", "=32"},
      {u"=DAYS360(\"1/31/2023\",\"3/1/2023\")", "=31"},
      {u"=DAYS360(44986,44957)", "=-30"},
      {u"=DAYS360(\"x\",44957)", "#VALUE!"},
      {u"=DAYS360(1,2,\"x\")", "#VALUE!"},
      {u"=DAYS360(#REF!,#N/A)", "#N/A"},
      {u"=DAYS360(-1,5)", "#NUM!"},
      {u"=DAYS360(1,2958466)", "#NUM!"},
  });
}

TEST_F(DateFunctions, DifferencesOfDates) {
  ExpectCases(Book, {
      {u"=DATEDIF(45322,45322,\"d\")", "=0"},
      {u"=DATEDIF(45322,45292,\"d\")", "#NUM!"},
      {u"=DATEDIF(DATE(2020,2,29),DATE(2024,2,28),\"y\")", "=3"},
      {u"=DATEDIF(DATE(2020,2,29),DATE(2024,2,28),\"m\")", "=47"},
      {u"=DATEDIF(DATE(2020,2,29),DATE(2024,2,28),\"ym\")", "=11"},
      {u"=DATEDIF(DATE(2023,3,15),DATE(2024,1,10),\"yd\")", "=301"},
      {u"=DATEDIF(1,2,\"w\")", "#NUM!"},
      {u"=DATEDIF(DATE(2024,1,1),{45300,45400},\"d\")", "{8,108}"},
      {u"=DATEDIF(-1,5,\"d\")", "#NUM!"},
      {u"=DATEDIF(1,61,\"d\")", "=60"},       // serial 60 is a day of its own
      {u"=DATEDIF(10,70,\"md\")", "=0"},      // 10 January to 10 March 1900
      {u"=DATEDIF(DATE(1900,1,31),DATE(1900,3,1),\"md\")", "=-1"},  // February 1900 has its 29th
      {u"=DATEDIF(DATE(2024,1,15),DATE(2024,3,10),\"MD\")", "=24"},  // the unit in any case
  });
  // "md": the end's day less the start's, and when that is negative the days of the month before the
  // end's month added. 31 January to 1 March 2020 is Excel's stored value quoted in the issue; the
  // table is checked against gnumeric too.
  ExpectCasesWithGnumeric(Book, {}, {
      {u"=DATEDIF(DATE(2020,1,31),DATE(2020,3,1),\"md\")", "=-1"},
      {u"=DATEDIF(DATE(2021,1,31),DATE(2021,3,1),\"md\")", "=-2"},
      {u"=DATEDIF(DATE(2024,1,15),DATE(2024,3,10),\"md\")", "=24"},  // 10 - 15 + 29 days of February
      {u"=DATEDIF(DATE(2023,12,15),DATE(2024,1,10),\"md\")", "=26"},  // + 31 days of December
      {u"=DATEDIF(DATE(2020,5,31),DATE(2020,7,1),\"md\")", "=0"},
      {u"=DATEDIF(DATE(2020,1,5),DATE(2020,1,31),\"md\")", "=26"},
      {u"=DATEDIF(DATE(2020,2,28),DATE(2021,3,1),\"md\")", "=1"},
  });
}

TEST_F(DateFunctions, TodayIsWholeAndNowLiesWithinIt) {
  const TFormulaValue today = EvaluateFormulaText(Book, u"=TODAY()");
  const TFormulaValue now = EvaluateFormulaText(Book, u"=NOW()");
  ASSERT_TRUE(today.IsNumber());
  ASSERT_TRUE(now.IsNumber());
  EXPECT_EQ(today.AsNumber(), std::floor(today.AsNumber()));
  EXPECT_GT(today.AsNumber(), 45000);
  // Midnight may pass between the two reads.
  EXPECT_GE(now.AsNumber() - today.AsNumber(), 0.0);
  EXPECT_LT(now.AsNumber() - today.AsNumber(), 1.0 + 1e-6);
}

}  // namespace
