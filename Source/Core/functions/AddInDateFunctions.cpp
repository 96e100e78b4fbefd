// The analysis-pack functions of months, week numbers and working days. Dates are handled as the
// engine's date-times (days since 30 December 1899) and given back as serials of the calculation's
// date system.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Core/errors/ErrorCodes.h"
#include "Core/formula/FormulaDates.h"
#include "Core/functions/AddInFunctions.h"
#include "Core/text/CalendarDate.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {

using TWeekendMask = std::array<bool, 7>;  // by weekday, 0 Sunday

TFormulaValue DateError(int32_t code) { return TFormulaValue::FromError(code); }

// 30 December 1899, day 0, was a Saturday.
int32_t WeekdayOf(double date) { return int32_t(((int64_t(std::floor(date)) % 7) + 13) % 7); }

// The serial of a date-time, or the error.
TFormulaValue SerialValue(double date, int32_t error) {
  double serial = 0;
  if (!TryDateTimeToSerial(ThreadDates1904(), date, serial)) return DateError(error);
  return TFormulaValue::FromNumber(serial);
}

// The start date and the month count of EDATE and EOMONTH: months are truncated toward zero.
bool ReadDateAndMonths(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters, double& start,
                       int64_t& months, TFormulaValue& failure) {
  int32_t error = kErrorValue;
  double count = 0;
  if (!TUserDefinedFunction::CheckParameters(parameters, 2, error) ||
      !TUserDefinedFunction::TryGetDate(args, parameters[0], true, error, start) ||
      !TUserDefinedFunction::TryGetDouble(args, parameters[1], count, error))
    return failure = DateError(error), false;
  if (std::fabs(count) > 2147483647.0) return failure = DateError(kErrorNum), false;
  months = int64_t(count);
  return true;
}

}  // namespace

bool AddMonthsToDate(double date, int64_t months, bool lastDay, double& moved) {
  TDateTimeFields fields;
  if (!TryDecodeDateTime(date, fields)) return false;
  const int64_t index = int64_t(fields.Year) * 12 + (fields.Month - 1) + months;
  if (index < 100 * 12 || index > 9999 * 12 + 11) return false;
  const int32_t year = int32_t(index / 12), month = int32_t(index % 12) + 1;
  const int32_t last = DaysInMonth(year, month);
  return TryEncodeDate(year, month, lastDay ? last : std::min(fields.Day, last), moved);
}

namespace {

// EDATE (the same day of the month) or, with lastDay, EOMONTH: the start date moved by the months,
// truncated toward zero (1.5 moves one month), as a serial; a result without one is the error.
TFormulaValue MovedByMonths(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters, bool lastDay,
                            int32_t noDate) {
  double start = 0, moved = 0;
  int64_t months = 0;
  TFormulaValue failure;
  if (!ReadDateAndMonths(args, parameters, start, months, failure)) return failure;
  if (!AddMonthsToDate(start, months, lastDay, moved)) return DateError(noDate);
  return SerialValue(moved, noDate);
}

}  // namespace

TFormulaValue TEDateImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  return MovedByMonths(args, parameters, false, kErrorValue);
}

TFormulaValue TEOMonthImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  return MovedByMonths(args, parameters, true, kErrorNum);
}

namespace {

// The ISO 8601 week: weeks begin on Monday, week 1 holds the year's first Thursday.
int32_t IsoWeekNumber(double date) {
  const double thursday = date + 3 - (WeekdayOf(date) + 6) % 7;
  TDateTimeFields fields;
  TryDecodeDateTime(thursday, fields);
  double januaryFirst = 0;
  TryEncodeDate(fields.Year, 1, 1, januaryFirst);
  return int32_t((thursday - januaryFirst) / 7) + 1;
}

}  // namespace

TFormulaValue TWeekNumImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  int32_t error = kErrorValue;
  if (!CheckParameters(parameters, -1, error)) return DateError(error);
  if (parameters.empty() || parameters.size() > 2) return DateError(kErrorValue);
  double date = 0, returnType = 1;
  if (!TryGetDate(args, parameters[0], true, error, date)) return DateError(error);
  if (parameters.size() == 2 && !TryGetDouble(args, parameters[1], returnType, error)) return DateError(error);
  if (returnType <= 0 || returnType > 21) return DateError(kErrorNum);
  int32_t firstWeekday = -1;
  switch (int32_t(returnType)) {
    case 1: case 17: firstWeekday = 0; break;
    case 2: case 11: firstWeekday = 1; break;
    case 12: firstWeekday = 2; break;
    case 13: firstWeekday = 3; break;
    case 14: firstWeekday = 4; break;
    case 15: firstWeekday = 5; break;
    case 16: firstWeekday = 6; break;
    case 21: return TFormulaValue::FromNumber(IsoWeekNumber(date));
    default: return DateError(kErrorNum);
  }
  TDateTimeFields fields;
  double januaryFirst = 0;
  if (!TryDecodeDateTime(date, fields) || !TryEncodeDate(fields.Year, 1, 1, januaryFirst)) return DateError(kErrorNum);
  const double first = januaryFirst - (WeekdayOf(januaryFirst) - firstWeekday + 7) % 7;
  return TFormulaValue::FromNumber(std::floor((date - first) / 7) + 1);
}

