#pragma once
// Spreadsheet wildcards: "*" any run of characters, "?" any one character, "~" takes a following
// "*", "?" or "~" literally; before any other character "~" is itself literal, so "~TRUE" matches
// only the text ~TRUE (a final "~" is dropped). Matching is on UTF-16 code units and exact; callers
// that ignore case upper-case both texts first.

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

// The pattern matches the whole text.
bool WildcardMatches(std::u16string_view pattern, std::u16string_view text);
// The first position from start (0-based) at which a match of the pattern begins, or -1.
int32_t WildcardFirstMatch(std::u16string_view pattern, std::u16string_view text, int32_t start);
// True, with the text the pattern stands for, when it holds no "*" or "?" of its own (only "~"
// escapes, or no wildcard at all): it then matches that one text and nothing else.
bool WildcardLiteral(std::u16string_view pattern, std::u16string& literal);

}  // namespace Vexilo
