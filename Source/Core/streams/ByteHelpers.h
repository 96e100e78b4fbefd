#pragma once
// Little-endian access to byte arrays and the small byte-array conversions the whole engine
// shares. Every reader checks its range: record bodies come from files, so reading past the end
// is a file error (core error 88 "End of stream reached with {0} bytes left to read"), never an
// over-read. Writers check their range too and raise a range error.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace Vexilo {

// The engine's dynamic byte array.
using TBytes = std::vector<uint8_t>;

static_assert(std::endian::native == std::endian::little, "the byte readers assume a little-endian host");

// Raises core error 88 for a read of `size` bytes at `index` in an array of `available` bytes.
[[noreturn]] void RaiseEndOfData(size_t index, size_t size, size_t available);
// Raises a range error for a write of `size` bytes at `index` in an array of `available` bytes.
[[noreturn]] void RaiseByteRangeError(size_t index, size_t size, size_t available);

namespace Detail {
template <class T>
inline T ReadLE(std::span<const uint8_t> data, size_t index) {
  if (index > data.size() || data.size() - index < sizeof(T)) [[unlikely]]
    RaiseEndOfData(index, sizeof(T), data.size());
  T value;
  std::memcpy(&value, data.data() + index, sizeof(T));
  return value;
}
template <class T>
inline void WriteLE(std::span<uint8_t> data, size_t index, T value) {
  if (index > data.size() || data.size() - index < sizeof(T)) [[unlikely]]
    RaiseByteRangeError(index, sizeof(T), data.size());
  std::memcpy(data.data() + index, &value, sizeof(T));
}
template <class T>
inline TBytes ToBytesLE(T value) {
  TBytes bytes(sizeof(T));
  std::memcpy(bytes.data(), &value, sizeof(T));
  return bytes;
}
}  // namespace Detail

// The unsigned 16-bit value at index.
inline uint16_t GetUInt16At(std::span<const uint8_t> data, size_t index) { return Detail::ReadLE<uint16_t>(data, index); }
// The 16-bit value at index, unsigned as stored: callers that need a signed value sign-extend it.
inline uint16_t GetInt16At(std::span<const uint8_t> data, size_t index) { return Detail::ReadLE<uint16_t>(data, index); }
// The unsigned 32-bit value at index.
inline uint32_t GetUInt32At(std::span<const uint8_t> data, size_t index) { return Detail::ReadLE<uint32_t>(data, index); }
// The signed 32-bit value at index.
inline int32_t GetInt32At(std::span<const uint8_t> data, size_t index) { return Detail::ReadLE<int32_t>(data, index); }
// The signed 64-bit value at index.
inline int64_t GetInt64At(std::span<const uint8_t> data, size_t index) { return Detail::ReadLE<int64_t>(data, index); }
// The 32-bit float at index.
inline float GetSingleAt(std::span<const uint8_t> data, size_t index) { return Detail::ReadLE<float>(data, index); }
// The 64-bit float at index.
inline double GetDoubleAt(std::span<const uint8_t> data, size_t index) { return Detail::ReadLE<double>(data, index); }

// Stores value from index, little-endian; the whole range must lie inside the array.
inline void PutUInt16At(std::span<uint8_t> data, size_t index, uint16_t value) { Detail::WriteLE(data, index, value); }
inline void PutUInt32At(std::span<uint8_t> data, size_t index, uint32_t value) { Detail::WriteLE(data, index, value); }
inline void PutInt64At(std::span<uint8_t> data, size_t index, int64_t value) { Detail::WriteLE(data, index, value); }

// New little-endian arrays of 8, 2, 4 and 4 bytes.
inline TBytes Int64ToBytes(int64_t value) { return Detail::ToBytesLE(value); }
inline TBytes UInt16ToBytes(uint16_t value) { return Detail::ToBytesLE(value); }
inline TBytes UInt32ToBytes(uint32_t value) { return Detail::ToBytesLE(value); }
inline TBytes Int32ToBytes(int32_t value) { return Detail::ToBytesLE(value); }

// Copies count bytes from source[sourceIndex] to target[targetIndex]; count 0 does nothing, both
// ranges must lie inside their arrays (range error).
void CopyByteArray(std::span<const uint8_t> source, size_t sourceIndex, std::span<uint8_t> target,
                   size_t targetIndex, size_t count);
// Copies count bytes of a buffer into target from index; count 0 does nothing, the range must lie
// inside the array (range error).
void MoveBytesIntoArray(const void* buffer, std::span<uint8_t> target, size_t index, size_t count);
// Equal lengths and equal contents; two empty arrays are equal.
bool SameBytes(std::span<const uint8_t> a, std::span<const uint8_t> b);
// A new array with the listed bytes; an empty list is a range error.
TBytes ByteArrayFromOpenArray(std::initializer_list<uint8_t> bytes);
// A new array of the listed texts.
std::vector<std::u16string> StringArrayFromOpenArray(std::initializer_list<std::u16string_view> texts);

// Appends the Base64 text of data to out: CR LF after every 76 characters of complete groups
// (also after the last one), never after an incomplete final group.
void WriteBase64(std::span<const uint8_t> data, std::u16string& out);
// The Base64 text of data, as WriteBase64 writes it.
std::u16string BytesToBase64(std::span<const uint8_t> data);

}  // namespace Vexilo
