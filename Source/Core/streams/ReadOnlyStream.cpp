/*
 * Rejects writes and resizing with EWriteError, and gives derived streams a bounds check for their
 * seeks.
 */
#include "Core/streams/ReadOnlyStream.h"

#include "Core/errors/CoreErrors.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

int64_t TReadOnlyStream::Write(const void*, int64_t) { throw EWriteError(u"Stream write error: the stream is read-only"); }

void TReadOnlyStream::SetSize(int64_t) { throw EWriteError(u"Stream write error: the stream is read-only"); }

int64_t TReadOnlyStream::SeekTarget(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size) {
  const int64_t base = origin == TSeekOrigin::Begin ? 0 : origin == TSeekOrigin::Current ? position : size;
  // Compares the offset with the distance to either end: at position 4 of 10, offsets -4 to 6
  // pass, the end itself included.
  if (offset < -base || offset > size - base) RaiseCoreError(VxlErr::ReadPastEndOfStream);
  return base + offset;
}

}  // namespace Vexilo
