#include "Core/functions/DateFunctions.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/ArgumentReaders.h"
#include "Core/formula/FormulaDates.h"
#include "Core/formula/MathError.h"
#include "Core/formula/TextAsNumber.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/functions/MathFunctions.h"
#include "Core/text/CalendarDate.h"
#include "Core/text/NumberHelpers.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

// The serial of 31 December 9999 in the thread's date system: the last day a worksheet counts.
double LastSerial() {
  static const double last1900 = DateTimeToSerial(false, MaxCalendarDateTime - 1);
  static const double last1904 = DateTimeToSerial(true, MaxCalendarDateTime - 1);
  return ThreadDates1904() ? last1904 : last1900;
}

// The calendar fields of a serial as worksheets count days (the 0 January and 29 February 1900 of
// the 1900 system included), from serial 0 to 31 December 9999; any other serial is #NUM!.
TDateTimeFields FieldsOfSerial(double serial) {
  if (!(serial >= 0 && serial < LastSerial() + 1)) throw EMathError(u"Invalid date");
  TDateTimeFields fields;
  if (!TryDecodeSerial(ThreadDates1904(), serial, fields)) throw EMathError(u"Invalid date");
  return fields;
}

// The time of day of a serial in whole seconds from midnight, rounded to the nearest second (a half
// up) before hours and minutes are taken, as Excel does: 0.999999 is 23:59:59.91, which shows as
// midnight of the next day, so its hour, minute and second are all 0.
int32_t SecondOfDay(double serial) {
  if (!(serial >= 0 && serial < LastSerial() + 1)) throw EMathError(u"Invalid date");
  const double seconds = std::floor((serial - std::floor(serial)) * 86400 + 0.5);
  return int32_t(seconds) % 86400;
}

// A date that must exist; a failure is a conversion failure (#NUM!).
double EncodeDate(int32_t year, int32_t month, int32_t day) {
  double dateTime = 0;
  if (!TryEncodeDate(year, month, day, dateTime)) throw EConvertError(u"Invalid date");
  return dateTime;
}

double CurrentLocalDateTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
  const double milliseconds = double(std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count());
  const double date = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return date + (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + milliseconds / 1000) / 86400.0;
}

}  // namespace

void TDateToken::CalcNumbers(const std::vector<double>& numbers, TFormulaValue& result) const {
  int32_t year = 0, month = 0, day = 0;
  if (!TryTruncateToInt32(numbers[2], year) || !TryTruncateToInt32(numbers[1], month) || !TryTruncateToInt32(numbers[0], day) || year < 0)
    return result.SetError(kErrorNum);
  if (year < 1900) year += 1900;
  if (year > 9999) return result.SetError(kErrorNum);
  // Calendar months from January of the year, then days from the first of that month.
  const int64_t months = int64_t(year) * 12 + (int64_t(month) - 1);
  const int64_t targetYear = months >= 0 ? months / 12 : (months - 11) / 12;
  if (targetYear < 1 || targetYear > 9999) return result.SetError(kErrorNum);
  const int32_t targetMonth = int32_t(months - targetYear * 12) + 1;
  // The days count on from the first of the month among serials, so that DATE(1900,3,0) is serial 60,
  // the 29 February 1900 of the 1900 system; a date before serial 0 or after 9999 is #NUM!.
  const double first = DateTimeToSerial(ThreadDates1904(), EncodeDate(int32_t(targetYear), targetMonth, 1));
  const double serial = first + (double(day) - 1);
  if (!(serial >= 0 && serial <= LastSerial())) return result.SetError(kErrorNum);
  result.SetNumber(serial);
}

