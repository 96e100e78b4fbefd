#include "Core/functions/MathFunctions.h"

#include <atomic>
#include <chrono>
#include <cmath>

#include "Core/errors/ErrorCodes.h"
#include "Core/formula/ArgumentConversion.h"
#include "Core/formula/ArgumentReaders.h"
#include "Core/formula/MathError.h"
#include "Core/formula/tokens/ParsedTokenList.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

bool TryTruncateToInt32(double x, int32_t& value) {
  if (!(x >= -2147483648.0 && x <= 2147483647.0)) return false;
  value = int32_t(x);
  return true;
}

namespace {

constexpr long double kPi = 3.1415926535897932385L;

double Sign(double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }

// Whole numbers hold exactly below 2^53; above, a double has no fraction to drop.
constexpr double kWholeLimit = 9007199254740992.0;

// A product or quotient that is meant to be whole but lies a few units of the last place beside
// it (4.35 * 100 is 434.99999999999994) counts as that whole number, as the spreadsheet's 15
// significant digits show it.
double NearlyWhole(double y) {
  const double whole = std::nearbyint(y);
  return std::fabs(y - whole) <= std::fabs(y) * 4e-16 ? whole : y;
}

}  // namespace

// ---- shared routines -------------------------------------------------------------------------

double Factorial(int32_t n) {
  if (n < 0 || n > 170) return std::nan("");
  long double product = 1;
  for (int32_t i = 2; i <= n; ++i) product *= i;
  return double(product);
}

double BinomialCoefficient(int64_t number, int64_t numberChosen) {
  if (numberChosen == number || numberChosen == 0) return 1;
  const int64_t m = std::min(numberChosen, number - numberChosen);
  const int64_t big = std::max(numberChosen, number - numberChosen);
  double r = double(big + 1);
  for (int64_t i = 2; i <= m; ++i) {
    r = double((long double)r * (long double)(big + i) / (long double)i);
    if (!std::isfinite(r)) throw EMathError(u"Floating point overflow");
  }
  return r;
}

namespace {

// The linear congruential generator of RAND, seeded from the clock once; threads advance it
// atomically, so two evaluations never draw the same step.
std::atomic<uint32_t>& RandomSeed() {
  static std::atomic<uint32_t> seed{
      uint32_t(std::chrono::steady_clock::now().time_since_epoch().count() ^
               std::chrono::system_clock::now().time_since_epoch().count())};
  return seed;
}

}  // namespace

double NextRandom() {
  std::atomic<uint32_t>& seed = RandomSeed();
  uint32_t current = seed.load(std::memory_order_relaxed);
  uint32_t next = 0;
  do {
    next = current * 134775813u + 1u;
  } while (!seed.compare_exchange_weak(current, next, std::memory_order_relaxed));
  return double(next) * (1.0 / 4294967296.0);
}

// ---- functions of one number -----------------------------------------------------------------

void TAbsToken::CalcNumber(TFormulaValue& result, double number) const { result.SetNumber(std::fabs(number)); }
void TExpToken::CalcNumber(TFormulaValue& result, double number) const { SetCheckedNumber(result, std::exp(number)); }
void TIntToken::CalcNumber(TFormulaValue& result, double number) const { result.SetNumber(std::floor(number)); }
void TSignToken::CalcNumber(TFormulaValue& result, double number) const { result.SetNumber(Sign(number)); }
void TSinToken::CalcNumber(TFormulaValue& result, double number) const { SetCheckedNumber(result, std::sin(number)); }
void TCosToken::CalcNumber(TFormulaValue& result, double number) const { SetCheckedNumber(result, std::cos(number)); }
void TTanToken::CalcNumber(TFormulaValue& result, double number) const { SetCheckedNumber(result, std::tan(number)); }
void TAtanToken::CalcNumber(TFormulaValue& result, double number) const { result.SetNumber(std::atan(number)); }

void TLnToken::CalcNumber(TFormulaValue& result, double number) const {
  if (number <= 0) return result.SetError(kErrorNum);
  result.SetNumber(std::log(number));
}

void TLog10Token::CalcNumber(TFormulaValue& result, double number) const {
  if (number <= 0) return result.SetError(kErrorNum);
  result.SetNumber(std::log10(number));
}

void TSqrtToken::CalcNumber(TFormulaValue& result, double number) const {
  if (number < 0) return result.SetError(kErrorNum);
  result.SetNumber(std::sqrt(number));
}

void TFactToken::CalcNumber(TFormulaValue& result, double number) const {
  // Tested before truncation: FACT(170.5) is refused.
  if (number < 0 || number > 170) return result.SetError(kErrorNum);
  result.SetNumber(Factorial(int32_t(number)));
}

