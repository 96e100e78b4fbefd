/*
 * Reads and seeks over a block of bytes in memory, and refuses writing and resizing by raising.
 */
#include "Core/base/ReadOnlyMemoryStream.h"

#include <cstring>

#include "Core/base/VexiloException.h"

namespace Vexilo {

int64_t TReadOnlyMemoryStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || position_ >= size_) return 0;
  // Cut to what remains: at position 8 of 10 bytes, a request for 5 gives 2.
  const int64_t n = count < size_ - position_ ? count : size_ - position_;
  std::memcpy(buffer, data_ + position_, size_t(n));
  position_ += n;
  return n;
}

int64_t TReadOnlyMemoryStream::Write(const void*, int64_t) {
  throw EPlatformError(u"Stream write error: the stream is read-only");
}

int64_t TReadOnlyMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == TSeekOrigin::Begin ? 0 : origin == TSeekOrigin::Current ? position_ : size_;
  // Checked before position_ changes, so a refused seek leaves it as it was. A position past the
  // end is accepted; Read then returns 0.
  if ((offset < 0 && base + offset < 0) || (offset > 0 && offset > INT64_MAX - base))
    throw ERangeError(u"Stream position out of range");
  position_ = base + offset;
  return position_;
}

void TReadOnlyMemoryStream::SetSize(int64_t) {
  throw EPlatformError(u"Stream write error: the stream is read-only");
}

}  // namespace Vexilo
