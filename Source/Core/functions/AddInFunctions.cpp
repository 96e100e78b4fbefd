/*
 * Computes the analysis-pack functions for number bases, rounding, rates, factorials, random whole
 * numbers and lists of numbers, and registers these and the other add-in functions by name. An
 * Evaluate first checks its argument count, then reads the arguments in written order and hands
 * back the first failure as an error value. Functions of a few numbers share small readers and
 * compute directly. GCD, LCM, MULTINOMIAL and SERIESSUM instead pass a local aggregator to
 * TryGetDoubleList, which feeds it values, and then ask it for Result, so no state outlives a
 * call. CreateAddinFunctionList fills the shared list once per process.
 */
#include "Core/functions/AddInFunctions.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "Core/errors/ErrorCodes.h"
#include "Core/functions/MathFunctions.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {

using TUdf = TUserDefinedFunction;

TFormulaValue AddInError(int32_t code) { return TFormulaValue::FromError(code); }

// A result that is no finite number is #NUM!.
TFormulaValue AddInNumber(long double number) {
  // The check follows the narrowing, because a finite long double beyond the range of double
  // becomes infinite only here.
  const double value = double(number);
  return std::isfinite(value) ? TFormulaValue::FromNumber(value) : AddInError(kErrorNum);
}

// The first count arguments read with TryGetDouble in written order (missing ones keep their
// defaults); false with the first error.
bool ReadAddInNumbers(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters, size_t count,
                      std::vector<double>& numbers, int32_t& error) {
  // The vector only grows, and new places get 0. A caller that passes two preset values keeps the
  // second when just one argument is given, while an empty vector ends up with count places that
  // can be indexed.
  numbers.resize(std::max(numbers.size(), count), 0);
  for (size_t i = 0; i < count && i < parameters.size(); ++i)
    if (!TUdf::TryGetDouble(args, parameters[i], numbers[i], error)) return false;
  return true;
}

// CheckParameters with a count of least..most (-1 any) and the numbers of the arguments given;
// false with the error (wrongCount for a count outside).
bool ReadCheckedNumbers(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters, int32_t least,
                        int32_t most, std::vector<double>& numbers, TFormulaValue& failure,
                        int32_t wrongCount = kErrorValue) {
  int32_t error = kErrorValue;
  const int32_t count = int32_t(parameters.size());
  // The count is tested before the arguments are looked at, so a wrong count wins over an error
  // held in an argument.
  if (count < least || count > most) return failure = AddInError(wrongCount), false;
  if (!TUdf::CheckParameters(parameters, -1, error) || !ReadAddInNumbers(args, parameters, size_t(count), numbers, error))
    return failure = AddInError(error), false;
  return true;
}

// ---- number bases ----

int32_t RadixBitsPerDigit(int32_t radix) { return radix == 8 ? 3 : radix == 16 ? 4 : 1; }

// The value of a text of up to 10 digits of the radix (letters of either case); false otherwise.
bool ParseRadixDigits(const std::u16string& text, int32_t radix, int64_t& value) {
  // Ten hexadecimal digits take 40 bits, so the value built below cannot overflow int64_t. Empty
  // text passes as 0, and callers that treat it differently must test for it themselves.
  if (text.size() > 10) return false;
  value = 0;
  for (char16_t c : text) {
    int32_t digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    // This refuses characters that are no digit, still -1, as well as digits too large for the
    // radix, such as 8 in an octal text.
    if (digit < 0 || digit >= radix) return false;
    value = value * radix + digit;
  }
  return true;
}

// Expects a value of 0 or more, since a negative one would skip the loop and give empty text,
// which PadRadixResult takes for a failure.
std::u16string FormatRadixDigits(int64_t value, int32_t radix) {
  if (value == 0) return u"0";
  std::u16string text;
  // Digits come out lowest first, so each goes in front: 10 in radix 2 grows as 0, 10, 010, 1010.
  for (; value > 0; value /= radix) text.insert(text.begin(), u"0123456789ABCDEF"[value % radix]);
  return text;
}

