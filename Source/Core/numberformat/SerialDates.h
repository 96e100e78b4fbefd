#pragma once
// Serial numbers of the workbook date systems and calendar date-times (days since 30 December 1899).
// 1904 system: serial 0 is 1 January 1904. 1900 system: serial 1 is 1 January 1900, and serial 60
// stands for the 29 February 1900 that never existed; as a calendar date-time it is 28 February 1900.

#include <cstdint>

namespace Vexilo {

struct TDateTimeFields;

// Calendar date-time of a serial; raises engine error 5 for the parameter "Date" when the result
// falls outside 1 January 100 .. 31 December 9999.
double SerialToDateTime(bool dates1904, double serial);
bool TrySerialToDateTime(bool dates1904, double serial, double& dateTime);
bool IsValidSerialDate(bool dates1904, double serial);

// The serial of a calendar date-time in the given date system; false when the serial falls outside
// the calendar's range (so the 1904 system refuses the years 100 to 103).
bool TryDateTimeToSerial(bool dates1904, double dateTime, double& serial);

// The serial a cell holds for a date-time typed ("1/5/2020", "10:30") or set into it: a time of day
// alone (a date-time of the calendar's day 0) is that time in either system; a date must be a day of
// the system, from 1 January 1900 (serial 1) or 1 January 1904 (serial 0) on. An earlier date ("1/234/5"
// read as 5 January 234) is no date to a worksheet: false.
bool TryCellDateTimeToSerial(bool dates1904, double dateTime, double& serial);
// The same, raising engine error 5 for the parameter "Value" for a date-time the system has no day for.
double CellDateTimeToSerial(bool dates1904, double dateTime);

// The day, month, year, weekday and time a serial shows, as worksheets count days, its time first
// rounded to whole units of roundingMs milliseconds (a time that rounds to midnight is the next
// day). In the 1900 system serial 0 is 0 January 1900 and serial 60 the 29 February 1900 that the
// calendar lacks, and the weekdays before 1 March 1900 run back from it without a gap (1 January
// 1900 is a Sunday). False outside the calendar, and for a negative serial of the 1900 system.
bool TryDecodeSerial(bool dates1904, double serial, TDateTimeFields& fields, int32_t roundingMs = 1);
// The same for a serial whose calendar date-time (TrySerialToDateTime) is known already.
bool TryDecodeSerial(bool dates1904, double serial, double dateTime, TDateTimeFields& fields, int32_t roundingMs);

}  // namespace Vexilo