void TRadiansToken::CalcNumber(TFormulaValue& result, double number) const {
  SetCheckedNumber(result, double((long double)number * kPi / 180));
}

void TDegreesToken::CalcNumber(TFormulaValue& result, double number) const {
  SetCheckedNumber(result, double((long double)number / kPi * 180));
}

void TAsinToken::CalcNumber(TFormulaValue& result, double number) const {
  if (std::fabs(number) > 1) return result.SetError(kErrorNum);
  result.SetNumber(std::asin(number));
}

void TAcosToken::CalcNumber(TFormulaValue& result, double number) const {
  if (std::fabs(number) > 1) return result.SetError(kErrorNum);
  result.SetNumber(std::acos(number));
}

// The library's hyperbolic functions keep full precision near 0 and saturate instead of
// overflowing in TANH; SINH and COSH beyond the double range are #NUM!.
void TSinhToken::CalcNumber(TFormulaValue& result, double number) const { SetCheckedNumber(result, std::sinh(number)); }
void TCoshToken::CalcNumber(TFormulaValue& result, double number) const { SetCheckedNumber(result, std::cosh(number)); }
void TTanhToken::CalcNumber(TFormulaValue& result, double number) const { result.SetNumber(std::tanh(number)); }
void TAsinhToken::CalcNumber(TFormulaValue& result, double number) const { result.SetNumber(std::asinh(number)); }

void TAcoshToken::CalcNumber(TFormulaValue& result, double number) const {
  if (number < 1) return result.SetError(kErrorNum);
  SetCheckedNumber(result, std::acosh(number));
}

void TAtanhToken::CalcNumber(TFormulaValue& result, double number) const {
  if (std::fabs(number) >= 1) return result.SetError(kErrorNum);
  result.SetNumber(std::atanh(number));
}

namespace {

// EVEN and ODD: away from zero to a whole number, then one further when its parity is wrong.
double AwayToParity(double number, bool wantOdd) {
  double a = number > 0 ? std::ceil(number) : std::floor(number);
  const bool odd = std::fmod(a, 2.0) != 0;
  if (odd != wantOdd) a += a >= 0 ? 1 : -1;
  return a;
}

}  // namespace

void TEvenToken::CalcNumber(TFormulaValue& result, double number) const { SetCheckedNumber(result, AwayToParity(number, false)); }
void TOddToken::CalcNumber(TFormulaValue& result, double number) const { SetCheckedNumber(result, AwayToParity(number, true)); }

// ---- functions of two numbers (entry 0 the second argument) ------------------------------------

void TModToken::CalcNumbers(const std::vector<double>& numbers, TFormulaValue& result) const {
  const double n = numbers[1], d = numbers[0];
  if (d == 0) return result.SetError(kErrorDiv0);
  // n - d * INT(n / d): the remainder takes the divisor's sign, MOD(-3, 2) = 1 and MOD(3, -2) = -1.
  const long double q = std::floor((long double)n / (long double)d);
  SetCheckedNumber(result, double((long double)n - (long double)d * q));
}

void TRoundToken::CalcNumbers(const std::vector<double>& numbers, TFormulaValue& result) const {
  SetCheckedNumber(result, RoundHalfAwayFromZero(numbers[1], numbers[0]));
}

namespace {

// CEILING and FLOOR: signs must agree. A significance of 0 gives CEILING 0, while FLOOR divides by it:
// #DIV/0! (FLOOR(1,0) in Excel), but for the number 0, which is 0.
void ToMultiple(const std::vector<double>& numbers, TFormulaValue& result, bool up) {
  const double n = numbers[1], s = numbers[0];
  if (n * s < 0) return result.SetError(kErrorNum);
  if (s == 0) return !up && n != 0 ? result.SetError(kErrorDiv0) : result.SetNumber(0);
  const double q = std::fabs(n) / std::fabs(s);
  SetCheckedNumber(result, (up ? std::ceil(q) : std::floor(q)) * std::fabs(s) * Sign(n));
}

}  // namespace

void TCeilingToken::CalcNumbers(const std::vector<double>& numbers, TFormulaValue& result) const {
  ToMultiple(numbers, result, true);
}
void TFloorToken::CalcNumbers(const std::vector<double>& numbers, TFormulaValue& result) const {
  ToMultiple(numbers, result, false);
}

void TPowerFuncToken::CalcNumbers(const std::vector<double>& numbers, TFormulaValue& result) const {
  const double n = numbers[1], p = numbers[0];
  const bool wholePower = std::floor(p) == p;
  if (p == 0) return result.SetNumber(1);
  if (n == 0) return p < 0 ? result.SetError(kErrorNum) : result.SetNumber(0);
  if (n < 0 && !wholePower) return result.SetError(kErrorNum);
  SetCheckedNumber(result, double(std::pow((long double)n, (long double)p)));
}

