/*
 * Supplies the dictionary's shared non-template code: the two key errors and the bucket sizing.
 * InitBuckets wipes the chains to -1, so surviving entries must be linked again afterwards.
 */
#include "Core/collections/UDictionary.h"

#include <climits>

#include "Core/collections/UList.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

void RaiseDuplicatedKey() { throw EKeyError(u"Duplicated key in uDictionary"); }

void RaiseKeyNotFound() { throw EKeyError(u"Key not found in uDictionary"); }

int32_t TuBaseDictionary::BucketCountFor(int32_t capacity) {
  // (3c + 2) / 2 rounded half to even, in integers.
  const int64_t twice = 3 * int64_t(capacity < 0 ? 0 : capacity) + 2;
  int64_t count = twice / 2;
  // Capacity 19 gives 59, halved to 29, odd, so 30.
  if (twice % 2 != 0 && count % 2 != 0) ++count;
  if (count > INT32_MAX) RaiseListOverflow();
  return count < 17 ? 17 : int32_t(count);
}

void TuBaseDictionary::InitBuckets(int32_t capacity) { buckets_.assign(size_t(BucketCountFor(capacity)), -1); }

}  // namespace Vexilo
