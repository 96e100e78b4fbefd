#pragma once
// The punctuation and keyword texts of formulas, by the index the formula engine gives them:
// 1 "TRUE" and 2 "FALSE" are the boolean texts of every value-to-text conversion.

#include <cstdint>
#include <string_view>

namespace Vexilo {

constexpr int32_t FormulaTokenTextCount = 39;

// The text of an entry; an empty text for an index outside 0..38.
std::u16string_view FormulaTokenText(int32_t index);
// The first character of an entry, 0 when there is none.
char16_t FormulaTokenChar(int32_t index);

}  // namespace Vexilo
