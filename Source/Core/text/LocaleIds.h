#pragma once
// Windows language codes (LCIDs) of locale brackets such as "[$-425]" and their culture names.

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

// The culture name of a 16-bit language code ("et-EE" for 0x425); empty when the code is unknown.
std::u16string_view CultureNameOfLcid(uint16_t lcid);

}  // namespace Vexilo

namespace Vexilo {

// A locale bracket "[$<currency>-<code>]" at pos (at least 4 characters left and "[$" there):
// the currency text, and the language code when the bracket names one (the last four characters
// after "-" read as hexadecimal). pos moves past the "]", or to the end of an unclosed bracket,
// which then gives no text. False when there is no locale bracket at pos.
bool ReadLocaleBracket(std::u16string_view section, size_t& pos, std::u16string& currencyText, uint16_t& lcid,
                       bool& hasLcid);

}  // namespace Vexilo