// The text padded with zeros to places (-1: as it is); #NUM! for no text, 11 or more characters or
// fewer places than characters.
TFormulaValue PadRadixResult(const std::u16string& text, int32_t places) {
  // Empty text is how TBaseBinHexImpl::Evaluate passes on a source it could not parse or a value
  // outside the target's range.
  if (text.empty() || text.size() >= 11) return AddInError(kErrorNum);
  if (places < 0) return TFormulaValue::FromString(text);
  if (places < int32_t(text.size())) return AddInError(kErrorNum);
  return TFormulaValue::FromString(std::u16string(size_t(places) - text.size(), u'0') + text);
}

}  // namespace

// Every binary, octal and hexadecimal text stands for a 10-digit two's-complement value of its radix.
TFormulaValue TBaseBinHexImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  int32_t error = kErrorValue;
  // A decimal result is a number, not text, so it takes no places argument.
  const bool placesAllowed = targetRadix_ != 10;
  if (!CheckParameters(parameters, -1, error)) return AddInError(error);
  if (parameters.empty() || parameters.size() > (placesAllowed ? 2u : 1u)) return AddInError(kErrorValue);
  std::u16string source;
  double number = 0;
  // Only a decimal source is read as a number. The other radixes are read as text, whose digits
  // are then parsed in the source radix.
  if (sourceRadix_ == 10 ? !TryGetDouble(args, parameters[0], number, error)
                         : !TryGetString(args, parameters[0], source, error))
    return AddInError(error);
  int32_t places = -1;
  if (parameters.size() == 2) {
    double given = 0;
    if (!TryGetDouble(args, parameters[1], given, error)) return AddInError(error);
    // A fraction is dropped, so 10.9 counts as 10. A value such as 0.5 passes this test but
    // becomes 0 places, which PadRadixResult refuses for a non-negative number because its text
    // has at least one character.
    if (given <= 0 || FloorDouble(given) > 10) return AddInError(kErrorNum);
    places = int32_t(given);
  }
  // This gives 10 bits for binary, 30 for octal and 40 for hexadecimal. The value for a decimal
  // target is not used.
  const int32_t targetBits = 10 * RadixBitsPerDigit(targetRadix_);
  if (sourceRadix_ == 10) {
    // One bit holds the sign, so binary accepts -512 up to, but not including, 512. The test comes
    // before truncation: 511.9 passes and becomes 511, while -512.5 is refused.
    const double limit = std::ldexp(1.0, targetBits - 1);
    if (!(number < limit && number >= -limit)) return AddInError(kErrorNum);
    int64_t n = int64_t(number);
    // Adding 2 to the power of targetBits gives the two's-complement form: -1 in binary becomes
    // 1024 - 1 = 1023, written 1111111111. Such a text already has all ten digits, so the places
    // asked for are overridden rather than causing an error.
    if (n < 0) n += int64_t(1) << targetBits, places = 10;
    return PadRadixResult(FormatRadixDigits(n, targetRadix_), places);
  }
  const int32_t sourceBits = 10 * RadixBitsPerDigit(sourceRadix_);
  int64_t value = 0;
  const bool parsed = ParseRadixDigits(source, sourceRadix_, value);
  // The top bit is the sign, and it can be set only in a full ten-digit text: 111111111 in binary
  // is 511, but 1111111111 is negative.
  const bool negative = parsed && (value >> (sourceBits - 1)) != 0;
  if (targetRadix_ == 10) {
    if (!parsed) return AddInError(kErrorNum);
    // Taking off the full range undoes the two's complement: binary 1111111111 is 1023 - 1024 =
    // -1.
    return TFormulaValue::FromNumber(double(negative ? value - (int64_t(1) << sourceBits) : value));
  }
  // Empty text gives a plain 0 here, with the places argument ignored. It has to be caught before
  // the padding below.
  if (source.empty()) return TFormulaValue::FromString(u"0");
  std::u16string text;
  if (parsed) {
    int64_t target = value;
    if (negative) {
      // The magnitude is the sign bit's weight less the remaining bits. For binary 1111111110 that
      // is 512 - 510 = 2, and the hexadecimal target is then 2 to the power 40 less 2, written
      // FFFFFFFFFE.
      const int64_t magnitude = (int64_t(1) << (sourceBits - 1)) - (value & ((int64_t(1) << (sourceBits - 1)) - 1));
      target = (int64_t(1) << targetBits) - magnitude;
      places = 10;
    }
    // A value fits if the target's sign bit agrees with its sign. Hexadecimal 200 is 512, too
    // large for binary, and FFFFFFFDFF is -513, whose target 1024 - 513 = 511 lacks the sign bit.
    // In both cases the text stays empty and the result is #NUM!.
    if (negative ? target >= (int64_t(1) << (targetBits - 1)) : target < (int64_t(1) << (targetBits - 1)))
      text = FormatRadixDigits(target, targetRadix_);
  }
  return PadRadixResult(text, places);
}

