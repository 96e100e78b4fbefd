#pragma once
// Small array helpers: sorting a range of a string array, comparing and ordering byte and string
// arrays, and a modulo that never goes negative.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Core/streams/ByteHelpers.h"
#include "Core/collections/QuickSort.h"

namespace Vexilo {

// Raises a range error for a sort range outside an array of count strings.
[[noreturn]] void RaiseSortRangeError(int32_t first, int32_t last, size_t count);

// Sorts items[first..last] in place by a three-way string comparer; not stable. An empty range
// (last below first, as for an empty array) is left alone; a range outside the array is a range error.
template <class Compare>
void QuickSortStrings(std::span<std::u16string> items, int32_t first, int32_t last, Compare&& compare) {
  if (last <= first) return;
  if (first < 0 || size_t(last) >= items.size()) RaiseSortRangeError(first, last, items.size());
  QuickSortRange(items.data(), first, last, compare);
}

// Same length and same bytes; two empty arrays are equal.
inline bool SameByteArrays(std::span<const uint8_t> a, std::span<const uint8_t> b) { return SameBytes(a, b); }
// The length bytes of a from indexA equal those of b from indexB; false when either range runs
// past the end of its array.
bool SameByteRanges(std::span<const uint8_t> a, size_t indexA, std::span<const uint8_t> b, size_t length, size_t indexB);
// -1, 0 or 1: a missing array first, then the shorter, then the first differing byte (unsigned).
int32_t CompareByteArrays(const TBytes* a, const TBytes* b);
// The same order for string arrays, the elements compared exactly by their UTF-16 code units.
int32_t CompareStringArrays(const std::vector<std::u16string>* a, const std::vector<std::u16string>* b);
// x modulo m from 0 up to (not including) m for a positive m: FloatMod(FloatMod(x, m) + m, m).
double FloatModPositive(double x, double m);

}  // namespace Vexilo
