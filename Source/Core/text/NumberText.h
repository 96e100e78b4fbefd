#pragma once
// Typed text to number, with what the text showed besides the number (a percent sign, the currency
// symbol, an exponent), which the cell-entry code uses to pick a number format.

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

struct TRegionalSettings;

struct TNumberTextInfo {
  bool HasPercent = false;   // a percent sign at the start or end was removed
  bool HasCurrency = false;  // the currency string stands at the start or the end
  bool HasExponent = false;  // an "e" or "E" after the first character
};

// The observations about text and the text that is left to convert to a number.
std::u16string ParseNumberText(std::u16string_view text, const TRegionalSettings& settings, TNumberTextInfo& info);

// Mode 1 uses the current settings, any other mode the invariant ones. Accepted: spaces around, a
// sign, digits with at most one decimal separator, an exponent, and a percent sign or currency
// string as ParseNumberText removes them; no thousands separators. A percent divides by 100.
bool TryParseNumber(std::u16string_view text, int32_t mode, double& value);
// The observations are filled whether or not the text converts.
bool TryParseNumberEx(std::u16string_view text, int32_t mode, double& value, TNumberTextInfo& info);

std::u16string FloatToStrInvariant(double value);
// A bad text raises EConvertError.
double StrToFloatInvariant(std::u16string_view text);

}  // namespace Vexilo
