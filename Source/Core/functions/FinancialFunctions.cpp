#include "Core/functions/FinancialFunctions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/ArgumentReaders.h"
#include "Core/formula/FormulaDates.h"
#include "Core/formula/MathError.h"
#include "Core/formula/tokens/OperatorTokens.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/functions/StoredCellWalk.h"

namespace Vexilo {

namespace {

constexpr double kNoAmount = std::numeric_limits<double>::quiet_NaN();
constexpr int32_t kSecantRounds = 150;

// Argument i of the formula, 0 when the formula leaves it out.
double AnnuityArg(const TKindArgs& args, int32_t i) { return i < args.Count() ? args[i] : 0; }
// The type argument at i: payments at the start of each period when it is given and not 0.
bool AtStart(const TKindArgs& args, int32_t i) { return i < args.Count() && args[i] != 0; }

// The logarithm, a math fault for 0 and negative numbers.
double LogOfPositive(double x) {
  if (!(x > 0)) throw EMathError(u"Invalid floating point operation");
  return std::log(x);
}

}  // namespace

// ---- annuities ----

double PresentValueOf(bool atStart, double rate, double nper, double pmt, double fv) {
  if (rate == 0) return -fv - pmt * nper;
  const double f = RealPower(1 + rate, nper);
  const double e = atStart ? 1 + rate : 1;
  return CheckedResult((-fv - pmt * e * (f - 1) / rate) / f);
}

double FutureValueOf(bool atStart, double rate, double nper, double pmt, double pv) {
  if (rate == 0) return -pv - pmt * nper;
  const double f = RealPower(1 + rate, nper);
  const double e = atStart ? 1 + rate : 1;
  return CheckedResult(-pv * f - e * pmt / rate * (f - 1));
}

double PaymentOf(bool atStart, double rate, double nper, double pv, double fv, TFormulaValue& result) {
  if (nper == 0) return result.SetError(kErrorDiv0), kNoAmount;
  if (rate == 0) return -(pv + fv) / nper;
  const double f = RealPower(1 + rate, nper);
  const double e = atStart ? 1 + rate : 1;
  return CheckedResult(rate * (-(f * pv + fv) / e / (f - 1)));
}

double InterestPaymentOf(bool atStart, double rate, double per, double nper, double pv, double fv,
                         TFormulaValue& result) {
  if (atStart && per == 1) return 0;
  const double payment = PaymentOf(atStart, rate, nper, pv, fv, result);
  if (result.IsError()) return kNoAmount;
  // The balance after per - 1 payments; paid at the start, the first payment is made at once.
  const double balance = atStart ? pv + payment : pv;
  return CheckedResult(rate * FutureValueOf(false, rate, per - (atStart ? 2 : 1), payment, balance));
}

void TPVToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  result.SetNumber(PresentValueOf(AtStart(args, 4), args[0], args[1], args[2], AnnuityArg(args, 3)));
}

void TFVToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  result.SetNumber(FutureValueOf(AtStart(args, 4), args[0], args[1], args[2], AnnuityArg(args, 3)));
}

void TPMTToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const double payment = PaymentOf(AtStart(args, 4), args[0], args[1], args[2], AnnuityArg(args, 3), result);
  if (!result.IsError()) result.SetNumber(payment);
}

void TNPerToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const double rate = args[0], pmt = args[1], pv = args[2], fv = AnnuityArg(args, 3);
  if (rate <= -1) return result.SetError(kErrorNum);
  if (rate == 0) {
    if (pmt == 0) return result.SetError(kErrorDiv0);
    return result.SetNumber((-pv - fv) / pmt);
  }
  const double g = AtStart(args, 4) ? pmt * (1 + rate) / rate : pmt / rate;
  double h = g - fv, m = pv + g;
  if (h < 0 && m < 0) h = -h, m = -m;
  else if (m <= 0 || h <= 0) return result.SetError(kErrorNum);  // the payments never reach the balance
  result.SetNumber((LogOfPositive(h) - LogOfPositive(m)) / LogOfPositive(1 + rate));
}

namespace {

// The period argument of IPMT and PPMT: more than 0 and less than nper + 1.
bool PaymentPeriodInRange(double per, double nper, TFormulaValue& result) {
  if (per > 0 && per < nper + 1) return true;
  result.SetError(kErrorNum);
  return false;
}

}  // namespace

void TIPMTToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  if (!PaymentPeriodInRange(args[1], args[2], result)) return;
  const double interest =
      InterestPaymentOf(AtStart(args, 5), args[0], args[1], args[2], args[3], AnnuityArg(args, 4), result);
  if (!result.IsError()) result.SetNumber(interest);
}

void TPPMTToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  if (!PaymentPeriodInRange(args[1], args[2], result)) return;
  const bool atStart = AtStart(args, 5);
  const double fv = AnnuityArg(args, 4);
  const double payment = PaymentOf(atStart, args[0], args[2], args[3], fv, result);
  if (result.IsError()) return;
  const double interest = InterestPaymentOf(atStart, args[0], args[1], args[2], args[3], fv, result);
  if (!result.IsError()) result.SetNumber(payment - interest);
}

// ---- RATE ----

namespace {

// The annuity equation RATE zeroes at rate r.
double RateEquationValue(bool atStart, double nper, double pmt, double pv, double fv, double r) {
  if (r == 0) return pmt * nper + pv + fv;
  if (r < -1 && nper != std::trunc(nper)) throw EMathError(u"Invalid floating point operation");
  const double g = RealPower(1 + r, nper);
  const double e = atStart ? 1 + r : 1;
  return pv * g + pmt * e * (g - 1) / r + fv;
}

// The secant method both solvers share: from x0 and x1, at most 150 rounds; converged(x1, x2, y2)
// decides when x2 is the answer, and keep(x) may move an iterate back into the function's domain.
// A flat step or no convergence is the error in result.
template <class TF, class TConverged, class TKeep>
void SecantSolve(double x0, double x1, TF f, TConverged converged, TKeep keep, TFormulaValue& result) {
  double y0 = f(x0), y1 = f(x1);
  for (int32_t round = 0; round < kSecantRounds; ++round) {
    if (y1 == y0) {
      x0 = x1 > x0 ? x0 - 1e-5 : x0 + 1e-5;
      y0 = f(x0);
      if (y1 == y0) return result.SetError(kErrorDiv0);
    }
    const double x2 = keep(x1 - (x1 - x0) * y1 / (y1 - y0), x1);
    const double y2 = f(x2);
    if (converged(x1, x2, y2)) return SetCheckedNumber(result, x2);
    x0 = x1, y0 = y1;
    x1 = x2, y1 = y2;
  }
  result.SetError(kErrorNum);
}

}  // namespace

// The answer is a rate whose step fell below 1E-7 while the equation's value is small against the
// amounts: a bound on the value alone failed for large amounts (it was never reached) and stopped
// far from the answer for tiny ones.
void SolveRate(bool atStart, double nper, double pmt, double pv, double fv, double guess, TFormulaValue& result) {
  const double scale = std::fabs(pmt) * std::fabs(nper) + std::fabs(pv) + std::fabs(fv);
  auto f = [&](double r) { return RateEquationValue(atStart, nper, pmt, pv, fv, r); };
  const double y0 = f(guess);
  SecantSolve(
      guess, y0 > 0 ? guess / 2 : 2 * guess, f,
      [&](double x1, double x2, double y2) { return std::fabs(x2 - x1) < 1e-7 && std::fabs(y2) <= 1e-9 * scale; },
      [](double x2, double) { return x2; }, result);
}

void TRateToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const double nper = args[0];
  if (nper <= 0) return result.SetError(kErrorNum);
  const double guess = args.Count() >= 6 ? args[5] : 0.1;
  SolveRate(AtStart(args, 4), nper, args[1], args[2], AnnuityArg(args, 3), guess, result);
}

// ---- IRR ----

double IrrNetPresentValue(const std::vector<double>* dates, const std::vector<double>& values, double rate) {
  size_t first = 0;
  while (first < values.size() && values[first] == 0) ++first;
  if (first == values.size()) return 0;
  double sum = 0;
  if (dates == nullptr) {
    for (size_t j = values.size(); j-- > first;) sum = sum / (1 + rate) + values[j];
    return sum;
  }
  const double start = (*dates)[first];
  for (size_t j = first; j < values.size(); ++j) sum += values[j] / RealPower(1 + rate, ((*dates)[j] - start) / 365);
  return sum;
}

