#pragma once
// Numbers as text the way the engine's messages and conversions write them: the general format with
// 15 significant digits, and simple digit-placeholder formats ("0.00", "#,##0", "##").

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

// General format: 15 significant digits, trailing zeros dropped, scientific ("1E20", "1.5E-10")
// when the number has more than 15 integer digits or is below 0.0001; "NAN", "INF", "-INF".
std::u16string FloatToTextGeneral(double value, char16_t decimalSeparator);
// The same with precision significant digits (1..17) and at least exponentDigits digits (0..4) in
// the exponent; scientific when the number has more than precision integer digits.
std::u16string FloatToTextGeneral(double value, int precision, int exponentDigits, char16_t decimalSeparator);
// A number as a formula turns it into text (a text argument, the "&" operator, a criterion), as
// Excel writes it: 15 significant digits, trailing zeros dropped, fixed notation from 1E-9 to below
// 1E15 ("0.00001", "123456789012345", "0.333333333333333"), scientific with a signed exponent of two
// digits at least otherwise ("1E-10", "1.5E+15").
std::u16string FloatToValueText(double value, char16_t decimalSeparator);

// The values cells mostly hold (prices, measures, counts) are short decimals: v = m / 10^k for a
// whole m below 10^15 and k <= 22, where m and 10^k are exact doubles and the division, rounded
// correctly, gives v back. Such a decimal lies within half a double's spacing of v, and decimals of
// 15 digits lie further apart than that, so it is v rounded to 15 significant digits, found without
// the rounding conversion. For a positive v: the digits of m without trailing zeros written to
// digits (room for 16), their count returned and the power of ten of the first one in firstPower;
// 0 when v is no such decimal.
int ShortDecimalDigits(double v, char* digits, int& firstPower);
// The same decimal for a caller that shows a fixed count of decimals (0..22): whether v >= 0 is
// whole / 10^decimals for a whole below 10^15, which is then v rounded to fifteen digits and needs
// no rounding to those decimals.
bool ShortDecimalWithDecimals(double v, int decimals, uint64_t& whole);
// A v >= 0 of no such decimal (a computed 1/3, 0.37 * 3 = 1.1099999999999999) rounded to a count
// of decimals (0..22) as a whole number of the last one's units, found from v * 10^decimals where
// that product is below 10^15 and lies clear of a half unit by more than fifteen-digit rounding and
// the product's own rounding can move it: the rounding of v's fifteen digits, without the rounding
// conversion. False for a value near a tie, which the fifteen digits decide.
bool RoundedDecimalUnits(double v, int decimals, uint64_t& units);

// Digit placeholders: "0" a digit always shown, "#" a digit shown when significant, the first "."
// the decimal point, "," anywhere in the integer part turns on thousands grouping; other characters
// before the first or after the last placeholder are copied. Halves round away from zero.
std::u16string FloatToTextWithFormat(double value, std::u16string_view format, char16_t decimalSeparator,
                                     char16_t thousandSeparator);

}  // namespace Vexilo
