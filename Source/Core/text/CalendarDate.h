#pragma once
// Calendar arithmetic on date-times: days since 30 December 1899, the fraction of a day being the
// time of day, in the proleptic Gregorian calendar from 1 January 100 to 31 December 9999.

#include <cstdint>

namespace Vexilo {

// Calendar values lie strictly between these two (1 January 100 and 31 December 9999 are inside).
inline constexpr double MinCalendarDateTime = -657435.0;
inline constexpr double MaxCalendarDateTime = 2958466.0;

// The fields of a calendar date-time; DayOfWeek is 0 for Sunday.
struct TDateTimeFields {
  int32_t Year = 1899;
  int32_t Month = 12;
  int32_t Day = 30;
  int32_t Hour = 0;
  int32_t Minute = 0;
  int32_t Second = 0;
  int32_t Millisecond = 0;
  int32_t DayOfWeek = 6;
};

bool IsLeapYear(int32_t year);
int32_t DaysInMonth(int32_t year, int32_t month);

// Days since 30 December 1899 of a date; false when a field is out of range.
bool TryEncodeDate(int32_t year, int32_t month, int32_t day, double& result);

// The date plus a time of day: for days before 30 December 1899 the time is subtracted, so that
// the whole part stays the day and the fraction the time of day.
double CombineDateAndTime(double date, double timeOfDay);

// Splits a calendar value into fields after rounding it to whole units of roundingMs milliseconds
// (1 gives the nearest millisecond); a time that rounds up to midnight moves to the next day.
// False when the value is not finite or outside the calendar.
bool TryDecodeDateTime(double value, TDateTimeFields& fields, int32_t roundingMs = 1);

}  // namespace Vexilo