// ---- numbers ----

namespace {

// n truncated, then its remainder by 2 with the sign of n.
bool IsOddNumber(double x) {
  const double n = TruncDouble(x);
  // The remainder of an odd negative number is -1, so the test is against 0 and not for 1: -3 is
  // odd.
  return std::floor(std::fmod(n, 2)) != 0;
}

}  // namespace

TFormulaValue TIsOddImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  std::vector<double> x;
  TFormulaValue failure;
  if (!ReadCheckedNumbers(args, parameters, 1, 1, x, failure)) return failure;
  return TFormulaValue::FromBoolean(IsOddNumber(x[0]));
}

TFormulaValue TIsEvenImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  std::vector<double> x;
  TFormulaValue failure;
  if (!ReadCheckedNumbers(args, parameters, 1, 1, x, failure)) return failure;
  return TFormulaValue::FromBoolean(!IsOddNumber(x[0]));
}

TFormulaValue TDeltaImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  // The second number is preset to 0, so DELTA with one argument compares it with 0.
  std::vector<double> x(2, 0.0);
  TFormulaValue failure;
  if (!ReadCheckedNumbers(args, parameters, 1, 2, x, failure)) return failure;
  return TFormulaValue::FromNumber(x[0] == x[1] ? 1 : 0);
}

TFormulaValue TGeStepImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  // The step is preset to 0, so a single argument is tested for being 0 or more.
  std::vector<double> x(2, 0.0);
  TFormulaValue failure;
  if (!ReadCheckedNumbers(args, parameters, 1, 2, x, failure)) return failure;
  return TFormulaValue::FromNumber(x[0] >= x[1] ? 1 : 0);
}

namespace {

// DOLLARDE (toDecimal set) or DOLLARFR.
TFormulaValue DollarFraction(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters, bool toDecimal) {
  std::vector<double> x;
  TFormulaValue failure;
  if (!ReadCheckedNumbers(args, parameters, 2, 2, x, failure)) return failure;
  const double fraction = FloorDouble(x[1]);
  if (fraction < 0) return AddInError(kErrorNum);
  // This is tested after rounding down, so a fraction of 0.5 also ends as a division by zero.
  if (fraction == 0) return AddInError(kErrorDiv0);
  const long double whole = TruncDouble(x[0]);
  // The power of ten covers the digits the numerator needs: 8 gives 10 and 16 gives 100. With 16,
  // DOLLARDE turns 1.02 into 1 + 0.02 * 100 / 16 = 1.125, and DOLLARFR turns 1.125 back into 1 +
  // 0.125 * 16 / 100 = 1.02.
  const long double power = std::pow(10.0L, std::ceil(std::log10((long double)fraction)));
  return AddInNumber(toDecimal ? whole + (x[0] - whole) * power / fraction : whole + (x[0] - whole) * fraction / power);
}

// The rate and the periods a year of EFFECT and NOMINAL; false with #NUM! for a rate not above 0 or
// fewer than one period.
bool ReadRateAndPeriods(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters, double& rate,
                        double& periods, TFormulaValue& failure) {
  std::vector<double> x;
  if (!ReadCheckedNumbers(args, parameters, 2, 2, x, failure)) return false;
  rate = x[0];
  periods = FloorDouble(x[1]);
  if (rate > 0 && periods >= 1) return true;
  failure = AddInError(kErrorNum);
  return false;
}

}  // namespace

