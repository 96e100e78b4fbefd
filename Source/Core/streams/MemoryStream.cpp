/*
 * Keeps a stream's content in one byte array with a single position that reads, writes and seeks
 * share. Reads stop at the end of the content, while a write reaching past it grows the array
 * first. A seek may land beyond the end; the content then grows at the next write there, not at
 * the seek. The free functions build such streams from copies of byte spans.
 */
#include "Core/streams/MemoryStream.h"

#include <cstring>

#include "Core/base/VexiloException.h"

namespace Vexilo {

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  const int64_t size = GetSize();
  // A seek can leave the position past the end, so this test must come before the subtraction
  // below, which would otherwise go negative.
  if (count <= 0 || position_ >= size) return 0;
  const int64_t n = count < size - position_ ? count : size - position_;
  std::memcpy(buffer, data_.data() + position_, size_t(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // Tested before adding, because the signed sum itself would overflow.
  if (count > INT64_MAX - position_) throw ERangeError(u"Stream write past the largest size");
  const int64_t end = position_ + count;
  // Overwriting inside the content keeps the size: with 10 bytes held, 5 written at position 2
  // leave 10, but 5 written at position 8 make 13.
  if (end > GetSize()) data_.resize(size_t(end));
  std::memmove(data_.data() + position_, buffer, size_t(count));
  position_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  position_ = SeekedPosition(offset, origin, position_, GetSize());
  return position_;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw ERangeError(u"Negative stream size");
  data_.resize(size_t(size));
  if (position_ > size) position_ = size;
}

TBytes TMemoryStream::TakeBytes() {
  TBytes bytes = std::move(data_);
  // A moved-from array has no promised content, so it is emptied explicitly, and the position
  // returns to 0 with it.
  Clear();
  return bytes;
}

void TMemoryStream::Clear() {
  TBytes().swap(data_);
  position_ = 0;
}

std::unique_ptr<TMemoryStream> MemoryStreamFromBytes(std::span<const uint8_t> bytes) {
  if (bytes.empty()) throw ERangeError(u"Range check error: empty byte array");
  return std::make_unique<TMemoryStream>(TBytes(bytes.begin(), bytes.end()));
}

std::unique_ptr<TMemoryStream> MemoryStreamFromByteRange(std::span<const uint8_t> bytes, size_t index, size_t count) {
  // Subtracting after the index test cannot wrap, whereas index + count could. Of 10 bytes, index
  // 8 with count 3 fails since 2 < 3; index 10 with count 0 passes and gives an empty stream.
  if (index > bytes.size() || bytes.size() - index < count) RaiseByteRangeError(index, count, bytes.size());
  return std::make_unique<TMemoryStream>(TBytes(bytes.begin() + ptrdiff_t(index), bytes.begin() + ptrdiff_t(index + count)));
}

TBytes MemoryStreamToBytes(const TMemoryStream& stream) { return stream.Bytes(); }

}  // namespace Vexilo
