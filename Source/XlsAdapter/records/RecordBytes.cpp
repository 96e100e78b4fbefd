#include "XlsAdapter/records/RecordBytes.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Core/base/VexiloException.h"

namespace Vexilo {

void CheckByteRange(size_t size, int64_t offset, int64_t count) {
  if (offset < 0 || count < 0 || static_cast<uint64_t>(offset) > size ||
      static_cast<uint64_t>(count) > size - static_cast<uint64_t>(offset))
    throw ERangeError(u"Range check error");
}

namespace {
size_t ReadIndex(int64_t offset, size_t needed, size_t available) {
  if (offset < 0) RaiseEndOfData(0, needed, available);
  return static_cast<size_t>(offset);
}
}  // namespace

uint16_t GetWord(std::span<const uint8_t> bytes, int64_t offset) {
  return GetUInt16At(bytes, ReadIndex(offset, 2, bytes.size()));
}

void SetWord(std::span<uint8_t> bytes, int64_t offset, uint32_t value) {
  CheckByteRange(bytes.size(), offset, 2);
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

uint32_t GetCardinal(std::span<const uint8_t> bytes, int64_t offset) {
  return GetUInt32At(bytes, ReadIndex(offset, 4, bytes.size()));
}

int32_t GetInt32(std::span<const uint8_t> bytes, int64_t offset) {
  return GetInt32At(bytes, ReadIndex(offset, 4, bytes.size()));
}

void SetCardinal(std::span<uint8_t> bytes, int64_t offset, uint32_t value) {
  CheckByteRange(bytes.size(), offset, 4);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void IncWordChecked(std::span<uint8_t> bytes, int64_t offset, int32_t delta, XlsErr code, int32_t max) {
  const int64_t result = int64_t(GetWord(bytes, offset)) + delta;
  if (result < 0 || result > max) RaiseXlsError(code, {result + 1, int64_t(max) + 1});
  SetWord(bytes, offset, static_cast<uint32_t>(result));
}

void IncIntChecked(int32_t& value, int32_t delta, int32_t max, XlsErr code) {
  const int64_t result = int64_t(value) + delta;
  if (result < 0 || result > max) RaiseXlsError(code, {result + 1, int64_t(max) + 1});
  value = static_cast<int32_t>(result);
}

void IncIndexChecked(int32_t& value, int32_t delta, int32_t max, XlsErr code) {
  const int64_t result = int64_t(value) + delta;
  if (result < std::numeric_limits<int32_t>::min() || result > std::numeric_limits<int32_t>::max())
    RaiseIntOverflow();
  value = static_cast<int32_t>(result);
  if (result < 0 || result > max) RaiseXlsError(code, {result + 1, int64_t(max) + 1});
}

void IncCardinal(std::span<uint8_t> bytes, int64_t offset, int64_t delta) {
  const int64_t result = int64_t(GetCardinal(bytes, offset)) + delta;
  if (result < 0 || result > int64_t(0xFFFFFFFF)) RaiseIntOverflow();
  SetCardinal(bytes, offset, static_cast<uint32_t>(result));
}

int32_t AddAndClamp(int32_t a, int32_t b, int32_t max, int32_t min) {
  int64_t r = int64_t(a) + b;
  if (r > max) r = max;
  if (r < min) r = min;
  return static_cast<int32_t>(r);
}

int32_t BoolsToBits(std::span<const bool> bools) {
  int32_t bits = 0;
  for (size_t i = 0; i < bools.size() && i < 32; ++i)
    if (bools[i]) bits |= static_cast<int32_t>(1u << i);
  return bits;
}

bool EqualByteArrays(std::span<const uint8_t> a, std::span<const uint8_t> b) { return SameBytes(a, b); }

bool SameBytesAt(std::span<const uint8_t> a, std::span<const uint8_t> b, int64_t offset) {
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
