#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "Core/text/CalendarDate.h"

using namespace Vexilo;

TEST(CalendarDate, EveryDayOfTheCalendarDecodesAsTheStandardCalendarHasIt) {
  // Whole days, and the same days with a time (before the epoch the fraction is still the time of
  // day), against the standard library's civil calendar, from 1 January 100 to 31 December 9999.
  using namespace std::chrono;
  const int32_t first = static_cast<int32_t>(MinCalendarDateTime) + 1;
  const int32_t last = static_cast<int32_t>(MaxCalendarDateTime) - 1;
  for (int32_t day = first; day <= last; ++day) {
    // The date-times count days from 30 December 1899, which is day -25569 of the system clock.
    const sys_days date{days{day - 25569}};
    const year_month_day expected{date};
    const int32_t time = day % 17 == 0 ? 0 : 18;
    const double value = time == 0 ? day : CombineDateAndTime(day, 0.75);
    TDateTimeFields fields;
    ASSERT_TRUE(TryDecodeDateTime(value, fields, 1000)) << day;
    ASSERT_EQ(fields.Year, int32_t(expected.year())) << day;
    ASSERT_EQ(fields.Month, int32_t(unsigned(expected.month()))) << day;
    ASSERT_EQ(fields.Day, int32_t(unsigned(expected.day()))) << day;
    ASSERT_EQ(fields.DayOfWeek, int32_t(weekday{date}.c_encoding())) << day;
    ASSERT_EQ(fields.Hour, time) << day;
  }
  // A time that rounds up to midnight is the next day's, on both sides of the epoch; past the last
  // day there is none.
  const struct {
    double Value;
    bool Valid;
    int32_t Day;
  } cases[] = {{1.9999999, true, 2}, {-1.9999999, true, 0}, {-657434.4, true, -657434},
               {2958465.9999999, false, 0}};
  for (const auto& c : cases) {
    TDateTimeFields fields;
    ASSERT_EQ(TryDecodeDateTime(c.Value, fields, 1000), c.Valid) << c.Value;
    if (!c.Valid) continue;
    const year_month_day expected{sys_days{days{c.Day - 25569}}};
    EXPECT_EQ(fields.Year * 10000 + fields.Month * 100 + fields.Day,
              int32_t(expected.year()) * 10000 + int32_t(unsigned(expected.month())) * 100 +
                  int32_t(unsigned(expected.day())))
        << c.Value;
    EXPECT_EQ(fields.Hour + fields.Minute + fields.Second, c.Value == -657434.4 ? 9 + 36 : 0) << c.Value;
  }
  EXPECT_EQ(int32_t(year_month_day{sys_days{days{first - 25569}}}.year()), 100);
  TDateTimeFields fields;
  EXPECT_FALSE(TryDecodeDateTime(MaxCalendarDateTime, fields));
  EXPECT_FALSE(TryDecodeDateTime(MinCalendarDateTime, fields));
}
