#pragma once
// Letter case by the user's locale, for matching texts "without case" as a user expects
// ("Tere" and "TERE", "Õun" and "õun").

#include <string>
#include <string_view>

namespace Tabrovik {

std::u16string LocaleLowerCase(std::u16string_view text);
bool SameTextLocale(std::u16string_view a, std::u16string_view b);

}  // namespace Tabrovik
