#pragma once
// Binary search over a sorted sequence by a three-way comparison of the element at an index with
// the sought value (negative: the element is before it, 0: equal, positive: after).

#include <cstdint>

namespace Vexilo {

// True with the index of an equal element; else false with the index where the value would be
// inserted to keep the order.
template <class CompareAt>
bool FindSorted(int32_t count, CompareAt&& compareAt, int32_t& index) {
  int32_t lo = 0, hi = count - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int c = compareAt(mid);
    if (c == 0) {
      index = mid;
      return true;
    }
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  index = lo;
  return false;
}

}  // namespace Vexilo
