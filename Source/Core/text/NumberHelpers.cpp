/*
 * Compares, rounds and converts numbers under fixed rules, so that callers do not depend on the
 * defaults of the standard library. Integer texts all pass through one template parser and float
 * texts through one routine; the public variants differ in result type, in raising or returning
 * false, and in the decimal separator their mode selects. Rounding rests on nearbyint, which sends
 * halves to even only while the floating-point environment keeps its default rounding mode. The
 * range checks are written negated so that NaN fails them too.
 */
#include "Core/text/NumberHelpers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "Core/text/FloatText.h"
#include "Core/text/FormatSettings.h"
#include "Core/text/StringUtils.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {
// 10^n for n = 0..20, exact in extended precision.
long double PowerOfTen(int32_t n) {
  // Each product is exact: 10^20 is 2^20 times 5^20, and 5^20 needs only 47 bits of mantissa.
  long double p = 1.0L;
  for (int32_t i = 0; i < n; ++i) p *= 10.0L;
  return p;
}

// Parses an integer the way the platform's conversions do: leading spaces, a sign, "$", "0x" or
// "x" for hexadecimal, then digits to the end. Decimal values must fit the signed type; hexadecimal
// ones may use all its bits (they wrap into the negative range).
template <class T>
bool ParseInteger(std::u16string_view text, T& value) {
  using U = std::make_unsigned_t<T>;
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  unsigned base = 10;
  if (i < text.size() && text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == u'x' || text[i] == u'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  // Empty text, spaces alone, a lone sign and a bare prefix such as "$" end here.
  if (i == text.size()) return false;
  // A negative decimal may be one larger in magnitude: for 32 bits the limit is 2147483648 after
  // "-" and 2147483647 otherwise.
  const U limit = base == 16 ? std::numeric_limits<U>::max()
                             : U(std::numeric_limits<T>::max()) + (negative ? 1u : 0u);
  U magnitude = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    unsigned digit;
    if (c >= u'0' && c <= u'9') digit = unsigned(c - u'0');
    else if (base == 16 && c >= u'a' && c <= u'f') digit = unsigned(c - u'a' + 10);
    else if (base == 16 && c >= u'A' && c <= u'F') digit = unsigned(c - u'A' + 10);
    else return false;
    // Tests before multiplying, since the unsigned product would wrap unnoticed. For "2147483648"
    // without a sign, the last step compares 214748364 with (2147483647 - 8) / 10 = 214748363 and
    // fails.
    if (magnitude > (limit - digit) / base) return false;
    magnitude = U(magnitude * base + digit);
  }
  // Negating as unsigned avoids signed overflow for the lowest value. "$FFFFFFFF" read as 32 bits
  // becomes -1.
  value = T(negative ? U(0) - magnitude : magnitude);
  return true;
}

[[noreturn]] void RaiseNotAnInteger(std::u16string_view text) {
  throw EConvertError(u"'" + TextForMessage(text) + u"' is not a valid integer value");
}

// Text to double: spaces around, a sign, digits with one decimal separator, an exponent.
bool TryTextToFloat(std::u16string_view text, char16_t decimalSeparator, double& value) {
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  // The number is rebuilt with "." because from_chars knows no other separator: "1,5" with a comma
  // separator becomes "1.5". The sign is kept apart because from_chars rejects "+".
  std::string ascii;
  size_t i = begin;
  bool negative = false;
  if (i < end && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  size_t digits = 0;
  for (; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) ascii += char(text[i]);
  if (i < end && text[i] == decimalSeparator) {
    ascii += '.';
    for (++i; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) ascii += char(text[i]);
  }
  // One digit on either side of the separator is enough, so "5." and ".5" pass while "." and "e5"
  // fail.
  if (digits == 0) return false;
  bool negativeExponent = false;
  if (i < end && (text[i] == u'e' || text[i] == u'E')) {
    ascii += 'e';
    ++i;
    if (i < end && (text[i] == u'-' || text[i] == u'+')) {
      negativeExponent = text[i] == u'-';
      ascii += char(text[i++]);
    }
    size_t exponentDigits = 0;
    for (; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i, ++exponentDigits) ascii += char(text[i]);
    if (exponentDigits == 0) return false;
  }
  // Anything left over fails, including inner spaces and thousands separators.
  if (i != end) return false;
  double parsed = 0;
  const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), parsed);
  // from_chars reports overflow and underflow with the same code, so the sign of the exponent
  // tells them apart: "1e400" fails and "1e-400" gives zero.
  if (result.ec == std::errc::result_out_of_range) {
    if (!negativeExponent) return false;  // too large for a double
    parsed = 0;                           // too small: zero
  } else if (result.ec != std::errc() || result.ptr != ascii.data() + ascii.size()) {
    return false;
  }
  value = negative ? -parsed : parsed;
  return true;
}
}  // namespace

