#pragma once
// Three-way comparisons shared by the drawing model's value classes: -1, 0 or 1.

#include <cstdint>
#include <string_view>

namespace Vexilo {

// Exact and ordinal, code unit by code unit; a prefix sorts first.
inline int32_t CompareOrdinal(std::u16string_view a, std::u16string_view b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// false before true.
inline int32_t CompareBool(bool a, bool b) { return a == b ? 0 : (a ? 1 : -1); }

}  // namespace Vexilo
