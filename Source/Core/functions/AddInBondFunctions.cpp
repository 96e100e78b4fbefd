// The analysis-pack functions of bonds and day counts: the coupon schedule counted back from
// maturity (COUPDAYBS, COUPDAYS, COUPDAYSNC, COUPNCD, COUPNUM, COUPPCD), DURATION and MDURATION, and
// YEARFRAC, over the day-count bases 0 (US 30/360), 1 (actual/actual), 2 (actual/360), 3
// (actual/365) and 4 (European 30/360).

#include <cmath>

#include "Core/errors/ErrorCodes.h"
#include "Core/formula/FormulaDates.h"
#include "Core/functions/AddInFunctions.h"
#include "Core/text/CalendarDate.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {

TFormulaValue BondError(int32_t code) { return TFormulaValue::FromError(code); }

// A date split into calendar fields, so the 30/360 rules can adjust a day without touching the
// date itself.
struct TDateParts {
  int32_t Year = 0, Month = 0, Day = 0;
  static TDateParts FromDate(double date) {
    TDateTimeFields fields;
    TryDecodeDateTime(date, fields);
    return {fields.Year, fields.Month, fields.Day};
  }
  // 360 days a year and 30 a month.
  int64_t Diff360(const TDateParts& earlier) const {
    // Single terms may be negative and still add up: 30 November to 1 January is 360 - 300 - 29 =
    // 31.
    return 360 * int64_t(Year - earlier.Year) + 30 * int64_t(Month - earlier.Month) + (Day - earlier.Day);
  }
  bool IsLastDayOfFebruary() const { return Month == 2 && (Day == 29 || (Day == 28 && !IsLeapYear(Year))); }
};

// The US rules adjust the day numbers before Diff360 subtracts them: 31 January to 31 March
// becomes 30 to 30, so 60 days. An end on the 31st stays 31 unless the start is on the 30th or
// 31st.
int64_t Days360US(bool februaryRule, double start, double end) {
  TDateParts s = TDateParts::FromDate(start), e = TDateParts::FromDate(end);
  if (e.Day == 31 && (s.Day == 30 || s.Day == 31)) e.Day = 30;
  if (s.Day == 31) s.Day = 30;
  // Must run before the start day is raised to 30, because the start would then no longer test as
  // February's last day. 28 February 2023 to 29 February 2024 becomes 30 to 30, which is 360 days.
  if (s.IsLastDayOfFebruary() && e.IsLastDayOfFebruary()) e.Day = 30;
  if (februaryRule && s.IsLastDayOfFebruary()) s.Day = 30;
  return e.Diff360(s);
}

// Each date is adjusted without regard to the other, and February gets no special case: 31 January
// to 28 February is 30 + (28 - 30) = 28 days.
int64_t Days360European(double start, double end) {
  TDateParts s = TDateParts::FromDate(start), e = TDateParts::FromDate(end);
  if (s.Day == 31) s.Day = 30;
  if (e.Day == 31) e.Day = 30;
  return e.Diff360(s);
}

// The days from start to end by the basis, February's last day counting as the 30th under US 30/360.
double CouponDayCount(int32_t basis, double start, double end) {
  if (basis == 0) return double(Days360US(true, start, end));
  if (basis == 4) return double(Days360European(start, end));
  // The remaining bases count calendar days; the floors drop a time of day, so 10.75 to 12.25 is 2
  // days.
  return std::floor(end) - std::floor(start);
}

// The basis argument at index: 0 when not given, else 0..4 (floored), #NUM! outside. kNoError or
// the error.
int32_t ReadBasisArgument(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters, size_t index,
                          int32_t& basis) {
  basis = 0;
  if (index >= parameters.size()) return kNoError;
  double value = 0;
  int32_t error = kErrorValue;
  if (!TUserDefinedFunction::TryGetDouble(args, parameters[index], value, error)) return error;
  // Floored before the range test, so 4.9 is read as basis 4 while -0.5 becomes -1 and fails.
  value = FloorDouble(value);
  if (value < 0 || value > 4) return kErrorNum;
  basis = int32_t(value);
  return kNoError;
}

bool IsLastDayOfMonth(double date) {
  const TDateParts parts = TDateParts::FromDate(date);
  return parts.Day == DaysInMonth(parts.Year, parts.Month);
}

