/*
 * Compares and hashes name keys by code unit, either as they stand or after lower-casing. The
 * three operations must fold case alike, because a hash lookup finds an entry only when equal keys
 * also hash equally.
 */
#include "Core/text/OrdinalStringComparer.h"

#include <algorithm>
#include <string>

#include "Core/text/Hashing.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

int32_t CompareLittleEndianBytes(std::u16string_view a, std::u16string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if (a[i] == b[i]) continue;
    // The low byte comes first in UTF-16LE, so it decides before the high one: U+0100 against
    // U+00FF gives 0x00 - 0xFF = -255.
    const int32_t low = int32_t(a[i] & 0xFF) - int32_t(b[i] & 0xFF);
    return low != 0 ? low : int32_t(a[i] >> 8) - int32_t(b[i] >> 8);
  }
  return static_cast<int32_t>(a.size()) - static_cast<int32_t>(b.size());
}

}  // namespace

int32_t TVxlOrdinalStringComparer::Compare(std::u16string_view a, std::u16string_view b) const {
  if (caseSensitive_) return CompareLittleEndianBytes(a, b);
  return CompareLittleEndianBytes(LowerCaseMode(a, true), LowerCaseMode(b, true));
}

bool TVxlOrdinalStringComparer::Equals(std::u16string_view a, std::u16string_view b) const {
  // Lower-casing keeps the number of code units, so texts of different lengths can't become equal.
  if (a.size() != b.size()) return false;
  if (caseSensitive_) return a == b;
  return LowerCaseMode(a, true) == LowerCaseMode(b, true);
}

int32_t TVxlOrdinalStringComparer::GetHashCode(std::u16string_view s) const {
  return caseSensitive_ ? HashString(s) : HashStringIgnoreCase(s);
}

const TVxlOrdinalStringComparer& IgnoreCaseStringComparer() {
  static const TVxlOrdinalStringComparer comparer(false);
  return comparer;
}

const TVxlOrdinalStringComparer& CaseSensitiveStringComparer() {
  static const TVxlOrdinalStringComparer comparer(true);
  return comparer;
}

}  // namespace Vexilo