void TTimeToken::CalcNumbers(const std::vector<double>& numbers, TFormulaValue& result) const {
  int32_t hour = 0, minute = 0, second = 0;
  if (!TryTruncateToInt32(numbers[2], hour) || !TryTruncateToInt32(numbers[1], minute) || !TryTruncateToInt32(numbers[0], second) || hour < 0 ||
      minute < 0 || second < 0)
    return result.SetError(kErrorNum);
  // Whole days are dropped: TIME(25,0,0) is 1 a.m.
  const int64_t seconds = (int64_t(hour) * 3600 + int64_t(minute) * 60 + second) % 86400;
  result.SetNumber(double(seconds) / 86400.0);
}

void TWeekDayToken::CalcNumbers(const std::vector<double>& numbers, TFormulaValue& result) const {
  const bool hasType = numbers.size() >= 2;
  const double type = hasType ? RoundBanker(numbers[0]) : 1;
  const double serial = numbers[hasType ? 1 : 0];
  if (type < 1 || type > 3) return result.SetError(kErrorNum);
  const int32_t sunday0 = FieldsOfSerial(serial).DayOfWeek;  // 0 Sunday .. 6 Saturday
  const int32_t monday0 = (sunday0 + 6) % 7;
  if (type == 1) return result.SetNumber(sunday0 + 1);
  result.SetNumber(type == 2 ? monday0 + 1 : monday0);
}

void TDayToken::CalcNumber(TFormulaValue& result, double number) const { result.SetNumber(FieldsOfSerial(number).Day); }
void TMonthToken::CalcNumber(TFormulaValue& result, double number) const {
  result.SetNumber(FieldsOfSerial(number).Month);
}
void TYearToken::CalcNumber(TFormulaValue& result, double number) const { result.SetNumber(FieldsOfSerial(number).Year); }
void THourToken::CalcNumber(TFormulaValue& result, double number) const { result.SetNumber(SecondOfDay(number) / 3600); }
void TMinuteToken::CalcNumber(TFormulaValue& result, double number) const {
  result.SetNumber(SecondOfDay(number) / 60 % 60);
}
void TSecondToken::CalcNumber(TFormulaValue& result, double number) const {
  result.SetNumber(SecondOfDay(number) % 60);
}

void TDateValueToken::CalcString(const std::u16string& text, TFormulaValue& result) const {
  double serial = 0;
  if (!TryDateTextToSerial(text, serial)) return result.SetError(kErrorValue);
  result.SetNumber(std::floor(serial));
}

void TTimeValueToken::CalcString(const std::u16string& text, TFormulaValue& result) const {
  double serial = 0;
  if (!TryDateTextToSerial(text, serial)) return result.SetError(kErrorValue);
  result.SetNumber(serial - std::floor(serial));
}

void TNowToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, uint8_t,
                         TFormulaValue& result) {
  result.SetNumber(DateTimeToSerial(ThreadDates1904(), CurrentLocalDateTime()));
}

void TTodayToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, uint8_t,
                           TFormulaValue& result) {
  result.SetNumber(std::floor(DateTimeToSerial(ThreadDates1904(), CurrentLocalDateTime())));
}

namespace {

// A date argument of DAYS360: a text read as an operator reads it (a date text as its serial), a
// number or boolean as a serial (an empty cell is serial 0, as where a number is wanted).
bool ReadDateArgument(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                      TDateTimeFields& fields, TFormulaValue& result) {
  TFormulaValue read, value;
  if (!ReadSingleValue(list, info, calcState, options, read, result)) return false;
  FormulaValueDatesToSerial(read, value);
  if (value.IsString()) {
    double serial = 0;
    if (!TryTextToNumber(value.AsString(), serial)) {
      result.SetError(kErrorValue);
      return false;
    }
    fields = FieldsOfSerial(serial);
  } else if (value.IsNumber() || value.IsBoolean() || value.IsEmpty() || value.IsMissingArg()) {
    fields = FieldsOfSerial(value.IsBoolean() ? (value.AsBoolean() ? 1 : 0) : (value.IsNumber() ? value.AsNumber() : 0));
  } else {
    result.SetError(kErrorValue);
    return false;
  }
  return true;
}

}  // namespace

