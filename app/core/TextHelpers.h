#pragma once
// Small text helpers of the application, over the engine's own.

#include <string>
#include <string_view>

#include "Core/text/StringUtils.h"

namespace Tabrovik {

// Without the blanks and control characters at both ends.
std::u16string_view TrimBlanks(std::u16string_view text);

// Letter case by the user's locale, for matching texts "without case" as a user expects
// ("Tere" and "TERE", "Õun" and "õun").
inline std::u16string LocaleLowerCase(std::u16string_view text) { return Vexilo::LowerCaseMode(text, true); }
// By the lower case rather than by collation: under the POSIX locale ICU's collation tells case apart
// even at secondary strength.
inline bool SameTextLocale(std::u16string_view a, std::u16string_view b) {
  return a == b || LocaleLowerCase(a) == LocaleLowerCase(b);
}

}  // namespace Tabrovik
