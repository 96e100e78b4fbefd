/*
 * Lowercases with ICU under its default locale and compares the results; an exact match is tried
 * first and spares both conversions.
 */
#include "core/LocaleText.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace Tabrovik {

std::u16string LocaleLowerCase(std::u16string_view text) {
  icu::UnicodeString s(text.data(), static_cast<int32_t>(text.size()));
  s.toLower(icu::Locale::getDefault());
  return std::u16string(s.getBuffer(), static_cast<size_t>(s.length()));
}

bool SameTextLocale(std::u16string_view a, std::u16string_view b) {
  return a == b || LocaleLowerCase(a) == LocaleLowerCase(b);
}

}  // namespace Tabrovik
