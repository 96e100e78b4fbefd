#pragma once
// A stream held in memory, and its conversions from and to byte arrays.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "Core/streams/ByteHelpers.h"
#include "Core/streams/Stream.h"

namespace Vexilo {

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(TBytes bytes) : data_(std::move(bytes)) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return int64_t(data_.size()); }
  void SetSize(int64_t size) override;
  std::span<const uint8_t> HeldBytes() const override { return data_; }

  // The whole content.
  const TBytes& Bytes() const { return data_; }
  // Hands the content over, leaving the stream empty.
  TBytes TakeBytes();
  // Empties the stream.
  void Clear();

 private:
  TBytes data_;
  int64_t position_ = 0;
};

// A new memory stream holding a copy of the whole array, at position 0; an empty array is a range error.
std::unique_ptr<TMemoryStream> MemoryStreamFromBytes(std::span<const uint8_t> bytes);
// A new memory stream holding count bytes of the array from index, at position 0; the range must
// lie inside the array (range error).
std::unique_ptr<TMemoryStream> MemoryStreamFromByteRange(std::span<const uint8_t> bytes, size_t index, size_t count);
// The whole content of a memory stream (empty for an empty stream).
TBytes MemoryStreamToBytes(const TMemoryStream& stream);

}  // namespace Vexilo