TFormulaValue TDollarDeImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  return DollarFraction(args, parameters, true);
}

TFormulaValue TDollarFrImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  return DollarFraction(args, parameters, false);
}

TFormulaValue TEffectImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  double rate = 0, n = 0;
  TFormulaValue failure;
  if (!ReadRateAndPeriods(args, parameters, rate, n, failure)) return failure;
  // Compounds the rate over the periods: 0.1 with 2 periods gives 1.05 squared less 1, or 0.1025.
  return AddInNumber(std::pow(1 + (long double)rate / n, (long double)n) - 1);
}

TFormulaValue TNominalImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  double rate = 0, n = 0;
  TFormulaValue failure;
  if (!ReadRateAndPeriods(args, parameters, rate, n, failure)) return failure;
  // The inverse of EFFECT: 0.1025 with 2 periods gives (1.05 - 1) * 2 = 0.1.
  return AddInNumber((std::pow(1 + (long double)rate, 1 / (long double)n) - 1) * n);
}

TFormulaValue TQuotientImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  std::vector<double> x;
  TFormulaValue failure;
  if (!ReadCheckedNumbers(args, parameters, 2, 2, x, failure)) return failure;
  if (x[1] == 0) return AddInError(kErrorDiv0);
  // The quotient is cut toward zero, so -10 by 3 gives -3 and not -4.
  return AddInNumber(TruncDouble(x[0] / x[1]));
}

// A quotient that is a half by the smallest tolerance rounds up (away from 0: both signs agree);
// other quotients to the nearest whole number, ties to even.
TFormulaValue TMRoundImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  std::vector<double> x;
  TFormulaValue failure;
  if (!ReadCheckedNumbers(args, parameters, 2, 2, x, failure)) return failure;
  const double number = x[0], multiple = x[1];
  // Zero must be settled before the sign test, which counts it as positive and would refuse 0 with
  // a multiple of -3.
  if (number == 0 || multiple == 0) return TFormulaValue::FromNumber(0);
  if ((number < 0) != (multiple < 0)) return AddInError(kErrorNum);
  const double q = number / multiple;
  const double fraction = q - std::trunc(q);
  const double tolerance = std::max(1e-16, 1e-16 * std::min(std::fabs(fraction), 0.5));
  // Adding 0.1 carries a half past the tie, which nearbyint would otherwise send to the even
  // neighbour. For 5 and 2 the quotient 2.5 becomes 2.6, then 3, and the result is 6. For -5 and
  // -2 the quotient is the same and the result is -6.
  const double rounded = std::fabs(fraction - 0.5) <= tolerance ? std::nearbyint(q + 0.1) : std::nearbyint(q);
  return AddInNumber((long double)rounded * multiple);
}

TFormulaValue TFactDoubleImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  std::vector<double> x;
  TFormulaValue failure;
  if (!ReadCheckedNumbers(args, parameters, 1, 1, x, failure)) return failure;
  const double n = FloorDouble(x[0]);
  // 300 is the largest number whose double factorial, about 8.2e307, still fits a double. -1 and 0
  // are let through and give the empty product, 1.
  if (n < -1 || n > 300) return AddInError(kErrorNum);
  double product = 1;
  // Every second factor is taken: 7 gives 7 * 5 * 3 = 105.
  for (double factor = n; factor > 1; factor -= 2) product *= factor;
  return AddInNumber(product);
}

TFormulaValue TSqrtPiImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  std::vector<double> x;
  TFormulaValue failure;
  if (!ReadCheckedNumbers(args, parameters, 1, 1, x, failure)) return failure;
  if (x[0] < 0) return AddInError(kErrorNum);
  return AddInNumber(std::sqrt((long double)x[0] * 3.14159265358979323846264338327950288L));
}

