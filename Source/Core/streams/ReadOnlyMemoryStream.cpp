/*
 * Copies out of a borrowed buffer from the current position, shortening a read at the end; seeks
 * go through the base class's range check, so the position stays between 0 and the size.
 */
#include "Core/streams/ReadOnlyMemoryStream.h"

#include <cstring>

namespace Vexilo {

int64_t TReadOnlyMemoryStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || position_ >= size_) return 0;
  const int64_t n = count < size_ - position_ ? count : size_ - position_;
  std::memcpy(buffer, data_ + position_, size_t(n));
  position_ += n;
  return n;
}

int64_t TReadOnlyMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  position_ = SeekTarget(offset, origin, position_, size_);
  return position_;
}

}  // namespace Vexilo