// Coupon date n: maturity moved back by n periods, on the month's last day when maturity is.
bool CouponDate(double maturity, int32_t frequency, int64_t n, double& date) {
  // Every date is counted from maturity itself, not from the neighbouring coupon, so a day cut
  // short in a short month does not carry over to other dates. The division is exact because the
  // frequency is 1, 2 or 4.
  return AddMonthsToDate(maturity, -n * (12 / frequency), IsLastDayOfMonth(maturity), date);
}

// The next and the previous coupon dates around settlement; false when the schedule leaves the
// calendar.
bool CouponDates(double settlement, double maturity, int32_t frequency, double& next, double& previous) {
  // A first guess from the years alone, corrected by the two loops. For settlement 15 March 2024,
  // maturity 15 November 2026 and frequency 2 it is 4; the first loop steps to n = 6 (15 November
  // 2023), the second back to n = 5 (15 May 2024).
  int64_t n = int64_t(TDateParts::FromDate(maturity).Year - TDateParts::FromDate(settlement).Year) * frequency;
  double c = maturity;
  // Relies on settlement lying before maturity, which ReadBond checks; c starts at maturity, so at
  // least one step back is taken.
  while (c > settlement)
    if (!CouponDate(maturity, frequency, ++n, c)) return false;
  // The <= makes the next coupon fall strictly after settlement; a settlement on a coupon date
  // therefore has that date as its previous coupon.
  while (c <= settlement)
    if (!CouponDate(maturity, frequency, --n, c)) return false;
  next = c;
  double p = 0;
  if (!AddMonthsToDate(next, -(12 / frequency), false, p)) return false;
  const TDateParts m = TDateParts::FromDate(maturity), pp = TDateParts::FromDate(p);
  if (IsLastDayOfMonth(maturity)) return AddMonthsToDate(p, 0, true, previous);
  // Stepping back from a shortened next date loses the original day. With maturity 30 August and
  // next coupon 28 February, p is 28 August, and the day is restored to the 30th, limited to the
  // length of the month.
  if (pp.Day < m.Day) return TryEncodeDate(pp.Year, pp.Month, std::min(m.Day, DaysInMonth(pp.Year, pp.Month)), previous);
  previous = p;
  return true;
}

// The coupon schedule of a bond call: settlement, maturity, frequency (1, 2 or 4), basis, and the
// coupon dates around settlement.
struct TBond {
  // Filled in two steps: ReadBond sets the two dates, then ReadScheduleRest the frequency, the
  // basis and the coupon dates. The day counts below need both to have succeeded.
  double Settlement = 0, Maturity = 0, Next = 0, Previous = 0;
  int32_t Frequency = 1, Basis = 0;
};

// The settlement and maturity dates (settlement before maturity) of a call of at least least arguments.
bool ReadBond(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters, size_t least, TBond& bond,
              TFormulaValue& failure) {
  int32_t error = kErrorValue;
  if (!TUserDefinedFunction::CheckParameters(parameters, -1, error)) return failure = BondError(error), false;
  // Checked before the parameters are indexed. least must also cover the frequency index the
  // caller later gives ReadScheduleRest, which does not test it: 3 for index 2, 5 for index 4.
  if (parameters.size() < least) return failure = BondError(kErrorNA), false;
  if (!TUserDefinedFunction::TryGetDate(args, parameters[0], true, error, bond.Settlement) ||
      !TUserDefinedFunction::TryGetDate(args, parameters[1], true, error, bond.Maturity))
    return failure = BondError(error), false;
  // Equal dates fail too, since CouponDates needs a maturity strictly after settlement.
  if (bond.Settlement >= bond.Maturity) return failure = BondError(kErrorNum), false;
  return true;
}

// The frequency at frequencyIndex and the basis after it, then the coupon dates.
bool ReadScheduleRest(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters, size_t frequencyIndex,
                      TBond& bond, TFormulaValue& failure) {
  int32_t error = kErrorValue;
  double frequency = 0;
  if (!TUserDefinedFunction::TryGetDouble(args, parameters[frequencyIndex], frequency, error))
    return failure = BondError(error), false;
  // 2.7 is taken as 2, but 3 is refused although it divides the year evenly.
  frequency = FloorDouble(frequency);
  if (frequency != 1 && frequency != 2 && frequency != 4) return failure = BondError(kErrorNum), false;
  bond.Frequency = int32_t(frequency);
  // The basis is optional, so this index may lie one past the last argument; the reader then
  // answers 0.
  if ((error = ReadBasisArgument(args, parameters, frequencyIndex + 1, bond.Basis)) != kNoError)
    return failure = BondError(error), false;
  if (!CouponDates(bond.Settlement, bond.Maturity, bond.Frequency, bond.Next, bond.Previous))
    return failure = BondError(kErrorNum), false;
  return true;
}

