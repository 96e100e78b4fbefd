/*
 * Forwards reads to the source and tracks the position itself. The size is never asked for again,
 * so the source must not be moved or resized by others meanwhile.
 */
#include "Core/streams/BufferedReadStream.h"

#include "Core/base/VexiloException.h"

namespace Vexilo {

TBufferedReadStream::TBufferedReadStream(TStream& source)
    : source_(source), size_(source.GetSize()), position_(source.GetPosition()) {}

int64_t TBufferedReadStream::Read(void* buffer, int64_t count) {
  const int64_t n = source_.Read(buffer, count);
  // Advances by the bytes delivered, not requested, so short reads stay in step.
  position_ += n;
  return n;
}

int64_t TBufferedReadStream::Write(const void*, int64_t) { throw EVexiloException(u"Internal Error"); }

void TBufferedReadStream::SetSize(int64_t) { throw EVexiloException(u"Internal Error"); }

int64_t TBufferedReadStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (offset == 0 && origin == TSeekOrigin::Current) return position_;
  position_ = source_.Seek(offset, origin);
  return position_;
}

}  // namespace Vexilo
