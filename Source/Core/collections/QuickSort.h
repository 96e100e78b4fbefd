#pragma once
// The engine's quicksort: Hoare partitioning around the middle element, not stable. The element
// order it leaves equal items in is part of what callers see, so all sorts of the engine use it.
// It recurses only into the smaller part, so the depth stays logarithmic on any input, and its
// scans stay inside the range even for a comparer that is not consistent.

#include <cstdint>
#include <utility>

namespace Vexilo {

// Sorts items[lo..hi] in place by a three-way comparer (negative, 0, positive).
template <class T, class Compare>
void QuickSortRange(T* items, int64_t lo, int64_t hi, Compare&& compare) {
  using std::swap;
  while (lo < hi) {
    int64_t i = lo;
    int64_t j = hi;
    int64_t pivot = lo + (hi - lo) / 2;  // follows the pivot element through the swaps
    do {
      while (i < hi && compare(items[i], items[pivot]) < 0) ++i;
      while (j > lo && compare(items[j], items[pivot]) > 0) --j;
      if (i <= j) {
        if (i != j) {
          swap(items[i], items[j]);
          if (pivot == i) pivot = j;
          else if (pivot == j) pivot = i;
        }
        ++i;
        --j;
      }
    } while (i <= j);
    // Recurse into the smaller part, continue with the larger one.
    if (j - lo < hi - i) {
      if (lo < j) QuickSortRange(items, lo, j, compare);
      lo = i;
    } else {
      if (i < hi) QuickSortRange(items, i, hi, compare);
      hi = j;
    }
  }
}

// Three-way comparison by the element type's own ordering.
struct TDefaultCompare {
  template <class T>
  int operator()(const T& a, const T& b) const { return a < b ? -1 : (b < a ? 1 : 0); }
};

}  // namespace Vexilo