// A whole number from ceiling(bottom) to floor(top), each as likely.
TFormulaValue TRandBetweenImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  std::vector<double> x;
  TFormulaValue failure;
  if (!ReadCheckedNumbers(args, parameters, 2, 2, x, failure)) return failure;
  // Both ends are rounded inward, so 1.2 to 3.8 allows 2 and 3, while 1.2 to 1.8 holds no whole
  // number and is #NUM!.
  const double bottom = std::ceil(x[0]), top = std::floor(x[1]);
  if (top < bottom) return AddInError(kErrorNum);
  // For 1 to 6 the random number is scaled by 6, so 0.99 gives 5.94, then 5, then 6. The minimum
  // keeps the result within the range should the scaled value round up to the full width.
  return AddInNumber(std::min(top, bottom + std::floor(NextRandom() * (top - bottom + 1))));
}

// ---- lists of numbers ----

namespace {

// Euclid's method on whole, non-negative doubles: 12 and 18 become 12 and 6, then 0 and 6, giving
// 6. Equal numbers end after one step, a zero yields the other number, and two zeros yield 0. The
// loop condition keeps the divisor from being 0.
double GcdOfDoubles(double a, double b) {
  while (a != 0 && b != 0) {
    if (a > b) a = double(int64_t(a) % int64_t(b));
    else b = double(int64_t(b) % int64_t(a));
  }
  return a != 0 ? a : b;
}

// Folds the values one at a time into a running GCD or LCM. A value out of range only sets
// failed_, and AddValue still returns true, so the #NUM! comes from Result and an error met while
// reading the list takes precedence.
class TGcdLcmAgg final : public IUserDefinedFunctionAggregator {
 public:
  explicit TGcdLcmAgg(bool lcm) : lcm_(lcm) {}
  bool AddValue(int32_t&, double x) override {
    if (failed_) return true;
    // The limit is 2 to the power 53, up to which a double holds every whole number exactly. The
    // sign is tested before rounding down, so -0.5 fails instead of becoming -1.
    if (x < 0 || x > 9007199254740992.0) return failed_ = true, true;
    x = std::floor(x);
    // The first value starts the fold as it is, because the initial 0 would turn every LCM into 0.
    if (!hasValue_) accumulated_ = x, hasValue_ = true;
    else if (!lcm_) accumulated_ = GcdOfDoubles(accumulated_, x);
    else {
      const double gcd = GcdOfDoubles(accumulated_, x);
      // For 4 and 6 this is 4 * 6 / 2 = 12. The GCD is 0 only when both numbers are 0, and the LCM
      // is then 0 without dividing. The product is formed in long double before the division.
      accumulated_ = gcd == 0 ? 0 : double((long double)accumulated_ * x / gcd);
    }
    return true;
  }
  TFormulaValue Result() const {
    return failed_ || !hasValue_ ? AddInError(kErrorNum) : AddInNumber(accumulated_);
  }

 private:
  bool lcm_;
  double accumulated_ = 0;
  bool hasValue_ = false, failed_ = false;
};

TFormulaValue GcdOrLcm(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters, bool lcm) {
  int32_t error = kErrorValue;
  if (!TUdf::CheckParameters(parameters, -1, error)) return AddInError(error);
  // No arguments at all is #N/A, whereas arguments that deliver no number reach Result and give
  // #NUM!.
  if (parameters.empty()) return AddInError(kErrorNA);
  TGcdLcmAgg aggregate(lcm);
  if (!TUdf::TryGetDoubleList(args, parameters, error, aggregate)) return AddInError(error);
  return aggregate.Result();
}

// Gathers the sum of the numbers and the product of their factorials, then divides the sum's
// factorial by that product: 2, 3 and 4 give 362880 / (2 * 6 * 24) = 1260. As in TGcdLcmAgg, a bad
// value is remembered and reported by Result.
class TMultinomialAgg final : public IUserDefinedFunctionAggregator {
 public:
  bool AddValue(int32_t&, double x) override {
    if (failed_) return true;
    if (x < 0 || x > 170) return failed_ = true, true;
    product_ *= Factorial(int32_t(x));
    sum_ += FloorDouble(x);
    return true;
  }
  TFormulaValue Result() const {
    if (failed_) return AddInError(kErrorNum);
    if (product_ == 0) return AddInError(kErrorDiv0);
    // Each number was held to 170, but their sum can still pass it, and 171 factorial no longer
    // fits a double.
    if (sum_ > 170) return AddInError(kErrorNum);
    return AddInNumber((long double)Factorial(int32_t(sum_)) / product_);
  }