void SolveIrrRate(const std::vector<double>* dates, const std::vector<double>& values, double guess,
                  TFormulaValue& result) {
  if (values.size() < 2) return result.SetError(kErrorNum);
  double largest = 0;
  for (double v : values) largest = std::max(largest, std::fabs(v));
  const double tolerance = 1e-9 * largest;
  auto f = [&](double r) { return IrrNetPresentValue(dates, values, r); };
  const double x1 = f(guess) > 0 ? guess + 1e-5 : guess - 1e-5;
  if (x1 <= -1) return result.SetError(kErrorNum);
  SecantSolve(
      guess, x1, f,
      [&](double x1, double x2, double y2) { return std::fabs(y2) < tolerance && std::fabs(x1 - x2) < 1e-7; },
      // A step to a rate at or below -1 goes halfway from the last rate to -1 instead.
      [](double x2, double x1) { return x2 <= -1 ? (x1 - 1) / 2 : x2; }, result);
}

// ---- cash flows ----

namespace {

struct TCashFlowCell {
  int32_t Row, Col;
  double Number;
  int32_t Error;
};

// The numbers of one area of one sheet, row by row and left to right; the first error cell ends them.
int32_t AddAreaFlows(TWorkbookInfo& info, const TAddress& first, const TAddress& last, TCalcState& calcState,
                     uint8_t options, std::vector<double>& flows) {
  if (first.Sheet != last.Sheet || first.Workbook != last.Workbook) return kErrorValue;
  std::vector<TCashFlowCell> cells;
  WalkStoredCellsAt(info, Normalized(first.Sheet, last.Sheet, first.Row, first.Col, last.Row, last.Col), calcState,
                    options, [&](int32_t row, int32_t col, const TVisitedValue& value) {
                      if (value.IsNumber()) cells.push_back({row, col, value.Number, kNoError});
                      else if (value.Kind == TFormulaValueKind::Error)
                        cells.push_back({row, col, 0, int32_t(value.Number)});
                      return true;
                    });
  // The walk gives each row from right to left.
  std::sort(cells.begin(), cells.end(),
            [](const TCashFlowCell& a, const TCashFlowCell& b) { return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col; });
  for (const TCashFlowCell& cell : cells) {
    if (cell.Error != kNoError) return cell.Error;
    flows.push_back(cell.Number);
  }
  return kNoError;
}

int32_t AddArrayFlows(const TFormulaValueArray2& array, std::vector<double>& flows) {
  const bool dates1904 = ThreadDates1904();
  for (const auto& row : array) {
    for (const TSingleFormulaValue& item : row) {
      if (item.Kind == TFormulaValueKind::Error) return int32_t(item.Number);
      if (item.Kind == TFormulaValueKind::Number) flows.push_back(item.Number);
      else if (item.Kind == TFormulaValueKind::DateTime) flows.push_back(DateTimeToSerial(dates1904, item.Number));
    }
  }
  return kNoError;
}

// One cash-flow operand: an error operand ends the function at once (Error with Operand set); an
// error inside its ranges or array ends it only when the flows are taken in formula order.
struct TCashFlowArg {
  std::vector<double> Numbers;
  int32_t Error = kNoError;
  bool Operand = false;
};

TCashFlowArg ReadCashFlowArg(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options) {
  TCashFlowArg arg;
  TFormulaArrayPtr array;
  std::vector<TAddress> addresses;
  const int32_t code = EvaluateRangeArg(list, info, calcState, true, kErrorValue, array, addresses, options);
  if (code != kRangeReadOk) {
    arg.Error = code;
    arg.Operand = true;
    return arg;
  }
  if (array != nullptr) {
    arg.Error = AddArrayFlows(*array, arg.Numbers);
    return arg;
  }
  // Every cell counts, hidden or not. A union lists its right operand's areas first.
  const std::unique_ptr<TCalcState> state = calcState.Clone();
  state->SkipHiddenRows = state->SkipFilteredRows = state->IgnoreErrors = false;
  for (size_t i = addresses.size(); i >= 2 && arg.Error == kNoError; i -= 2)
    arg.Error = AddAreaFlows(info, addresses[i - 2], addresses[i - 1], *state, options, arg.Numbers);
  return arg;
}

// The cash-flow operands (count of them, evaluated last to first) in formula order; false with the
// rightmost error operand as the result, the operands before them (before of them) passed over.
bool ReadCashFlowArgs(int32_t count, int32_t before, TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                      uint8_t options, std::vector<TCashFlowArg>& args, TFormulaValue& result) {
  args.resize(size_t(count));
  for (int32_t i = count - 1; i >= 0; --i) {
    args[size_t(i)] = ReadCashFlowArg(list, info, calcState, options);
    if (!args[size_t(i)].Operand) continue;
    list.SkipOperands(i + before);
    result.SetError(args[size_t(i)].Error);
    return false;
  }
  return true;
}

enum class TFlowFilter { NotPositive, All, NotNegative };

// The values passing the filter discounted at rate, the first by one period; every number, passing
// or not, moves the period on. kNoError, or the error met in formula order, #DIV/0! for a rate of -1,
// #VALUE! without any number.
int32_t DiscountedSum(const std::vector<TCashFlowArg>& args, TFlowFilter filter, double rate, double& sum,
                      int64_t& count) {
  if (rate == -1) return kErrorDiv0;
  double factor = 1 + rate;
  sum = 0;
  count = 0;
  for (const TCashFlowArg& arg : args) {
    for (double v : arg.Numbers) {
      if (filter == TFlowFilter::All || (filter == TFlowFilter::NotPositive ? v <= 0 : v >= 0)) sum += v / factor;
      factor *= 1 + rate;
      ++count;
    }
    if (arg.Error != kNoError) return arg.Error;
  }
  return count == 0 ? kErrorValue : kNoError;
}

}  // namespace