void TAtan2Token::CalcNumbers(const std::vector<double>& numbers, TFormulaValue& result) const {
  const double x = numbers[1], y = numbers[0];
  if (x == 0 && y == 0) return result.SetError(kErrorDiv0);
  result.SetNumber(std::atan2(y, x));
}

namespace {

// ROUNDUP and ROUNDDOWN: step the number by powers of ten until one rounding step to a whole
// number gives the digits asked for. Positive digits stop as soon as the number is whole (at the
// latest when the scaled number passes 2^53); a scale beyond the double range is #NUM!.
void RoundDirected(const std::vector<double>& numbers, TFormulaValue& result, bool awayFromZero) {
  const double n = numbers[1];
  int32_t digits = 0;
  if (!TryTruncateToInt32(numbers[0], digits)) return result.SetError(kErrorNum);
  auto step = [awayFromZero](double w) {
    const bool ceil = awayFromZero ? w > 0 : w < 0;
    return ceil ? CeilingDouble(w) : FloorDouble(w);
  };
  double w = n, f = 1, r = step(w);
  if (digits > 0) {
    for (int32_t i = 0; i < digits; ++i) {
      if (r == w || std::fabs(w) >= kWholeLimit) return result.SetNumber(n);
      w *= 10;
      f /= 10;
      r = step(w);
    }
  } else if (digits < 0) {
    if (digits < -330) return result.SetError(kErrorNum);  // 10^330 is beyond the double range
    for (int32_t i = 0; i < -digits; ++i) {
      w /= 10;
      f = CheckedResult(f * 10);
      r = step(w);
    }
  }
  SetCheckedNumber(result, r * f);
}

}  // namespace

void TRoundUpToken::CalcNumbers(const std::vector<double>& numbers, TFormulaValue& result) const {
  RoundDirected(numbers, result, true);
}
void TRoundDownToken::CalcNumbers(const std::vector<double>& numbers, TFormulaValue& result) const {
  RoundDirected(numbers, result, false);
}

namespace {

// COMBIN and PERMUT: whole arguments of the 32-bit range, 0 <= chosen <= number.
bool ReadCountArguments(const std::vector<double>& numbers, TFormulaValue& result, int32_t& number, int32_t& chosen) {
  if (!TryTruncateToInt32(numbers[0], chosen) || !TryTruncateToInt32(numbers[1], number)) {
    result.SetError(kErrorNum);
    return false;
  }
  if (chosen < 0 || number < chosen) {
    result.SetError(kErrorNum);
    return false;
  }
  return true;
}

}  // namespace

void TCombinToken::CalcNumbers(const std::vector<double>& numbers, TFormulaValue& result) const {
  int32_t number = 0, chosen = 0;
  if (!ReadCountArguments(numbers, result, number, chosen)) return;
  SetCheckedNumber(result, BinomialCoefficient(number, chosen));
}

void TPermutToken::CalcNumbers(const std::vector<double>& numbers, TFormulaValue& result) const {
  int32_t number = 0, chosen = 0;
  if (!ReadCountArguments(numbers, result, number, chosen)) return;
  if (chosen > 170) return result.SetError(kErrorNum);
  SetCheckedNumber(result, BinomialCoefficient(number, chosen) * Factorial(chosen));
}

// ---- functions that read their own arguments ---------------------------------------------------

namespace {

// One operand as a single number (a boolean 1 or 0); an array of several elements is #VALUE!, as
// these functions do not run per element. A missing argument leaves the number unchanged.
bool ReadSingleNumber(TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState, uint8_t options,
                      double& number, TFormulaValue& result) {
  TFormulaArrayPtr array;
  if (!EvaluateNumberArg(list, info, calcState, options, number, array, result)) return false;
  if (array != nullptr) {
    result.SetError(kErrorValue);
    return false;
  }
  if (!std::isfinite(number)) {
    result.SetError(kErrorNum);
    return false;
  }
  return true;
}

// The optional second argument of LOG and TRUNC, read first; on failure the first argument is
// passed over.
bool ReadOptionalSecond(TBaseParsedToken& token, TParsedTokenList& list, TWorkbookInfo& info, TCalcState& calcState,
                        uint8_t options, double& number, TFormulaValue& result) {
  if (token.ArgCount < 2) return true;
  number = 0;  // written but empty, as a spreadsheet reads it
  if (ReadSingleNumber(list, info, calcState, options, number, result)) return true;
  list.SkipNext();
  return false;
}

}  // namespace

void TLogToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                         uint8_t options, TFormulaValue& result) {
  double base = 10, number = 0;
  if (!ReadOptionalSecond(*this, list, info, calcState, options, base, result)) return;
  if (!ReadSingleNumber(list, info, calcState, options, number, result)) return;
  if (number <= 0 || base <= 0 || base == 1) return result.SetError(kErrorNum);
  SetCheckedNumber(result, double(std::log((long double)number) / std::log((long double)base)));
}

void TTruncToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                           uint8_t options, TFormulaValue& result) {
  double digits = 0, number = 0;
  if (!ReadOptionalSecond(*this, list, info, calcState, options, digits, result)) return;
  if (!ReadSingleNumber(list, info, calcState, options, number, result)) return;
  // Truncation at 10^-digits toward zero. Digits beyond what a double holds change nothing; digits
  // left of the number's first digit give 0 (TRUNC(12345, -5) = 0).
  const double whole = std::trunc(digits);
  const double magnitude = std::fabs(number);
  if (whole >= 0) {
    if (whole > 22) return result.SetNumber(number);
    const double scale = std::pow(10.0, whole);  // exact up to 10^22
    const double scaled = magnitude * scale;
    if (scaled >= kWholeLimit) return result.SetNumber(number);
    return result.SetNumber(Sign(number) * (std::floor(NearlyWhole(scaled)) / scale));
  }
  if (whole < -308) return result.SetNumber(0);
  const double scale = std::pow(10.0, -whole);
  if (magnitude < scale) return result.SetNumber(0);
  SetCheckedNumber(result, Sign(number) * std::floor(NearlyWhole(magnitude / scale)) * scale);
}

void TPiToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, uint8_t,
                        TFormulaValue& result) {
  result.SetNumber(double(kPi));
}

void TRandToken::Evaluate(TParsedTokenList&, TWorkbookInfo&, TBaseAggregate&, TCalcState&, uint8_t,
                          TFormulaValue& result) {
  result.SetNumber(NextRandom());
}

namespace {

// The numerals of every form, ascending: an entry serves the forms from its first form on (the
// classic form 0 has 13 entries, the concise form 4 all 25).
struct TRomanNumeral {
  int32_t Value;
  const char16_t* Text;
  int32_t FirstForm;
};
constexpr TRomanNumeral kRomanNumerals[] = {
    {1, u"I", 0},     {4, u"IV", 0},    {5, u"V", 0},     {9, u"IX", 0},    {10, u"X", 0},
    {40, u"XL", 0},   {45, u"VL", 1},   {49, u"IL", 2},   {50, u"L", 0},    {90, u"XC", 0},
    {95, u"VC", 1},   {99, u"IC", 2},   {100, u"C", 0},   {400, u"CD", 0},  {450, u"LD", 1},
    {490, u"XD", 2},  {495, u"VD", 3},  {499, u"ID", 4},  {500, u"D", 0},   {900, u"CM", 0},
    {950, u"LM", 1},  {990, u"XM", 2},  {995, u"VM", 3},  {999, u"IM", 4},  {1000, u"M", 0}};

std::u16string RomanNumeral(int32_t number, int32_t form) {
  std::u16string text;
  while (number > 0) {
    const TRomanNumeral* largest = &kRomanNumerals[0];
    for (const TRomanNumeral& numeral : kRomanNumerals)
      if (numeral.FirstForm <= form && numeral.Value <= number) largest = &numeral;
    text += largest->Text;
    number -= largest->Value;
  }
  return text;
}

}  // namespace

void TRomanToken::Evaluate(TParsedTokenList& list, TWorkbookInfo& info, TBaseAggregate&, TCalcState& calcState,
                           uint8_t options, TFormulaValue& result) {
  int32_t form = 0, number = 0;
  TFormulaValue operand, value, formError;
  // The form comes first; an error of the number is the result before the form's.
  if (ArgCount >= 2) {
    list.EvaluateNext(info, calcState, options, operand);
    UnwrapOneByOneArray(operand, value);
    if (value.IsBoolean()) form = value.AsBoolean() ? 0 : 4;
    else if (!value.IsMissingArg()) ReadNonNegative(value, form, formError);
  }
  list.EvaluateNext(info, calcState, options, operand);
  UnwrapOneByOneArray(operand, value);
  if (value.IsError()) return void(result = value);
  // A value that reads as no number fails before the form's error; a number out of range after it.
  double read = 0;
  if (!TryConvertToNumber(value, read)) return result.SetError(kErrorValue);
  if (formError.IsError()) return void(result = formError);
  if (!ReadNonNegative(value, number, result)) return;
  if (form > 4 || number > 3999) return result.SetError(kErrorValue);
  result.SetString(RomanNumeral(number, form));
}

}  // namespace Vexilo