 private:
  double sum_ = 0, product_ = 1;
  bool failed_ = false;
};

// Adds up coefficient * x^(n + index * m), taking the coefficients in the order they arrive. With
// x 2, n 1, m 2 and coefficients 3 and 4, the sum is 3 * 2 + 4 * 8 = 38.
class TSeriesSumAgg final : public IUserDefinedFunctionAggregator {
 public:
  TSeriesSumAgg(double x, double n, double m) : x_(x), n_(n), m_(m) {}
  bool AddValue(int32_t&, double a) override {
    const double e = index_ * m_ + n_;
    long double term = 0;
    // A negative base with a fractional exponent has no real power, so that term counts as 0.
    if (!(x_ < 0 && e != std::trunc(e))) term = a * std::pow((long double)x_, (long double)e);
    // A term that is not finite, such as 0 raised to a negative exponent, is left out so that it
    // does not spoil the whole sum.
    if (std::isfinite(double(term))) sum_ += term;
    // The index moves on for skipped terms too, which keeps later coefficients on their own
    // exponents. It also tells Result whether any coefficient came.
    index_ += 1;
    return true;
  }
  TFormulaValue Result() const { return index_ == 0 ? AddInError(kErrorNA) : AddInNumber(sum_); }

 private:
  double x_, n_, m_, index_ = 0;
  long double sum_ = 0;
};

}  // namespace

TFormulaValue TGcdImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  return GcdOrLcm(args, parameters, false);
}

TFormulaValue TLcmImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  return GcdOrLcm(args, parameters, true);
}

TFormulaValue TMultinomialImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  int32_t error = kErrorValue;
  if (!CheckParameters(parameters, -1, error)) return AddInError(error);
  if (parameters.empty()) return AddInError(kErrorNA);
  TMultinomialAgg aggregate;
  if (!TryGetDoubleList(args, parameters, error, aggregate)) return AddInError(error);
  return aggregate.Result();
}

TFormulaValue TSeriesSumImpl::Evaluate(const TUdfEventArgs& args, const std::vector<TFormulaValue>& parameters) {
  std::vector<double> x;
  int32_t error = kErrorValue;
  // The empty vector is sized to three here, so x, n and m can be indexed below.
  if (!CheckParameters(parameters, 4, error) || !ReadAddInNumbers(args, parameters, 3, x, error))
    return AddInError(error);
  TSeriesSumAgg aggregate(x[0], x[1], x[2]);
  // The list starts at the fourth argument, index 3, since the first three have already been read
  // as single numbers.
  if (!TryGetDoubleList(args, parameters, error, aggregate, 3, 3)) return AddInError(error);
  return aggregate.Result();
}

// ---- the list ----

