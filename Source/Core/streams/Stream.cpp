#include "Core/streams/Stream.h"

#include "Core/base/VexiloException.h"

namespace Vexilo {

// Streams such as inflating ones may hand over fewer bytes per call than are left: keep asking
// until the count is complete or the stream has nothing more.
void ReadStreamBuffer(TStream& stream, void* buffer, int64_t count) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  for (int64_t done = 0; done < count;) {
    const int64_t got = stream.Read(bytes + done, count - done);
    if (got <= 0) throw EReadError(u"Stream read error");
    done += got;
  }
}

void WriteStreamBuffer(TStream& stream, const void* buffer, int64_t count) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  for (int64_t done = 0; done < count;) {
    const int64_t put = stream.Write(bytes + done, count - done);
    if (put <= 0) throw EWriteError(u"Stream write error");
    done += put;
  }
}

void WriteByteToStream(TStream& stream, uint8_t value) { WriteStreamBuffer(stream, &value, 1); }

int64_t SeekedPosition(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size) {
  const int64_t base = origin == TSeekOrigin::Begin ? 0 : origin == TSeekOrigin::Current ? position : size;
  if ((offset < 0 && base + offset < 0) || (offset > 0 && offset > INT64_MAX - base))
    throw ERangeError(u"Stream position out of range");
  return base + offset;
}

}  // namespace Vexilo
