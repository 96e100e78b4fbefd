#include "Core/formula/FormulaDates.h"

#include <cmath>
#include <ctime>

#include "Core/base/CellValue.h"
#include "Core/base/CoreErrors.h"
#include "Core/base/DateTimeText.h"
#include "Core/base/FormatSettings.h"
#include "Core/formula/FormulaValue.h"

namespace Vexilo {

namespace {

constexpr double kMinDateTime = -657435;   // 1 January 100
constexpr double kMaxDateTime = 2958466;   // the day after 31 December 9999
constexpr double kDates1904Offset = 1462;  // 1 January 1904 in date-time days
// Values this far outside are out of range before any shifting.
constexpr double kShiftMargin = 2924;

thread_local bool threadDates1904 = false;

// The 1900 system shifts by one day everything before 1 March 1900, so that serial 60 stays the
// 29 February 1900 that never was. Date-times from 31 December 1899 up to 28 February 1900 are one
// day ahead of their serials; the shift covers every date-time below 61 so that converting back
// and forth gives the value again.
double ShiftTowardsSerial(bool dates1904, double dateTime) {
  if (dates1904) return dateTime - kDates1904Offset;
  return dateTime < 61 ? dateTime - 1 : dateTime;
}

double ShiftTowardsDateTime(bool dates1904, double serial) {
  if (dates1904) return serial + kDates1904Offset;
  return serial < 60 ? serial + 1 : serial;
}

[[noreturn]] void RaiseDateOutOfRange(double value) {
  RaiseCoreError(VxlErr::ParameterOutOfRange, {u"Date", value, kMinDateTime, kMaxDateTime});
}

}  // namespace

void SetThreadDates1904(bool dates1904) { threadDates1904 = dates1904; }
bool ThreadDates1904() { return threadDates1904; }

bool IsSerialOutOfRange(bool dates1904, int32_t direction, double value) {
  if (!(value > kMinDateTime - kShiftMargin && value < kMaxDateTime + kShiftMargin)) return true;
  const double shifted = direction < 0 ? ShiftTowardsSerial(dates1904, value) : ShiftTowardsDateTime(dates1904, value);
  return !(shifted > kMinDateTime && shifted < kMaxDateTime);
}

bool TryDateTimeToSerial(bool dates1904, double dateTime, double& serial) {
  if (IsSerialOutOfRange(dates1904, -1, dateTime)) return false;
  serial = ShiftTowardsSerial(dates1904, dateTime);
  return true;
}

double DateTimeToSerial(bool dates1904, double dateTime) {
  double serial = 0;
  if (!TryDateTimeToSerial(dates1904, dateTime, serial)) RaiseDateOutOfRange(dateTime);
  return serial;
}

bool TrySerialToDateTime(bool dates1904, double serial, double& dateTime) {
  if (IsSerialOutOfRange(dates1904, 1, serial)) return false;
  dateTime = ShiftTowardsDateTime(dates1904, serial);
  return true;
}

double SerialToDateTime(bool dates1904, double serial) {
  double dateTime = 0;
  if (!TrySerialToDateTime(dates1904, serial, dateTime)) RaiseDateOutOfRange(serial);
  return dateTime;
}

bool IsValidSerialDate(bool dates1904, double serial) { return !IsSerialOutOfRange(dates1904, 1, serial); }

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
  const int64_t wholeSeconds = fileTime / kUnitsPerSecond - kSeconds1601To1970;
  const double fraction = double(fileTime % kUnitsPerSecond) / double(kUnitsPerSecond);
  const time_t utc = time_t(wholeSeconds);
  std::tm local{};
  int64_t offset = 0;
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
