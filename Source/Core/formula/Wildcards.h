#pragma once
// Spreadsheet wildcards: "*" any run of characters, "?" any one character, "~" takes the next
// character literally (a final "~" is dropped). Matching is on UTF-16 code units and exact; callers
// that ignore case upper-case both texts first.

#include <cstdint>
#include <string_view>

namespace Vexilo {

// The pattern matches the whole text.
bool WildcardMatches(std::u16string_view pattern, std::u16string_view text);
// The first position from start (0-based) at which a match of the pattern begins, or -1.
int32_t WildcardFirstMatch(std::u16string_view pattern, std::u16string_view text, int32_t start);

}  // namespace Vexilo
