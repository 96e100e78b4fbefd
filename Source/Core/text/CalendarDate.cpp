#include "Core/text/CalendarDate.h"

#include <cmath>

namespace Vexilo {

namespace {

// Days from 1 January 1970 of a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The date of a day counted from 1 January 1970, for the days of the calendar (1 January 100 to
// 31 December 9999), by Neri and Schneider's method: the count is moved by 82 cycles of 400 years so
// that everything is unsigned 32-bit arithmetic, and each division by a constant is a short
// multiplication; the count of every day of the calendar stays far inside its range.
void CivilFromDays(int32_t z, int32_t& year, int32_t& month, int32_t& day) {
  constexpr uint32_t kCycles = 82;
  constexpr uint32_t kShift = 719468 + 146097 * kCycles;  // to 1 March of year 0, then the cycles
  const uint32_t n = 4 * (static_cast<uint32_t>(z) + kShift) + 3;
  const uint32_t century = n / 146097;
  const uint32_t inCentury = 4 * (n % 146097 / 4) + 3;
  const uint64_t yearProduct = uint64_t{2939745} * inCentury;
  const uint32_t yearOfCentury = static_cast<uint32_t>(yearProduct >> 32);
  const uint32_t dayOfYear = static_cast<uint32_t>(yearProduct) / 2939745 / 4;  // from 1 March
  const uint32_t monthProduct = 2141 * dayOfYear + 197913;
  const bool januaryOrFebruary = dayOfYear >= 306;
  year = static_cast<int32_t>(100 * century + yearOfCentury - 400 * kCycles + januaryOrFebruary);
  month = static_cast<int32_t>(monthProduct / 65536 - (januaryOrFebruary ? 12 : 0));
  day = static_cast<int32_t>(monthProduct % 65536 / 2141 + 1);
}

// 30 December 1899 counted from 1 January 1970.
constexpr int64_t kEpochOffset = -25569;
constexpr int64_t kMsPerDay = 86400000;

}  // namespace

bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysInMonth(int32_t year, int32_t month) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int32_t year, int32_t month, int32_t day, double& result) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return false;
  result = static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffset);
  return true;
}

double CombineDateAndTime(double date, double timeOfDay) {
  return date >= 0 ? date + timeOfDay : date - timeOfDay;
}

bool TryDecodeDateTime(double value, TDateTimeFields& fields, int32_t roundingMs) {
  if (!std::isfinite(value) || value <= MinCalendarDateTime || value >= MaxCalendarDateTime) return false;
  if (roundingMs < 1) roundingMs = 1;
  // Before the epoch the whole part is the day and the (positive) fraction the time of day.
  double day = std::trunc(value);
  double fraction = std::fabs(value - day);
  // Most date cells hold whole days: they have no time to round or split.
  int64_t ms = fraction == 0 ? 0 : std::llround(fraction * kMsPerDay / roundingMs) * roundingMs;
  int64_t days = static_cast<int64_t>(day);
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    days += 1;  // the next calendar day, also before the epoch
  }
  // The range checked above keeps the day inside the calendar.
  const int32_t day1970 = static_cast<int32_t>(days + kEpochOffset);
  CivilFromDays(day1970, fields.Year, fields.Month, fields.Day);
  if (fields.Year < 1 || fields.Year > 9999) return false;
  // 1 January 1970 was a Thursday; whole weeks added keep the count of every calendar day positive.
  fields.DayOfWeek = static_cast<int32_t>((static_cast<uint32_t>(day1970 + 7 * 100000) + 4) % 7);
  if (ms == 0) {
    fields.Hour = fields.Minute = fields.Second = fields.Millisecond = 0;
    return true;
  }
  fields.Hour = static_cast<int32_t>(ms / 3600000);
  fields.Minute = static_cast<int32_t>(ms / 60000 % 60);
  fields.Second = static_cast<int32_t>(ms / 1000 % 60);
  fields.Millisecond = static_cast<int32_t>(ms % 1000);
  return true;
}

}  // namespace Vexilo
