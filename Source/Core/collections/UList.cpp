/*
 * Holds the list growth rule and the errors for bad indexes and oversized lists.
 */
#include "Core/collections/UList.h"

#include "Core/base/VexiloException.h"

namespace Vexilo {

int32_t GrowListCapacity(int32_t n) {
  if (n <= 0) return 4;
  if (n < 1000) return n * 2;
  if (n == INT32_MAX) RaiseListOverflow();
  const int64_t grown = int64_t(n) + n / 2;
  // 1001 grows to 1501; larger results stop at INT32_MAX.
  return grown > INT32_MAX ? INT32_MAX : int32_t(grown);
}

void RaiseIndexOutOfBounds() { throw EArgumentOutOfRange(u"Index out of bounds"); }

void RaiseListOverflow() { throw ERangeError(u"Arithmetic overflow"); }

}  // namespace Vexilo