// The tolerance is absolute for small numbers and relative above 1: at 1E6 it is 1E-6. Such
// equality is not transitive: 0 equals 8E-13 and that equals 1.6E-12, yet 0 is below 1.6E-12.
int32_t CompareDouble(double x, double y) {
  // Equal infinities also need this exit, because their difference is NaN.
  if (x == y) return 0;  // the common case of the criteria walks, without the tolerance's arithmetic
  const double tolerance = std::fmax(1e-12, 1e-12 * std::fmin(std::fabs(x), std::fabs(y)));
  if (std::fabs(x - y) <= tolerance) return 0;
  return x < y ? -1 : 1;
}

int32_t CompareDoubleTo15Digits(double x, double y) {
  if (x == y) return 0;
  const int32_t order = x < y ? -1 : 1;
  // Numbers that round to the same 15 digits lie less than one unit of the 15th digit apart, and that
  // unit is at most 1E-14 of the larger magnitude: only such near neighbours need the rounding.
  if (!(std::fabs(x - y) <= 1e-14 * std::fmax(std::fabs(x), std::fabs(y)))) return order;
  char a[32], b[32];
  // One digit before the point and 14 after make 15. 0.1 + 0.2 and 0.3 both print as
  // 3.00000000000000e-01 and compare equal.
  std::snprintf(a, sizeof a, "%.14e", x);
  std::snprintf(b, sizeof b, "%.14e", y);
  return std::strcmp(a, b) == 0 ? 0 : order;
}

bool IsInfiniteDouble(double x) { return std::isinf(x); }

double TruncDouble(double x) { return std::trunc(x); }

// The fraction keeps the sign of x, so -1.5 gives -1 without a correction. An infinity comes back
// unchanged, since its fraction is NaN and fails the test.
double CeilingDouble(double x) {
  const double whole = std::trunc(x);
  return x - whole > 0 ? whole + 1 : whole;
}

double FloorDouble(double x) {
  const double whole = std::trunc(x);
  return x - whole < 0 ? whole - 1 : whole;
}

// -7 and 3 give the quotient -2.333..., whose fraction times 3 is -1. With m zero the result is
// NaN, and a quotient too large to hold a fraction gives 0.
double FloatMod(double x, double m) {
  const long double quotient = static_cast<long double>(x) / m;
  return double(m * (quotient - std::trunc(quotient)));
}

double RoundBanker(double x) { return std::nearbyint(x); }

double RoundToDigits(int32_t digits, double x) {
  if (digits < -20 || digits > 20) throw ERangeError(u"Range check error: digits outside -20..20");
  // The range check above also keeps -digits from overflowing.
  const long double power = PowerOfTen(digits < 0 ? -digits : digits);
  if (digits >= 0) return double(std::nearbyint(static_cast<long double>(x) * power) / power);
  // Divides by the exact power instead of multiplying by an inexact 0.01: 1250 with digits -2
  // becomes 12.5, then 12, then 1200.
  return double(std::nearbyint(static_cast<long double>(x) / power) * power);
}

double RoundHalfUpOption(bool halfUp, double x) {
  if (halfUp) {
    const long double fraction = static_cast<long double>(x) - std::trunc(static_cast<long double>(x));
    // Adding 0.1 pushes the half past the tie: 2.5 becomes 2.6 and rounds to 3, where RoundBanker
    // gives 2. The fraction of -2.5 is -0.5, so it misses this test.
    if (std::fabs(fraction - 0.5L) <= 1e-16L) return std::nearbyint(x + 0.1);
  }
  return RoundBanker(x);
}

