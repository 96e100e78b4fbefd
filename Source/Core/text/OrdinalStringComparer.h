#pragma once
// The key comparers of the engine's dictionaries of names: ordinal, optionally ignoring case (texts
// lower-cased code point by code point first). Equal texts hash equally.

#include <cstdint>
#include <string_view>

namespace Vexilo {

class TVxlOrdinalStringComparer {
 public:
  explicit TVxlOrdinalStringComparer(bool caseSensitive) : caseSensitive_(caseSensitive) {}

  // Orders the texts as their UTF-16LE bytes (so U+0100 sorts before U+00FF); a prefix sorts first.
  int32_t Compare(std::u16string_view a, std::u16string_view b) const;
  bool Equals(std::u16string_view a, std::u16string_view b) const;
  // lookup3 of the UTF-16LE bytes, initial value 0.
  int32_t GetHashCode(std::u16string_view s) const;
  bool CaseSensitive() const noexcept { return caseSensitive_; }

 private:
  bool caseSensitive_;
};

const TVxlOrdinalStringComparer& IgnoreCaseStringComparer();
const TVxlOrdinalStringComparer& CaseSensitiveStringComparer();
// The shared case-insensitive comparer under the names its callers use; the second is the key
// comparer of dictionaries of names (TuDictionary<std::u16string, V, TComparerRef<...>>).
inline const TVxlOrdinalStringComparer& IgnoreCaseComparer() { return IgnoreCaseStringComparer(); }
inline const TVxlOrdinalStringComparer& IgnoreCaseKeyComparer() { return IgnoreCaseStringComparer(); }

}  // namespace Vexilo