// ---- working days ----

namespace {

constexpr TWeekendMask kDefaultWeekend = {true, false, false, false, false, false, true};

bool AllWeekend(const TWeekendMask& mask) {
  return std::all_of(mask.begin(), mask.end(), [](bool weekend) { return weekend; });
}

// The weekend argument of an .INTL form: a code, or seven "0"/"1" from Monday to Sunday. kNoError,
// or the error.
int32_t ReadWeekendArgument(const TUdfEventArgs& args, const TFormulaValue& argument, TWeekendMask& mask) {
  if (argument.IsEmpty()) return kNoError;  // left out: Saturday and Sunday
  const TFormulaValue value = TUserDefinedFunction::GetArgumentValue(args, argument);
  if (value.IsError()) return value.AsError();
  if (value.IsString()) {
    const std::u16string pattern = value.AsString();
    if (pattern.size() != 7) return kErrorValue;
    for (size_t i = 0; i < 7; ++i) {
      if (pattern[i] != u'0' && pattern[i] != u'1') return kErrorValue;
      mask[(i + 1) % 7] = pattern[i] == u'1';
    }
    return kNoError;
  }
  if (value.IsNumber()) {
    const double code = TruncDouble(value.AsNumber());
    mask.fill(false);
    if (code >= 1 && code <= 7) {
      const int32_t first = (int32_t(code) + 5) % 7;  // 1: Saturday and Sunday, 2: Sunday and Monday, ...
      mask[size_t(first)] = mask[size_t((first + 1) % 7)] = true;
    } else if (code >= 11 && code <= 17) {
      mask[size_t(int32_t(code) - 11)] = true;
    } else {
      return kErrorNum;
    }
    return kNoError;
  }
  return value.IsEmpty() ? kErrorNum : kErrorValue;
}

// The holidays of the working-day functions, read once per call. A list is often long (a thousand
// dates, mostly already in order), so AddValue only checks and keeps each date; the dates are put
// in order, repeats dropped, and those between the two dates on working days ("inside", counted
// once each) counted when first asked.
class TNetWorkDaysAgg final : public IUserDefinedFunctionAggregator {
 public:
  TNetWorkDaysAgg(const TWeekendMask& mask, double date1, double date2)
      : low_(std::min(date1, date2)), high_(std::max(date1, date2)), mask_(mask), dates1904_(ThreadDates1904()) {}
  bool AddValue(int32_t& error, double number) override {
    double date = 0;
    if (!(number >= 0) || !TrySerialToDateTime(dates1904_, std::floor(number), date)) return error = kErrorNum, false;
    dates_.push_back(date);
    sorted_ = false;
    return true;
  }
  bool IsWeekend(double date) const { return mask_[size_t(WeekdayOf(date))]; }
  bool IsNonWorkingDay(double date) const { return IsWeekend(date) || (IsInside(date) && IsHoliday(date)); }
  bool IsOutsideHoliday(double date) const { return !IsInside(date) && IsHoliday(date); }
  int64_t InsideHolidayCount() const { return Sorted().insideCount_; }
  const TWeekendMask& Mask() const { return mask_; }

 private:
  bool IsInside(double date) const { return date >= low_ && date <= high_; }
  bool IsHoliday(double date) const {
    const std::vector<double>& dates = Sorted().dates_;
    return std::binary_search(dates.begin(), dates.end(), date);
  }
  // The dates in order without repeats, a date given twice counting once.
  const TNetWorkDaysAgg& Sorted() const {
    if (sorted_) return *this;
    if (!std::is_sorted(dates_.begin(), dates_.end())) std::sort(dates_.begin(), dates_.end());
    dates_.erase(std::unique(dates_.begin(), dates_.end()), dates_.end());
    insideCount_ = 0;
    const auto last = std::upper_bound(dates_.begin(), dates_.end(), high_);
    for (auto date = std::lower_bound(dates_.begin(), dates_.end(), low_); date != last; ++date)
      insideCount_ += mask_[size_t(WeekdayOf(*date))] ? 0 : 1;
    sorted_ = true;
    return *this;
  }

