#pragma once
// What record classes do with their raw bodies besides reading and writing single fields: range
// checks, checked increments of stored indexes, flag bits and byte-array comparisons. Fields are read
// in order through TRecordReader, or at a given offset through ByteHelpers' Get...At and Put...At,
// all bounds-checked: a read past the end is the engine's end-of-data error (a record cut short is a
// damaged file), a write outside is a range error, and nothing changes.

#include <cstdint>
#include <span>
#include <vector>

#include "Core/streams/ByteHelpers.h"
#include "Core/errors/XlsErrors.h"

namespace Vexilo {

// Throws the range error unless [offset, offset + count) lies inside an array of the given size.
void CheckByteRange(size_t size, int64_t offset, int64_t count);
// The same for the body of a record read from a file: bytes the body does not hold are the file's
// damage, the engine's end-of-data error (as TRecordReader raises it), not a range error.
void CheckBodyRange(size_t size, int64_t offset, int64_t count);

// Adds delta to the 16-bit value; a result below 0 or above max raises the XlsErr code with
// (result + 1, max + 1) and leaves the value as it was.
void IncWordChecked(std::span<uint8_t> bytes, int64_t offset, int32_t delta, XlsErr code, int32_t max);
// The same on a variable: checked before it is stored.
void IncIntChecked(int32_t& value, int32_t delta, int32_t max, XlsErr code);
// The same, but the new value is stored before the check.
void IncIndexChecked(int32_t& value, int32_t delta, int32_t max, XlsErr code);
// Adds a 64-bit delta to the 32-bit value; a result outside 0..0xFFFFFFFF is an overflow error.
void IncCardinal(std::span<uint8_t> bytes, int64_t offset, int64_t delta);
// a + b limited to max from above, then to min from below.
int32_t AddAndClamp(int32_t a, int32_t b, int32_t max, int32_t min);

// Little-endian words appended to a body being built.
inline void AppendUInt16(TBytes& out, uint16_t value) { out.insert(out.end(), {uint8_t(value), uint8_t(value >> 8)}); }
inline void AppendUInt32(TBytes& out, uint32_t value) {
  AppendUInt16(out, uint16_t(value));
  AppendUInt16(out, uint16_t(value >> 16));
}

inline int32_t FlagBit(bool flag, int n) { return flag ? (1 << n) : 0; }
// Element i of the array becomes bit i.
int32_t BoolsToBits(std::span<const bool> bools);

// a equals the bytes of b that start at offset.
bool SameBytesAt(std::span<const uint8_t> a, std::span<const uint8_t> b, int64_t offset);
// An empty array (the engine makes no difference between none and empty) sorts before a non-empty
// one; otherwise the shorter sorts first, and equal lengths compare byte by byte, unsigned.
int CompareBytes(std::span<const uint8_t> a, std::span<const uint8_t> b);

// The overflow error of checked size arithmetic.
[[noreturn]] void RaiseIntOverflow();
// a + b as a 32-bit signed value; the overflow error when it leaves that range.
int64_t AddSize32(int64_t a, int64_t b);

}  // namespace Vexilo
