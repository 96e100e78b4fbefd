/*
 * Orders, compares and reduces small values for callers elsewhere in the engine. Both array
 * comparisons go through one template, which settles missing arrays and lengths itself and asks
 * the passed comparer only about elements, so bytes and strings follow one order.
 */
#include "Core/streams/ArrayHelpers.h"

#include <cstring>
#include <string>

#include "Core/base/Nullable.h"
#include "Core/text/NumberHelpers.h"
#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {
// The order shared by byte and string arrays: a missing array first, then the shorter one, then
// the first element that differs.
template <class A, class CompareElements>
int32_t CompareArrays(const A* a, const A* b, CompareElements compareElements) {
  // Two missing arrays compare as equal; past this line both pointers can be dereferenced.
  if (a == nullptr || b == nullptr) return CompareInt(a != nullptr, b != nullptr);
  // Length outranks content: {9} sorts before {1, 2}.
  if (a->size() != b->size()) return CompareInt(int64_t(a->size()), int64_t(b->size()));
  for (size_t i = 0; i < a->size(); ++i) {
    const int32_t c = compareElements((*a)[i], (*b)[i]);
    if (c != 0) return c;
  }
  return 0;
}
}  // namespace

void RaiseSortRangeError(int32_t first, int32_t last, size_t count) {
  throw ERangeError(u"Range check error: sort range " + FromUtf8(std::to_string(first)) + u".." +
                    FromUtf8(std::to_string(last)) + u" of " + FromUtf8(std::to_string(count)) + u" items");
}

void RaiseNullableHasNoValue() { throw EPlatformError(u"Invalid operation, Nullable type has no value"); }

bool SameByteRanges(std::span<const uint8_t> a, size_t indexA, std::span<const uint8_t> b, size_t length, size_t indexB) {
  // Subtracting after the first test keeps a huge index or length from wrapping, as indexA +
  // length could.
  if (indexA > a.size() || a.size() - indexA < length) return false;
  if (indexB > b.size() || b.size() - indexB < length) return false;
  return length == 0 || std::memcmp(a.data() + indexA, b.data() + indexB, length) == 0;
}

int32_t CompareByteArrays(const TBytes* a, const TBytes* b) { return CompareArrays(a, b, CompareByte); }

int32_t CompareStringArrays(const std::vector<std::u16string>* a, const std::vector<std::u16string>* b) {
  return CompareArrays(a, b, [](const std::u16string& x, const std::u16string& y) {
    // compare may return any negative or positive number; callers are promised -1, 0 or 1.
    const int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  });
}

// With m = 3, an inner remainder of -1 becomes 2 and stays 2, while 2 becomes 5 and the outer
// FloatMod brings it back to 2.
double FloatModPositive(double x, double m) { return FloatMod(FloatMod(x, m) + m, m); }

}  // namespace Vexilo
