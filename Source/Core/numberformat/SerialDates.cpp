#include "Core/numberformat/SerialDates.h"

#include <cmath>

#include "Core/text/CalendarDate.h"
#include "Core/errors/CoreErrors.h"

namespace Vexilo {

namespace {

constexpr double kDates1904Offset = 1462;
// Serials are first checked against the calendar widened by the largest offset of both systems,
// so that no arithmetic on a wild value can pass as a date.
constexpr double kSerialMargin = 2924;

bool InCalendar(double dateTime) { return dateTime > MinCalendarDateTime && dateTime < MaxCalendarDateTime; }

}  // namespace

bool TrySerialToDateTime(bool dates1904, double serial, double& dateTime) {
  dateTime = 0;
  if (!std::isfinite(serial)) return false;
  if (serial <= MinCalendarDateTime - kSerialMargin || serial >= MaxCalendarDateTime + kSerialMargin) return false;
  double result = serial;
  if (dates1904)
    result += kDates1904Offset;
  else if (serial < 60)
    result += 1;
  if (!InCalendar(result)) return false;
  dateTime = result;
  return true;
}

double SerialToDateTime(bool dates1904, double serial) {
  double dateTime;
  if (!TrySerialToDateTime(dates1904, serial, dateTime))
    RaiseCoreError(VxlErr::ParameterOutOfRange, {u"Date", serial, MinCalendarDateTime, MaxCalendarDateTime});
  return dateTime;
}

bool IsValidSerialDate(bool dates1904, double serial) {
  double ignored;
  return TrySerialToDateTime(dates1904, serial, ignored);
}

bool TryDateTimeToSerial(bool dates1904, double dateTime, double& serial) {
  serial = 0;
  if (!std::isfinite(dateTime)) return false;
  double result = dateTime;
  if (dates1904)
    result -= kDates1904Offset;
  // 31 December 1899 (calendar 1) is serial 0 of the 1900 system and 28 February 1900 (calendar
  // 60, with its time of day) serial 59; from 1 March 1900 (61) on the two agree, serial 60 being
  // the 29 February that never was.
  else if (dateTime >= 1 && dateTime < 61)
    result -= 1;
  // The serial itself must lie in the calendar's range: the 1904 system has no serials for the
  // first four years of the calendar.
  if (!InCalendar(result)) return false;
  serial = result;
  return true;
}

bool TryCellDateTimeToSerial(bool dates1904, double dateTime, double& serial) {
  // A time without a date is on 30 December 1899, the calendar's day 0.
  if (dateTime >= 0 && dateTime < 1) {
    serial = dateTime;
    return true;
  }
  return TryDateTimeToSerial(dates1904, dateTime, serial) && serial >= (dates1904 ? 0 : 1);
}

double CellDateTimeToSerial(bool dates1904, double dateTime) {
  double serial = 0;
  if (!TryCellDateTimeToSerial(dates1904, dateTime, serial)) {
    // The first day of the system (1 January 1900 or 1904) as a calendar date-time.
    const double firstDay = dates1904 ? kDates1904Offset : 2;
    RaiseCoreError(VxlErr::ParameterOutOfRange, {u"Value", dateTime, firstDay, MaxCalendarDateTime});
  }
  return serial;
}

bool TryDecodeSerial(bool dates1904, double serial, TDateTimeFields& fields, int32_t roundingMs) {
  double dateTime;
  return TrySerialToDateTime(dates1904, serial, dateTime) &&
         TryDecodeSerial(dates1904, serial, dateTime, fields, roundingMs);
}

bool TryDecodeSerial(bool dates1904, double serial, double dateTime, TDateTimeFields& fields, int32_t roundingMs) {
  if (dates1904 || serial >= 61) return TryDecodeDateTime(dateTime, fields, roundingMs);
  if (serial < 0) return false;
  // Before 1 March 1900 the day is decided after rounding, so that a time rounding up to midnight
  // reaches the day after it (60.9999999 is 1 March). Serial 0 borrows its time of day from
  // 1 January, serial 60 from 28 February.
  const double units = 86400000.0 / roundingMs;
  const double rounded = std::round(serial * units) / units;
  const double day = std::floor(rounded);
  if (day >= 61) return TryDecodeDateTime(dateTime, fields, roundingMs);
  const double borrowed = day == 0 ? rounded + 1 : day == 60 ? rounded - 1 : rounded;
  if (!TryDecodeDateTime(borrowed + 1, fields, roundingMs)) return false;
  if (day == 0) fields.Day = 0;
  if (day == 60) fields.Day = 29;
  fields.DayOfWeek = static_cast<int32_t>(std::fmod(day + 6, 7));
  return true;
}

}  // namespace Vexilo