void TDays360Token::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                             uint8_t options, TFormulaValue& result) {
  bool european = false;
  if (ArgCount >= 3 && !ReadSingleBoolean(list, info, calcState, options, european, result))
    return list.SkipOperands(2);
  TDateTimeFields end, start;
  if (!ReadDateArgument(list, info, calcState, options, end, result)) return list.SkipNext();
  if (!ReadDateArgument(list, info, calcState, options, start, result)) return;
  const int32_t months = (end.Year - start.Year) * 12 + (end.Month - start.Month);
  int32_t startDay = std::min(start.Day, 30);
  const bool lastOfFebruary = start.Month == 2 && (start.Day == 29 || (start.Day == 28 && !IsLeapYear(start.Year)));
  if (!european && lastOfFebruary) startDay = 30;
  int32_t endDay = end.Day;
  if (endDay > 30 && (european || startDay == 30)) endDay = 30;
  result.SetNumber(months * 30 + endDay - startDay);
}

void TDateDifToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                             uint8_t options, TFormulaValue& result) {
  if (ArgCount != 3) {
    list.SkipOperands(ArgCount);
    return result.SetError(kErrorNA);
  }
  std::vector<TArgType> kinds{TArgType::Double, TArgType::Double, TArgType::String};
  std::vector<TFormulaValue> values{TFormulaValue::FromNumber(0), TFormulaValue::FromNumber(0),
                                    TFormulaValue::FromString(u"")};
  EvaluateArrayArgs(list, info, result, false, kinds, values, 3, options, calcState);
}

void TDateDifToken::CalcFromValues(TWorkbookInfo&, const std::vector<TFormulaValue>& values, TFormulaValue& result) {
  const double startSerial = std::trunc(values[0].AsNumber()), endSerial = std::trunc(values[1].AsNumber());
  if (startSerial > endSerial) return result.SetError(kErrorNum);
  const std::u16string unit = LowerCaseAscii(values[2].ToText());
  const TDateTimeFields s = FieldsOfSerial(startSerial), e = FieldsOfSerial(endSerial);
  const bool dayBefore = e.Day < s.Day;
  const bool monthDayBefore = e.Month < s.Month || (e.Month == s.Month && e.Day < s.Day);
  const int32_t months = (e.Year - s.Year) * 12 + (e.Month - s.Month) - (dayBefore ? 1 : 0);
  // Days from the start to a date that must exist, counted among serials.
  const auto daysTo = [&](int32_t year, int32_t month, int32_t day) {
    return DateTimeToSerial(ThreadDates1904(), EncodeDate(year, month, day)) - startSerial;
  };
  if (unit == u"d") return result.SetNumber(endSerial - startSerial);
  if (unit == u"m") return result.SetNumber(months);
  if (unit == u"ym") return result.SetNumber(months % 12);
  if (unit == u"y") return result.SetNumber(e.Year - s.Year - (monthDayBefore ? 1 : 0));
  if (unit == u"md") {
    // The end's day less the start's; when it comes earlier, the days of the month before the end's
    // month are added, as Excel counts: 31 January to 1 March 2020 is 1 - 31 + 29 = -1 (the days
    // from 31 January to 1 February would be 1).
    if (!dayBefore) return result.SetNumber(e.Day - s.Day);
    const int32_t year = e.Month == 1 ? e.Year - 1 : e.Year, month = e.Month == 1 ? 12 : e.Month - 1;
    return result.SetNumber(e.Day - s.Day + daysTo(e.Year, e.Month, 1) - daysTo(year, month, 1));
  }
  if (unit == u"yd") {
    // The end's month and day in the start's year, or in the year after when they come earlier.
    return result.SetNumber(daysTo(s.Year + (monthDayBefore ? 1 : 0), e.Month, e.Day));
  }
  result.SetError(kErrorNum);
}

}  // namespace Vexilo