int32_t ReadCashFlows(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                      std::vector<double>& flows) {
  TCashFlowArg arg = ReadCashFlowArg(list, info, calcState, options);
  flows = std::move(arg.Numbers);
  return arg.Error;
}

void TNPVToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                         uint8_t options, TFormulaValue& result) {
  if (SkipWrongArgCount(ArgCount, 2, 255, list, result)) return;
  std::vector<TCashFlowArg> flows;
  if (!ReadCashFlowArgs(ArgCount - 1, 1, list, info, calcState, options, flows, result)) return;
  double rate = 0;
  if (!ReadScalarNumberArg(list, info, calcState, options, 0, rate, result)) return;
  double sum = 0;
  int64_t count = 0;
  const int32_t error = DiscountedSum(flows, TFlowFilter::All, rate, sum, count);
  if (error != kNoError) return result.SetError(error);
  SetCheckedNumber(result, sum);
}

void TMIRRToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                          uint8_t options, TFormulaValue& result) {
  if (SkipWrongArgCount(ArgCount, 3, 3, list, result)) return;
  double reinvestRate = 0, financeRate = 0;
  if (!ReadScalarNumberArg(list, info, calcState, options, 2, reinvestRate, result)) return;
  if (!ReadScalarNumberArg(list, info, calcState, options, 1, financeRate, result)) return;
  std::vector<TCashFlowArg> flows;
  if (!ReadCashFlowArgs(1, 0, list, info, calcState, options, flows, result)) return;
  double negative = 0, positive = 0;
  int64_t count = 0;
  int32_t error = DiscountedSum(flows, TFlowFilter::NotPositive, financeRate, negative, count);
  if (error == kNoError) error = DiscountedSum(flows, TFlowFilter::NotNegative, reinvestRate, positive, count);
  if (error != kNoError) return result.SetError(error);
  const double n = double(count);
  const double a = RealPower(1 + reinvestRate, n) * -positive;
  const double b = (1 + financeRate) * negative;
  if (b == 0) return result.SetError(kErrorDiv0);  // no negative value
  if (n == 1) return result.SetError(kErrorNum);
  SetCheckedNumber(result, RealPower(a / b, 1 / (n - 1)) - 1);
}

void TIRRToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                         uint8_t options, TFormulaValue& result) {
  if (SkipWrongArgCount(ArgCount, 1, 2, list, result)) return;
  double guess = 0.1;
  if (ArgCount == 2) {
    if (!ReadScalarNumberArg(list, info, calcState, options, 1, guess, result)) return;
    if (guess <= -1) {
      list.SkipNext();
      return result.SetError(kErrorValue);
    }
  }
  std::vector<double> flows;
  const int32_t error = ReadCashFlows(list, info, calcState, options, flows);
  if (error != kNoError) return result.SetError(error);
  SolveIrrRate(nullptr, flows, guess, result);
}