// Zero when settlement is itself a coupon date.
double CouponDaysBeforeSettlement(const TBond& bond) { return CouponDayCount(bond.Basis, bond.Previous, bond.Settlement); }

// Only actual/actual measures the real period. For half-yearly coupons basis 3 takes 365 / 2 =
// 182.5 days and the others 360 / 2 = 180, whatever the months.
double CouponPeriodDays(const TBond& bond) {
  switch (bond.Basis) {
    case 1: return std::floor(bond.Next) - std::floor(bond.Previous);
    case 3: return 365.0 / bond.Frequency;
    default: return 360.0 / bond.Frequency;
  }
}

double CouponsLeft(const TBond& bond) {
  const TDateParts m = TDateParts::FromDate(bond.Maturity), n = TDateParts::FromDate(bond.Next);
  // Counts the next coupon and the one at maturity. From May 2024 to November 2026 at frequency 2
  // there are 30 months, so 2 * 2.5 + 1 = 6. Days can be ignored because both dates lie on one
  // schedule, and the result is a whole number.
  return bond.Frequency * ((12.0 * (m.Year - n.Year) + m.Month - n.Month) / 12) + 1;
}

// The serial depends on the date system set for the thread, so the same date can give different
// numbers; a date without a serial is #NUM!.
TFormulaValue SerialOf(double date) {
  double serial = 0;
  if (!TryDateTimeToSerial(ThreadDates1904(), date, serial)) return BondError(kErrorNum);
  return TFormulaValue::FromNumber(serial);
}

}  // namespace

TFormulaValue TCouponImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  TBond bond;
  TFormulaValue failure;
  // The order matters: the schedule is computed from the dates ReadBond has stored.
  if (!ReadBond(args, parameters, 3, bond, failure) || !ReadScheduleRest(args, parameters, 2, bond, failure))
    return failure;
  switch (kind_) {
    case TCouponKind::DaysBeforeSettlement: return TFormulaValue::FromNumber(CouponDaysBeforeSettlement(bond));
    case TCouponKind::PeriodDays: return TFormulaValue::FromNumber(CouponPeriodDays(bond));
    case TCouponKind::DaysToNext:
      // Taken as the rest of the nominal period, so that days before and after settlement add up
      // to it: 50 days gone of 180 leave 130.
      if (bond.Basis == 0)
        return TFormulaValue::FromNumber(360.0 / bond.Frequency - double(Days360US(true, bond.Previous, bond.Settlement)));
      return TFormulaValue::FromNumber(CouponDayCount(bond.Basis, bond.Settlement, bond.Next));
    case TCouponKind::NextDate: return SerialOf(bond.Next);
    case TCouponKind::PreviousDate: return SerialOf(bond.Previous);
    case TCouponKind::Count: return TFormulaValue::FromNumber(CouponsLeft(bond));
  }
  return BondError(kErrorNA);
}

