#pragma once
// Workbook date serials and the engine's date-times (days since 30 December 1899). The 1900 system
// counts 1 January 1900 as 1 and keeps the fictitious 29 February 1900 as serial 60; the 1904
// system counts 1 January 1904 as 0. Valid values lie strictly between -657435 and 2958466.

#include <cstdint>
#include <string>
#include <string_view>

#include "Core/numberformat/SerialDates.h"

namespace Vexilo {

struct TCellValue;
struct TSingleFormulaValue;
class TFormulaValue;

// The date system of the workbook being calculated on this thread.
void SetThreadDates1904(bool dates1904);
bool ThreadDates1904();

// The date system of a calculation for as long as it runs: the one before is put back at its end,
// so that what one workbook's calculation set never reaches another's.
class TThreadDates1904Scope {
 public:
  explicit TThreadDates1904Scope(bool dates1904) : previous_(ThreadDates1904()) { SetThreadDates1904(dates1904); }
  ~TThreadDates1904Scope() { SetThreadDates1904(previous_); }
  TThreadDates1904Scope(const TThreadDates1904Scope&) = delete;
  TThreadDates1904Scope& operator=(const TThreadDates1904Scope&) = delete;

 private:
  bool previous_;
};

// The serial of a date-time; engine error 5 ("Date", the value, -657435, 2958466) outside the
// calendar. The other directions and the non-raising forms are in SerialDates.h.
double DateTimeToSerial(bool dates1904, double dateTime);
// direction -1 converts a date-time towards a serial, +1 a serial towards a date-time.
bool IsSerialOutOfRange(bool dates1904, int32_t direction, double value);

// A DateTime becomes a Number with its serial; a formula its cached result; anything else is copied.
void CellValueDateToSerial(const TCellValue& value, bool dates1904, TCellValue& result);
// An array gives its first element (Empty without elements); a DateTime its serial as a Number; a
// missing argument the number 0; anything else is copied.
void FormulaValueDateToSerial(const TFormulaValue& value, bool dates1904, TFormulaValue& result);
void SingleFormulaValueDateToSerial(const TSingleFormulaValue& value, bool dates1904, TSingleFormulaValue& result);

// yyyy-mm-ddThh:mm:ssZ with the invariant settings (no time-zone conversion).
std::u16string DateTimeToUtcText(double dateTime);
// The local date-time of a count of 100-nanosecond units since 1 January 1601 UTC.
double FileTimeToLocalDateTime(int64_t fileTime);

// The text of a cell value without number format; "" for Empty.
std::u16string CellValueToText(const TCellValue& value);
std::u16string CellValueToPlainText(const TCellValue& value);
// "0", "false", "off" and "1", "true", "on" exactly; engine error 1 with the text otherwise.
bool ParseBooleanText(std::u16string_view text);

}  // namespace Vexilo
