#pragma once
// Texts as keys that ignore the case of the ASCII letters only: the database functions find a
// field's column by its header text with it, and sheet names are kept unique with it. An accented
// capital and its small letter stay two keys, as the file formats' own name checks have them.

#include <cstdint>
#include <string>
#include <string_view>

#include "Core/collections/UDictionary.h"

namespace Vexilo {

class TCaseInsensitiveStringComparer {
 public:
  // Ordinal on UTF-16 code units with A-Z read as a-z: negative, 0 or positive.
  int32_t Compare(std::u16string_view a, std::u16string_view b) const;
  bool Equals(std::u16string_view a, std::u16string_view b) const { return Compare(a, b) == 0; }
  // HashString of the text with a-z upper-cased, so that equal keys hash alike.
  int32_t GetHashCode(std::u16string_view s) const;
};

// The one shared comparer; dictionaries hold it by reference and never free it.
const TCaseInsensitiveStringComparer& CaseInsensitiveStringComparer();

// A name -> 32-bit integer dictionary whose keys ignore ASCII letter case.
class TCaseInsensitiveHashtableStrInt
    : public TFDictionary<std::u16string, int32_t, TComparerRef<TCaseInsensitiveStringComparer>> {
 public:
  explicit TCaseInsensitiveHashtableStrInt(int32_t capacity = 0)
      : TuDictionary(capacity, TComparerRef<TCaseInsensitiveStringComparer>(CaseInsensitiveStringComparer())) {}
};

}  // namespace Vexilo
