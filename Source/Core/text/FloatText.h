#pragma once
// Numbers as text the way the engine's messages and conversions write them: the general format with
// 15 significant digits, and simple digit-placeholder formats ("0.00", "#,##0", "##").

#include <string>
#include <string_view>

namespace Vexilo {

// General format: 15 significant digits, trailing zeros dropped, scientific ("1E20", "1.5E-10")
// when the number has more than 15 integer digits or is below 0.0001; "NAN", "INF", "-INF".
std::u16string FloatToTextGeneral(double value, char16_t decimalSeparator);
// The same with precision significant digits (1..17) and at least exponentDigits digits (0..4) in
// the exponent; scientific when the number has more than precision integer digits.
std::u16string FloatToTextGeneral(double value, int precision, int exponentDigits, char16_t decimalSeparator);

// Digit placeholders: "0" a digit always shown, "#" a digit shown when significant, the first "."
// the decimal point, "," anywhere in the integer part turns on thousands grouping; other characters
// before the first or after the last placeholder are copied. Halves round away from zero.
std::u16string FloatToTextWithFormat(double value, std::u16string_view format, char16_t decimalSeparator,
                                     char16_t thousandSeparator);

}  // namespace Vexilo
