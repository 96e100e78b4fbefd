/*
 * Converts a tagged value to a double, a boolean or text by looking at which payload type it
 * holds. The type code matters only in ToText, where it tells a date from a plain number.
 */
#include "Core/cells/Variant.h"

#include <cmath>

#include "Core/text/DateTimeText.h"
#include "Core/text/FloatText.h"
#include "Core/text/FormatSettings.h"
#include "Core/base/Utf.h"

namespace Vexilo {

namespace {

// A plain decimal number with "." (the invariant settings); 0 when the text is no number.
double InvariantTextToDouble(const std::u16string& text) {
  const std::string utf8 = ToUtf8(text);
  char* end = nullptr;
  const double value = std::strtod(utf8.c_str(), &end);
  // The whole text must be consumed: "12x" gives 0, not 12, and so does an empty text.
  return end != nullptr && end != utf8.c_str() && *end == '\0' ? value : 0;
}

}  // namespace

double TVariant::ToDouble() const {
  if (auto* d = std::get_if<double>(&payload_)) return *d;
  if (auto* i = std::get_if<int64_t>(&payload_)) return double(*i);
  if (auto* b = std::get_if<bool>(&payload_)) return *b ? -1 : 0;
  if (auto* s = std::get_if<std::u16string>(&payload_)) return InvariantTextToDouble(*s);
  // Only empty and null values, which have no payload, get here.
  return 0;
}

bool TVariant::ToBoolean() const {
  if (auto* b = std::get_if<bool>(&payload_)) return *b;
  // A text is true only if it reads as a nonzero number, so the text "True" gives false.
  return ToDouble() != 0;
}

std::u16string TVariant::ToText() const {
  const TRegionalSettings& settings = CurrentFormatSettings().Settings();
  if (auto* s = std::get_if<std::u16string>(&payload_)) return *s;
  if (auto* b = std::get_if<bool>(&payload_)) return *b ? u"True" : u"False";
  if (auto* i = std::get_if<int64_t>(&payload_)) {
    std::u16string text;
    for (char c : std::to_string(*i)) text += char16_t(c);
    return text;
  }
  if (auto* d = std::get_if<double>(&payload_)) {
    // Dates and numbers share the double payload.
    if (type_ == TVarType::Date) return DateTimeToText(*d, settings);
    return FloatToTextGeneral(*d, settings.DecimalSeparator);
  }
  return {};
}

}  // namespace Vexilo