  mutable std::vector<double> dates_;
  mutable int64_t insideCount_ = 0;
  mutable bool sorted_ = true;
  double low_, high_;
  TWeekendMask mask_;
  bool dates1904_;
};

// The working days from one date to the other, both counted, negative when the second is earlier;
// in closed form by weekday.
int64_t CountWorkingDays(const TNetWorkDaysAgg& days, double date1, double date2) {
  if (AllWeekend(days.Mask())) return 0;
  const int64_t sign = date2 >= date1 ? 1 : -1;
  double later = std::max(date1, date2), earlier = std::min(date1, date2);
  while (days.IsWeekend(later)) later -= 1;
  while (days.IsWeekend(earlier)) earlier += 1;
  if (later < earlier) return 0;
  int64_t weekend = 0;
  for (int32_t w = 0; w < 7; ++w) {
    if (!days.Mask()[size_t(w)]) continue;
    const double last = later - (WeekdayOf(later) - w + 7) % 7;
    const double first = earlier + (w - WeekdayOf(earlier) + 7) % 7;
    weekend += int64_t(std::floor((last - first) / 7)) + 1;
  }
  return sign * (int64_t(later - earlier) - weekend + 1 - days.InsideHolidayCount());
}

// The frame both working-day functions share: the count, the first date, the weekend and where the
// holiday arguments begin. False with the error.
bool ReadWorkDayFrame(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters, bool international,
                      double& start, TWeekendMask& mask, int32_t& holidaysFrom, TFormulaValue& failure) {
  int32_t error = kErrorValue;
  if (!TUserDefinedFunction::CheckParameters(parameters, -1, error)) return failure = DateError(error), false;
  if (parameters.size() < 2 || parameters.size() > 4) return failure = DateError(kErrorNA), false;
  if (!TUserDefinedFunction::TryGetDate(args, parameters[0], true, error, start)) return failure = DateError(error), false;
  mask = kDefaultWeekend;
  holidaysFrom = 2;
  if (international && parameters.size() >= 3) {
    holidaysFrom = 3;
    if ((error = ReadWeekendArgument(args, parameters[2], mask)) != kNoError) return failure = DateError(error), false;
  }
  return true;
}

bool ReadHolidays(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters, int32_t from,
                  TNetWorkDaysAgg& days, TFormulaValue& failure) {
  int32_t error = kErrorValue;
  if (from >= int32_t(parameters.size()) ||
      TUserDefinedFunction::TryGetDoubleList(args, parameters, error, days, -1, from))
    return true;
  failure = DateError(error);
  return false;
}

}  // namespace

TBaseWorkDaysImpl::TBaseWorkDaysImpl(bool international, const std::u16string& baseName)
    : TUserDefinedFunction(international ? baseName + u".INTL" : baseName,
                           international ? u"_xlfn." + baseName + u".INTL" : std::u16string()),
      international_(international) {}

TFormulaValue TNetWorkDaysImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  double start = 0, end = 0;
  TWeekendMask mask{};
  int32_t holidaysFrom = 2, error = kErrorValue;
  TFormulaValue failure;
  if (!ReadWorkDayFrame(args, parameters, International(), start, mask, holidaysFrom, failure)) return failure;
  if (!TryGetDate(args, parameters[1], true, error, end)) return DateError(error);
  TNetWorkDaysAgg days(mask, end, start);
  if (!ReadHolidays(args, parameters, holidaysFrom, days, failure)) return failure;
  return TFormulaValue::FromNumber(double(CountWorkingDays(days, start, end)));
}

// The working days are counted in closed form up to start + days, then the days that holidays took
// are walked past one by one; a walk that leaves the calendar is #NUM! (it is at most a few times
// the number of holidays long, and never longer than the calendar).
TFormulaValue TWorkDayImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  double start = 0, count = 0;
  TWeekendMask mask{};
  int32_t holidaysFrom = 2, error = kErrorValue;
  TFormulaValue failure;
  if (!ReadWorkDayFrame(args, parameters, International(), start, mask, holidaysFrom, failure)) return failure;
  if (!TryGetDouble(args, parameters[1], count, error)) return DateError(error);
  if (AllWeekend(mask)) return DateError(kErrorValue);
  const double days = FloorDouble(count);
  if (days == 0) return SerialValue(start, kErrorNum);
  if (!(start + days > MinCalendarDateTime && start + days < MaxCalendarDateTime)) return DateError(kErrorNum);
  double end = start + days;
  TNetWorkDaysAgg workDays(mask, end, start);
  if (!ReadHolidays(args, parameters, holidaysFrom, workDays, failure)) return failure;
  int64_t counted = std::llabs(CountWorkingDays(workDays, start, end));
  if (!workDays.IsNonWorkingDay(start)) counted -= 1;  // the start itself does not count
  int64_t remaining = std::max<int64_t>(int64_t(std::fabs(days)) - counted, 0);
  const double step = days > 0 ? 1 : -1;
  while (remaining > 0) {
    end += step;
    if (!(end > MinCalendarDateTime && end < MaxCalendarDateTime)) return DateError(kErrorNum);
    if (!workDays.IsWeekend(end) && !workDays.IsOutsideHoliday(end)) --remaining;
  }
  return SerialValue(end, kErrorNum);
}

}  // namespace Vexilo
