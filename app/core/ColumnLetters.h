#pragma once
// Column letters of a worksheet ("A" = 1, "Z" = 26, "AA" = 27, ... "XFD" = 16384) and back.

#include <cstdint>
#include <string>
#include <string_view>

namespace Tabrovik {

// The highest column of a worksheet.
inline constexpr int32_t kMaxColumn = 16384;

// Letters of a 1-based column number; empty for numbers outside 1..16384.
std::u16string ColumnNumberToLetters(int32_t column);

// A column number written in decimal ("12") or in upper-case letters read from the start of the text
// up to the first other character ("A1" gives 1). 0 when the text is empty, is not a column, or
// names a column beyond 16384.
int32_t ColumnLettersToNumber(std::u16string_view text);

}  // namespace Tabrovik