int32_t RoundToInt(double x) {
  const double r = std::nearbyint(x);
  // The check follows the rounding, so 2147483647.4 passes and 2147483647.5 does not. Converting
  // an out-of-range double to an integer is undefined, so it must come before the cast.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw ERangeError(u"Range check error: value outside the 32-bit range");
  return int32_t(r);
}

int64_t RoundToInt64(double x) {
  const double r = std::nearbyint(x);
  // The upper bound is exclusive because 2^63 - 1 has no double; the nearest one is 2^63, which
  // does not fit.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
    throw ERangeError(u"Range check error: value outside the 64-bit range");
  return int64_t(r);
}

int64_t DaysBetweenSigned(double a, double b) {
  // A date-time as milliseconds: whole days, then the time of day (its fraction taken as positive,
  // as the serial date counts it for days before 1899-12-30).
  constexpr long double kMsPerDay = 86400000.0L;
  auto milliseconds = [](double t) {
    const long double whole = std::trunc(static_cast<long double>(t));
    // -1.25 means day -1 at 06:00, or -64800000 ms. From there to 1.75 is 2.5 days and gives 2,
    // where plain subtraction would give 3. Rounding to milliseconds keeps a tiny error in the
    // fraction from costing a whole day.
    return whole * kMsPerDay + std::nearbyint(std::fabs(static_cast<long double>(t) - whole) * kMsPerDay);
  };
  const long double ma = milliseconds(a), mb = milliseconds(b);
  const long double days = std::trunc(std::fabs(ma - mb) / kMsPerDay);
  if (!(days < 9.2e18L)) throw ERangeError(u"Range check error: date outside the 64-bit range");
  return ma >= mb ? int64_t(days) : -int64_t(days);
}

bool TryStrToIntPlain(std::u16string_view text, int32_t& value) { return ParseInteger(text, value); }

bool TryStrToInt64Plain(std::u16string_view text, int64_t& value) { return ParseInteger(text, value); }

int32_t StrToIntPlain(std::u16string_view text) {
  int32_t value = 0;
  if (!ParseInteger(text, value)) RaiseNotAnInteger(text);
  return value;
}

// With "$" in front, a sign, a space or "0x" in the text is no longer at a place where the parser
// accepts it, so "-1F" raises an error. "FFFFFFFF" gives -1.
int32_t HexToInt(std::u16string_view text) { return StrToIntPlain(u"$" + std::u16string(text)); }

std::u16string IntToStrMode(int64_t value, int32_t /*mode*/) { return FromUtf8(std::to_string(value)); }

int32_t StrToIntMode(std::u16string_view text, int32_t /*mode*/) { return StrToIntPlain(text); }

int64_t StrToInt64Mode(std::u16string_view text, int32_t /*mode*/) {
  int64_t value = 0;
  if (!ParseInteger(text, value)) RaiseNotAnInteger(text);
  return value;
}

bool TryStrToIntMode(std::u16string_view text, int32_t& value, int32_t /*mode*/) { return ParseInteger(text, value); }

const TRegionalSettings& SettingsForMode(int32_t mode) {
  return mode == 1 ? CurrentFormatSettings().Settings() : InvariantFormatSettings().Settings();
}

double StrToFloatMode(std::u16string_view text, int32_t mode) {
  double value = 0;
  if (!TryTextToFloat(text, SettingsForMode(mode).DecimalSeparator, value))
    throw EConvertError(u"'" + TextForMessage(text) + u"' is not a valid floating point value");
  return value;
}

// Leaves value untouched when it fails.
bool TryStrToFloatMode(std::u16string_view text, int32_t mode, double& value) {
  return TryTextToFloat(text, SettingsForMode(mode).DecimalSeparator, value);
}

std::u16string FloatToStrMode(double value, int32_t mode) {
  return FloatToTextGeneral(value, SettingsForMode(mode).DecimalSeparator);
}

std::u16string FloatToStrSignedExponent(double value, int32_t precision, int32_t digits, const TRegionalSettings& settings) {
  std::u16string text = FloatToTextGeneral(value, precision, digits, settings.DecimalSeparator);
  const size_t e = text.find(u'E');
  // A negative exponent already has its sign, so "1E-10" stays as it is.
  if (e != std::u16string::npos && e + 1 < text.size() && text[e + 1] >= u'0' && text[e + 1] <= u'9')
    text.insert(e + 1, 1, u'+');
  return text;
}

}  // namespace Vexilo
