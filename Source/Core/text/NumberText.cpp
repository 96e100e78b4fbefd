/*
 * Turns typed number text, with an optional percent sign or currency string, into a double. The
 * text is first stripped of one such marker, which is noted in the info record, and the rest goes
 * to the float conversion with the same mode, so currency and decimal separator come from the same
 * settings. A percent value is divided by 100 only after it has converted.
 */
#include "Core/text/NumberText.h"

#include "Core/text/FormatSettings.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {

// SettingsForMode selects the invariant settings for any mode other than 1.
constexpr int32_t InvariantMode = 0;

// Without characters up to and including the space at either end.
std::u16string_view TrimControlAndSpace(std::u16string_view text) {
  while (!text.empty() && text.front() <= u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() <= u' ') text.remove_suffix(1);
  return text;
}

// Empty text passes, which lets a currency string stand at the very start or end.
bool OnlyChars(std::u16string_view text, std::u16string_view allowed) {
  return text.find_first_not_of(allowed) == std::u16string_view::npos;
}

// The currency string counts when it leads (after at most two "-" or "(") or trails (before at
// most two "-" or ")").
bool IsCurrencyAt(std::u16string_view trimmed, size_t pos, size_t length) {
  if (pos <= 2 && OnlyChars(trimmed.substr(0, pos), u"-(")) return true;
  const std::u16string_view after = trimmed.substr(pos + length);
  return after.size() <= 2 && OnlyChars(after, u"-)");
}

}  // namespace

std::u16string ParseNumberText(std::u16string_view text, const TRegionalSettings& settings, TNumberTextInfo& info) {
  info = TNumberTextInfo();
  // Only a hint: any "e" after the first character sets it, even in text that is no number.
  info.HasExponent = text.size() > 1 && text.find_first_of(u"eE", 1) != std::u16string_view::npos;

  const std::u16string_view trimmed = TrimControlAndSpace(text);
  if (!trimmed.empty() && trimmed.front() == u'%') {
    // Percent is handled first and returns at once, so a currency string beside it is neither
    // removed nor reported.
    info.HasPercent = true;
    return std::u16string(trimmed.substr(1));
  }
  if (!trimmed.empty() && trimmed.back() == u'%') {
    info.HasPercent = true;
    return std::u16string(trimmed.substr(0, trimmed.size() - 1));
  }

  const std::u16string& currency = settings.CurrencyString;
  if (!currency.empty()) {
    const size_t pos = trimmed.find(currency);
    if (pos != std::u16string_view::npos && IsCurrencyAt(trimmed, pos, currency.size())) {
      info.HasCurrency = true;
      std::u16string rest(trimmed);
      // "-$5" with "$" as currency becomes "-5": the sign in front survives.
      rest.erase(pos, currency.size());
      return rest;
    }
  }
  // Without a marker the text goes back untrimmed.
  return std::u16string(text);
}

bool TryParseNumberEx(std::u16string_view text, int32_t mode, double& value, TNumberTextInfo& info) {
  const std::u16string toConvert = ParseNumberText(text, SettingsForMode(mode), info);
  double parsed = 0;
  if (!TryStrToFloatMode(toConvert, mode, parsed)) {
    // Unlike TryStrToFloatMode, a failure sets value to 0; info stays filled in either case.
    value = 0;
    return false;
  }
  // "12.5%" converts as 12.5 and gives 0.125.
  value = info.HasPercent ? parsed / 100 : parsed;
  return true;
}

bool TryParseNumber(std::u16string_view text, int32_t mode, double& value) {
  TNumberTextInfo info;
  return TryParseNumberEx(text, mode, value, info);
}

std::u16string FloatToStrInvariant(double value) { return FloatToStrMode(value, InvariantMode); }

double StrToFloatInvariant(std::u16string_view text) { return StrToFloatMode(text, InvariantMode); }

}  // namespace Vexilo
