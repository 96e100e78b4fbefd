#pragma once
// Number comparison, rounding and conversion helpers with their exact modes. Rounding is half to
// even unless a helper says otherwise; scaling and rounding run in extended precision so that a
// double just below a half (0.35 is 0.34999...) is not rounded up by the scaling.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vexilo {

struct TRegionalSettings;

// -1, 0 or 1 by plain comparison (bytes and characters as unsigned values).
inline int32_t CompareInt(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
inline int32_t CompareByte(uint8_t a, uint8_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
inline int32_t CompareChar(char16_t a, char16_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
// 0 when |x - y| is at most max(1e-12, 1e-12 x min(|x|, |y|)), else -1 when x is smaller, else 1.
int32_t CompareDouble(double x, double y);
// 0 when x and y round to the same 15 significant digits (the digits a worksheet keeps, so that
// 0.1 + 0.2 equals 0.3 while 1E-13 stays above 0), else -1 when x is smaller, else 1.
int32_t CompareDoubleTo15Digits(double x, double y);
// Plus or minus infinity.
bool IsInfiniteDouble(double x);
// A fixed-point value with four decimals (the currency type) as a double.
inline double CurrencyToDouble(int64_t value) { return double(value) / 10000.0; }

// Integral part, towards zero.
double TruncDouble(double x);
// Integral part plus 1 when the fraction is above 0.
double CeilingDouble(double x);
// Integral part minus 1 when the fraction is below 0.
double FloorDouble(double x);
// m times the fractional part of x / m: the sign follows x / m times m.
double FloatMod(double x, double m);
// The nearest integral value, halves to even.
double RoundBanker(double x);
// x rounded to digits decimal places (negative digits round to tens, hundreds ...), halves to
// even on the scaled value; digits outside -20..20 are a range error.
double RoundToDigits(int32_t digits, double x);
// RoundBanker, except that with halfUp set a positive fraction of exactly one half rounds up; a
// negative x with fraction -0.5 still rounds to even.
double RoundHalfUpOption(bool halfUp, double x);
// The nearest 32-bit integer, halves to even; outside the 32-bit range (or NaN) a range error.
int32_t RoundToInt(double x);
// The nearest 64-bit integer, halves to even; outside the 64-bit range (or NaN) a range error.
int64_t RoundToInt64(double x);

// The whole days between two date-times: positive when a is later than or equal to b.
int64_t DaysBetweenSigned(double a, double b);

// Decimal integer conversions: leading spaces, a sign, and the "$" / "0x" hexadecimal prefixes
// are accepted; anything else, or a value outside the type, fails (the Try forms give false, the
// others raise EConvertError "'text' is not a valid integer value").
bool TryStrToIntPlain(std::u16string_view text, int32_t& value);
bool TryStrToInt64Plain(std::u16string_view text, int64_t& value);
int32_t StrToIntPlain(std::u16string_view text);
// The integer of a hexadecimal text without prefix; a bad text raises EConvertError.
int32_t HexToInt(std::u16string_view text);
// The mode changes nothing in these: the text is decimal either way.
std::u16string IntToStrMode(int64_t value, int32_t mode);
int32_t StrToIntMode(std::u16string_view text, int32_t mode);
int64_t StrToInt64Mode(std::u16string_view text, int32_t mode);
bool TryStrToIntMode(std::u16string_view text, int32_t& value, int32_t mode);

// The settings of a conversion mode: 1 the current settings, any other value the invariant ones.
const TRegionalSettings& SettingsForMode(int32_t mode);
// Text to double with the mode's decimal separator: spaces around, a sign, digits, a decimal part
// and an exponent; no thousands separators. A bad text raises EConvertError.
double StrToFloatMode(std::u16string_view text, int32_t mode);
// The same without raising: false for a bad text or one outside the double range.
bool TryStrToFloatMode(std::u16string_view text, int32_t mode, double& value);
// The general text with 15 significant digits and the mode's decimal separator.
std::u16string FloatToStrMode(double value, int32_t mode);
// The general text with precision significant digits and at least digits exponent digits, with a
// "+" after an "E" that a digit follows ("1E10" becomes "1E+10"); used by the General number format.
std::u16string FloatToStrSignedExponent(double value, int32_t precision, int32_t digits, const TRegionalSettings& settings);

// The length of dimension 0, of the first row for dimension 1 (0 without rows), 0 otherwise.
template <class T>
int32_t Array2Length(const std::vector<std::vector<T>>& array, int32_t dimension) {
  if (dimension == 0) return int32_t(array.size());
  if (dimension == 1) return array.empty() ? 0 : int32_t(array[0].size());
  return 0;
}

}  // namespace Vexilo