// ---- depreciation ----

namespace {

struct TDepreciationArgs {
  double Cost, Salvage, Life, Period;
};

// cost, salvage, life and period from formula positions 0..3; with checked, #NUM! for a period not
// above 0, a life or a salvage below 0.
bool ReadDepreciationArgs(const TKindArgs& args, bool checked, TDepreciationArgs& d, TFormulaValue& result) {
  d = {args[0], args[1], args[2], AnnuityArg(args, 3)};
  if (checked && (d.Period <= 0 || d.Life < 0 || d.Salvage < 0)) return result.SetError(kErrorNum), false;
  return true;
}

}  // namespace

void TSlnToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  TDepreciationArgs d{};
  ReadDepreciationArgs(args, false, d, result);
  if (d.Cost == 0) return result.SetNumber(0);
  if (d.Life == 0) return result.SetError(kErrorDiv0);
  result.SetNumber((d.Cost - d.Salvage) / d.Life);
}

void TSydToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  TDepreciationArgs d{};
  if (!ReadDepreciationArgs(args, true, d, result)) return;
  if (d.Period > d.Life) return result.SetError(kErrorNum);
  if (d.Cost == 0) return result.SetNumber(0);
  result.SetNumber((d.Cost - d.Salvage) * (d.Life - d.Period + 1) * 2 / ((d.Life + 1) * d.Life));
}

void TDDBToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const double factor = args.Count() >= 5 ? args[4] : 2;
  if (factor <= 0) return result.SetError(kErrorNum);
  TDepreciationArgs d{};
  if (!ReadDepreciationArgs(args, true, d, result)) return;
  if (d.Cost < 0 || d.Period > d.Life) return result.SetError(kErrorNum);
  if (d.Cost == 0) return result.SetNumber(0);
  if (d.Life < 2) return result.SetNumber(d.Cost - d.Salvage);
  if (d.Life == 2) return result.SetNumber(d.Period > 1 ? 0 : d.Cost - d.Salvage);
  if (d.Period <= 1) return result.SetNumber(std::min(d.Cost * factor / d.Life, d.Cost - d.Salvage));
  const double r = (d.Life - factor) / d.Life;
  double depreciation = factor * d.Cost / d.Life * RealPower(r, d.Period - 1);
  const double belowSalvage = d.Salvage - d.Cost * RealPower(r, d.Period);
  if (belowSalvage > 0) depreciation -= belowSalvage;
  result.SetNumber(depreciation >= 0 ? depreciation : 0);
}

// The declining balance of whole periods; the balance after k periods is computed in one power
// instead of period by period, so that a long life costs no more than a short one.
void TDBToken::CalcArgs(const TKindArgs& args, TFormulaValue& result) const {
  const double month = args.Count() >= 5 ? args[4] : 12;
  if (month < 1 || month > 12) return result.SetError(kErrorNum);
  TDepreciationArgs d{};
  if (!ReadDepreciationArgs(args, true, d, result)) return;
  if (d.Cost < 0) return result.SetError(kErrorNum);
  // The period is a 32-bit count: beyond it the evaluation fails (#N/A).
  if (d.Period >= 2147483648.0) return result.SetError(kErrorNA);
  const double p = std::max(std::trunc(d.Period), 1.0);
  if (d.Life + 1 < p || (month == 12 && p > d.Life)) return result.SetError(kErrorNum);
  if (d.Cost == 0) return result.SetNumber(0);
  const double rate = std::nearbyint((1 - RealPower(d.Salvage / d.Cost, 1 / d.Life)) * 1000) * 0.001;
  const double first = d.Cost * rate * month / 12;
  const double wholeLife = std::trunc(d.Life);
  const double n = std::min(p, wholeLife);
  // After the first period the balance falls by the rate each period: cost - total after k periods
  // is (cost - first)·(1 - rate)^(k - 1).
  const double balanceAfter = (d.Cost - first) * RealPower(1 - rate, std::max(n, 1.0) - 1);
  if (p > wholeLife) return result.SetNumber(balanceAfter * rate * (12 - month) / 12);
  if (p == 1) return result.SetNumber(first);
  result.SetNumber((d.Cost - first) * RealPower(1 - rate, n - 2) * rate);
}

}  // namespace Vexilo
