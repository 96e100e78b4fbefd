/*
 * Compares and hashes texts with ASCII case folded, behind one shared comparer.
 */
#include "Core/collections/CaseInsensitiveHashtable.h"

#include <algorithm>

#include "Core/text/Hashing.h"
#include "Core/text/StringUtils.h"

namespace Vexilo {

namespace {

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; }

}  // namespace

int32_t TCaseInsensitiveStringComparer::Compare(std::u16string_view a, std::u16string_view b) const {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Folding to small letters puts "_" before letters: "A_" against "AB" compares "_" with "b"
    // and gives -1.
    const char16_t x = LowerAscii(a[i]), y = LowerAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With a common prefix the shorter text comes first: "ab" against "ABC" gives -1.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int32_t TCaseInsensitiveStringComparer::GetHashCode(std::u16string_view s) const {
  return HashString(UpperCaseAscii(s));
}

const TCaseInsensitiveStringComparer& CaseInsensitiveStringComparer() {
  static const TCaseInsensitiveStringComparer comparer;
  return comparer;
}

}  // namespace Vexilo
