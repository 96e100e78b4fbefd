/*
 * Bounds-checks and changes numbers stored in raw record bytes, and compares byte arrays. The
 * functions keep no state of their own. Sums of 32-bit operands are formed in 64 bits, so they
 * cannot wrap before they are tested against their limits.
 */
#include "XlsAdapter/records/RecordBytes.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Core/base/VexiloException.h"
#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

void CheckByteRange(size_t size, int64_t offset, int64_t count) {
  // The offset is tested first so that size - offset cannot drop below zero, and offset + count is
  // never formed, so it cannot overflow. With size 10, offset 8 and count 3 throw (3 > 2), while
  // offset 10 and count 0 pass.
  if (offset < 0 || count < 0 || static_cast<uint64_t>(offset) > size ||
      static_cast<uint64_t>(count) > size - static_cast<uint64_t>(offset))
    throw ERangeError(u"Range check error");
}

void CheckBodyRange(size_t size, int64_t offset, int64_t count) {
  // Negative arguments are raised as 0, since a cast of -1 to size_t would report a huge number.
  if (offset < 0 || count < 0) RaiseByteRangeError(size_t(std::max<int64_t>(offset, 0)), size_t(std::max<int64_t>(count, 0)), size);
  if (static_cast<uint64_t>(offset) > size || static_cast<uint64_t>(count) > size - static_cast<uint64_t>(offset))
    RaiseEndOfData(size_t(offset), size_t(count), size);
}

void IncWordChecked(std::span<uint8_t> bytes, int64_t offset, int32_t delta, XlsErr code, int32_t max) {
  const int64_t result = int64_t(GetUInt16At(bytes, offset)) + delta;
  // The error numbers are one-based: result 256 with max 255 reports 257 and 256.
  if (result < 0 || result > max) RaiseXlsError(code, {result + 1, int64_t(max) + 1});
  PutUInt16At(bytes, offset, static_cast<uint16_t>(result));
}

void IncIntChecked(int32_t& value, int32_t delta, int32_t max, XlsErr code) {
  const int64_t result = int64_t(value) + delta;
  if (result < 0 || result > max) RaiseXlsError(code, {result + 1, int64_t(max) + 1});
  value = static_cast<int32_t>(result);
}

void IncIndexChecked(int32_t& value, int32_t delta, int32_t max, XlsErr code) {
  const int64_t result = int64_t(value) + delta;
  // Overflow throws before the store, so value is unchanged here; only a result that fits 32 bits
  // but misses 0..max is left stored.
  if (result < std::numeric_limits<int32_t>::min() || result > std::numeric_limits<int32_t>::max())
    RaiseIntOverflow();
  value = static_cast<int32_t>(result);
  if (result < 0 || result > max) RaiseXlsError(code, {result + 1, int64_t(max) + 1});
}

void IncCardinal(std::span<uint8_t> bytes, int64_t offset, int64_t delta) {
  const int64_t result = int64_t(GetUInt32At(bytes, offset)) + delta;
  if (result < 0 || result > int64_t(0xFFFFFFFF)) RaiseIntOverflow();
  PutUInt32At(bytes, offset, static_cast<uint32_t>(result));
}

int32_t AddAndClamp(int32_t a, int32_t b, int32_t max, int32_t min) {
  int64_t r = int64_t(a) + b;
  if (r > max) r = max;
  // Tested last, so min wins if it is above max.
  if (r < min) r = min;
  return static_cast<int32_t>(r);
}

int32_t BoolsToBits(std::span<const bool> bools) {
  int32_t bits = 0;
  // Elements from the 33rd on are ignored; the unsigned shift keeps bit 31 well defined.
  for (size_t i = 0; i < bools.size() && i < 32; ++i)
    if (bools[i]) bits |= static_cast<int32_t>(1u << i);
  return bits;
}

bool SameBytesAt(std::span<const uint8_t> a, std::span<const uint8_t> b, int64_t offset) {
  // An empty a matches at any offset up to and including b.size().
  if (offset < 0 || static_cast<uint64_t>(offset) > b.size() || a.size() > b.size() - offset) return false;
  return std::equal(a.begin(), a.end(), b.begin() + offset);
}

int CompareBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

void RaiseIntOverflow() { throw ERangeError(u"Integer overflow"); }

int64_t AddSize32(int64_t a, int64_t b) {
  const int64_t r = a + b;
  if (r > std::numeric_limits<int32_t>::max() || r < std::numeric_limits<int32_t>::min()) RaiseIntOverflow();
  return r;
}

}  // namespace Vexilo
