/*
 * Turns engine date-times into workbook serials for cell values, formula values and single values,
 * and holds the date system in force on the current thread. The three value converters send
 * date-times through DateTimeToSerial, which raises outside the calendar, while IsSerialOutOfRange
 * answers the same question without raising. File times, UTC text, plain cell text and Boolean
 * words are converted here too.
 */
#include "Core/formula/FormulaDates.h"

#include <cmath>
#include <ctime>

#include "Core/text/CalendarDate.h"
#include "Core/cells/CellValue.h"
#include "Core/errors/CoreErrors.h"
#include "Core/text/DateTimeText.h"
#include "Core/text/FormatSettings.h"
#include "Core/cells/FormulaValue.h"

namespace Vexilo {

namespace {

// One flag for each thread, so calculations on different threads can use different date systems. A
// thread that has set nothing reads false, the 1900 system.
thread_local bool threadDates1904 = false;

}  // namespace

void SetThreadDates1904(bool dates1904) { threadDates1904 = dates1904; }
bool ThreadDates1904() { return threadDates1904; }

// Runs the conversion and drops its result; a direction of 0 is treated like +1.
bool IsSerialOutOfRange(bool dates1904, int32_t direction, double value) {
  double converted = 0;
  return direction < 0 ? !TryDateTimeToSerial(dates1904, value, converted)
                       : !TrySerialToDateTime(dates1904, value, converted);
}

double DateTimeToSerial(bool dates1904, double dateTime) {
  double serial = 0;
  if (!TryDateTimeToSerial(dates1904, dateTime, serial)) {
    RaiseCoreError(VxlErr::ParameterOutOfRange, {u"Date", dateTime, MinCalendarDateTime, MaxCalendarDateTime});
  }
  return serial;
}

void CellValueDateToSerial(const TCellValue& value, bool dates1904, TCellValue& result) {
  if (value.Kind == TCellValueKind::DateTime) {
    result = TCellValue::CreateNumber(DateTimeToSerial(dates1904, value.Number));
  } else if (value.Kind == TCellValueKind::Formula) {
    result = TCellValue::FromSingleFormulaValue(value.Result);
  } else {
    result = value;
  }
}

void SingleFormulaValueDateToSerial(const TSingleFormulaValue& value, bool dates1904, TSingleFormulaValue& result) {
  if (value.IsDateTime()) {
    result = TSingleFormulaValue::CreateNumber(DateTimeToSerial(dates1904, value.Number));
  } else {
    result = value;
  }
}

void FormulaValueDateToSerial(const TFormulaValue& value, bool dates1904, TFormulaValue& result) {
  if (value.IsArray()) {
    const TFormulaArrayPtr array = value.ToArray();
    // Both the outer array and its first row need an element before [0][0] may be read.
    if (array->empty() || (*array)[0].empty()) {
      result.Clear();
    } else {
      result.SetSingle((*array)[0][0]);
    }
  } else if (value.Kind() == int32_t(TFormulaValueKind::DateTime)) {
    result.SetNumber(DateTimeToSerial(dates1904, value.AsDateTime()));
  } else if (value.Kind() == int32_t(TFormulaValueKind::MissingArg)) {
    result.SetNumber(0);
  } else {
    result = value;
  }
}

std::u16string DateTimeToUtcText(double dateTime) {
  return FormatDateTimePattern(dateTime, u"yyyy-MM-dd\"T\"hh:mm:ss\"Z\"", InvariantFormatSettings().Settings());
}

double FileTimeToLocalDateTime(int64_t fileTime) {
  // 100-nanosecond units since 1601-01-01 to seconds since 1970-01-01.
  constexpr int64_t kUnitsPerSecond = 10000000;
  constexpr int64_t kSeconds1601To1970 = 11644473600LL;
  // Whole seconds and the remainder are kept apart, so the zone offset is added in integers:
  // 116444736005000000 gives 0 whole seconds and a fraction of 0.5.
  const int64_t wholeSeconds = fileTime / kUnitsPerSecond - kSeconds1601To1970;
  const double fraction = double(fileTime % kUnitsPerSecond) / double(kUnitsPerSecond);
  const time_t utc = time_t(wholeSeconds);
  std::tm local{};
  int64_t offset = 0;
  // tm_gmtoff is the number of seconds east of UTC, daylight saving included. If the local time
  // cannot be had, the offset stays 0 and the result is in UTC.
  if (localtime_r(&utc, &local) != nullptr) offset = local.tm_gmtoff;
  // 1970-01-01 is date-time 25569.
  return 25569.0 + (double(wholeSeconds + offset) + fraction) / 86400.0;
}

std::u16string CellValueToPlainText(const TCellValue& value) { return value.ToString().Value; }

std::u16string CellValueToText(const TCellValue& value) {
  if (value.Kind == TCellValueKind::Empty) return {};
  return CellValueToPlainText(value);
}

bool ParseBooleanText(std::u16string_view text) {
  if (text == u"0" || text == u"false" || text == u"off") return false;
  if (text == u"1" || text == u"true" || text == u"on") return true;
  RaiseCoreError(VxlErr::InvalidCellValue, {text});
}

}  // namespace Vexilo