TFormulaValue TDurationImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  TBond bond;
  TFormulaValue failure;
  // Asking for five arguments here makes indexes 2 to 4 valid for the reads below; the basis at
  // index 5 stays optional.
  if (!ReadBond(args, parameters, 5, bond, failure)) return failure;
  int32_t error = kErrorValue;
  double coupon = 0, yield = 0;
  if (!TryGetDouble(args, parameters[2], coupon, error)) return BondError(error);
  if (coupon < 0) return BondError(kErrorNum);
  if (!TryGetDouble(args, parameters[3], yield, error)) return BondError(error);
  if (yield < 0) return BondError(kErrorNum);
  if (!ReadScheduleRest(args, parameters, 4, bond, failure)) return failure;
  // Macaulay's duration: the present values of the coupons and the redemption weighted by their times.
  const double before = CouponDaysBeforeSettlement(bond), period = CouponPeriodDays(bond), n = CouponsLeft(bond);
  // The fraction of a period until the next coupon: 50 days gone of 180 give 130 / 180 = 0.722.
  // Coupon i is then paid m + i periods from settlement, the last one at m + n - 1.
  const double m = (period - before) / period;
  const double c = 1 + yield / bond.Frequency;
  const double t = std::pow(c, m + n - 1);
  if (t == 0) return BondError(kErrorDiv0);
  double sum = 0, weighted = 0;
  for (int64_t i = 0; i < int64_t(n); ++i) {
    // One coupon per 100 of face value, discounted to settlement; a rate of 0.08 at frequency 2
    // pays 4 each time.
    const double w = coupon * 100 / bond.Frequency / std::pow(c, m + double(i));
    sum += w;
    weighted += w * (m + double(i));
  }
  const double price = 100 / t + sum;
  // Reached with a zero coupon and a yield so large that t overflows to infinity, which leaves
  // both parts of the price at 0.
  if (price == 0) return BondError(kErrorDiv0);
  // Times are in periods until the last division turns them into years. With no coupons this
  // reduces to (m + n - 1) / frequency, for example 5.722 / 2 = 2.861 years.
  const double duration = ((m + n - 1) * 100 / t + weighted) / price / bond.Frequency;
  const double value = modified_ ? duration / c : duration;
  return std::isfinite(value) ? TFormulaValue::FromNumber(value) : BondError(kErrorNum);
}

namespace {

// Both ends belong to the span, so 29 February at either end counts. Two dates in one leap year
// are settled by the caller beforehand, because each test here looks at one end only.
bool Feb29Between(const TDateParts& earlier, const TDateParts& later) {
  for (int32_t year = earlier.Year + 1; year < later.Year; ++year)
    if (IsLeapYear(year)) return true;
  if (IsLeapYear(earlier.Year) && (earlier.Month < 2 || (earlier.Month == 2 && earlier.Day <= 29))) return true;
  return IsLeapYear(later.Year) && (later.Month > 2 || (later.Month == 2 && later.Day == 29));
}

double AverageYearLength(double earlier, double later) {
  const TDateParts e = TDateParts::FromDate(earlier), l = TDateParts::FromDate(later);
  // Exactly one year still counts as within: 10 May 2023 to 10 May 2024 passes, 11 May 2024 does
  // not.
  const bool withinOneYear = e.Year == l.Year || (l.Year == e.Year + 1 && (l.Month < e.Month ||
                                                                         (l.Month == e.Month && l.Day <= e.Day)));
  if (withinOneYear) {
    const bool leap = (e.Year == l.Year && IsLeapYear(e.Year)) || Feb29Between(e, l) || (l.Month == 2 && l.Day == 29);
    return leap ? 366 : 365;
  }
  double first = 0, last = 0;
  TryEncodeDate(e.Year, 1, 1, first);
  TryEncodeDate(l.Year + 1, 1, 1, last);
  // The mean length of all calendar years touched, including the first and last in full: 2023 and
  // 2024 give 731 / 2 = 365.5.
  return (last - first) / (l.Year - e.Year + 1);
}

}  // namespace

TFormulaValue TYearFracImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  int32_t error = kErrorValue;
  if (!CheckParameters(parameters, -1, error)) return BondError(error);
  if (parameters.size() < 2) return BondError(kErrorNA);
  double start = 0, end = 0;
  if (!TryGetDate(args, parameters[0], true, error, start) || !TryGetDate(args, parameters[1], true, error, end))
    return BondError(error);
  // Returns before the basis is read, so equal dates give 0 whatever the basis argument holds.
  if (start == end) return TFormulaValue::FromNumber(0);
  // Sorting the dates makes the result independent of their order in the call.
  const double earlier = std::min(start, end), later = std::max(start, end);
  int32_t basis = 0;
  if ((error = ReadBasisArgument(args, parameters, 2, basis)) != kNoError) return BondError(error);
  const double days = CouponDayCount(basis, earlier, later);
  // From 1 January to 1 July 2023, basis 0 gives 180 / 360 = 0.5, basis 2 181 / 360 and basis 3
  // 181 / 365.
  switch (basis) {
    case 1: return TFormulaValue::FromNumber(days / AverageYearLength(earlier, later));
    case 3: return TFormulaValue::FromNumber(days / 365);
    default: return TFormulaValue::FromNumber(days / 360);
  }
}

}  // namespace Vexilo