void CreateAddinFunctionList() {
  static std::once_flag once;
  // Later calls do nothing, and threads arriving during the first call wait until the list is
  // complete. Without the flag, a second call would add every function again.
  std::call_once(once, [] {
    TCustomFormulaList& list = AddInFunctionList();
    // Takes ownership of the function and passes it on to the list. The location is 0 unless
    // given, and only the two .INTL forms below use 1.
    auto add = [&](std::unique_ptr<TUserDefinedFunction> function, int32_t location = 0) {
      list.Add(location, std::move(function));
    };
    add(std::make_unique<TDurationImpl>(u"DURATION", false));
    add(std::make_unique<TDurationImpl>(u"MDURATION", true));
    add(std::make_unique<TEDateImpl>(u"EDATE"));
    add(std::make_unique<TCouponImpl>(u"COUPDAYBS", TCouponKind::DaysBeforeSettlement));
    add(std::make_unique<TCouponImpl>(u"COUPDAYS", TCouponKind::PeriodDays));
    add(std::make_unique<TCouponImpl>(u"COUPDAYSNC", TCouponKind::DaysToNext));
    add(std::make_unique<TCouponImpl>(u"COUPNCD", TCouponKind::NextDate));
    add(std::make_unique<TCouponImpl>(u"COUPNUM", TCouponKind::Count));
    add(std::make_unique<TCouponImpl>(u"COUPPCD", TCouponKind::PreviousDate));
    add(std::make_unique<TYearFracImpl>(u"YEARFRAC"));
    struct TRadixFunction {
      const char16_t* Name;
      int32_t Source, Target;
    };
    // Only the first row names its type, which is enough for the compiler to deduce the element
    // type of the list. One class serves all twelve conversions, driven by the source and target
    // radix.
    for (const TRadixFunction& f : {TRadixFunction{u"BIN2DEC", 2, 10}, {u"BIN2OCT", 2, 8}, {u"BIN2HEX", 2, 16},
                                    {u"DEC2BIN", 10, 2}, {u"DEC2OCT", 10, 8}, {u"DEC2HEX", 10, 16},
                                    {u"OCT2BIN", 8, 2}, {u"OCT2DEC", 8, 10}, {u"OCT2HEX", 8, 16},
                                    {u"HEX2BIN", 16, 2}, {u"HEX2DEC", 16, 10}, {u"HEX2OCT", 16, 8}})
      add(std::make_unique<TBaseBinHexImpl>(f.Name, f.Source, f.Target));
    add(std::make_unique<TIsOddImpl>(u"ISODD"));
    add(std::make_unique<TIsEvenImpl>(u"ISEVEN"));
    add(std::make_unique<TDeltaImpl>(u"DELTA"));
    add(std::make_unique<TDollarDeImpl>(u"DOLLARDE"));
    add(std::make_unique<TDollarFrImpl>(u"DOLLARFR"));
    add(std::make_unique<TEffectImpl>(u"EFFECT"));
    add(std::make_unique<TEOMonthImpl>(u"EOMONTH"));
    add(std::make_unique<TFactDoubleImpl>(u"FACTDOUBLE"));
    add(std::make_unique<TGcdImpl>(u"GCD"));
    add(std::make_unique<TGeStepImpl>(u"GESTEP"));
    add(std::make_unique<TLcmImpl>(u"LCM"));
    add(std::make_unique<TMRoundImpl>(u"MROUND"));
    add(std::make_unique<TMultinomialImpl>(u"MULTINOMIAL"));
    // These classes take a flag instead of a name, because TBaseWorkDaysImpl builds the name
    // itself and appends .INTL when the flag is true.
    add(std::make_unique<TNetWorkDaysImpl>(false));
    add(std::make_unique<TNetWorkDaysImpl>(true), 1);
    add(std::make_unique<TWorkDayImpl>(false));
    add(std::make_unique<TWorkDayImpl>(true), 1);
    add(std::make_unique<TNominalImpl>(u"NOMINAL"));
    add(std::make_unique<TQuotientImpl>(u"QUOTIENT"));
    add(std::make_unique<TRandBetweenImpl>(u"RANDBETWEEN"));
    add(std::make_unique<TSeriesSumImpl>(u"SERIESSUM"));
    add(std::make_unique<TSqrtPiImpl>(u"SQRTPI"));
    add(std::make_unique<TWeekNumImpl>(u"WEEKNUM"));
    add(std::make_unique<TConvertImpl>(u"CONVERT"));
    add(std::make_unique<TXIRRImpl>(u"XIRR"));
    add(std::make_unique<TXNPVImpl>(u"XNPV"));
  });
}

}  // namespace Vexilo
