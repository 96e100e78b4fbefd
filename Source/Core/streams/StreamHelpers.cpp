/*
 * Moves bytes between streams and caller arrays, whole streams, or single integers. Array ranges
 * are checked before the stream is touched, so a bad range leaves its position alone. Writing goes
 * through WriteStreamBuffer, which repeats partial writes until the count is complete or raises an
 * error.
 */
#include "Core/streams/StreamHelpers.h"

#include "Core/base/VexiloException.h"
#include "Core/errors/CoreErrors.h"

namespace Vexilo {

namespace {

void CheckArrayRange(size_t size, int64_t offset, int64_t count) {
  // Count is compared with what remains after offset, so no sum can overflow; an offset equal to
  // the size is valid with count 0.
  if (offset < 0 || count < 0 || offset > int64_t(size) || count > int64_t(size) - offset)
    throw ERangeError(u"Range check error");
}

}  // namespace

int64_t StreamReadBytesEx(TStream& stream, std::span<uint8_t> bytes, int64_t offset, bool mustFill, int64_t count) {
  CheckArrayRange(bytes.size(), offset, count);
  int64_t done = 0;
  while (done < count) {
    // A stream may deliver less than asked before its end, so reading continues until a call
    // yields nothing.
    const int64_t got = stream.Read(bytes.data() + offset + done, count - done);
    if (got <= 0) break;
    done += got;
  }
  // Whoever needs the bytes learns that they are not there; only a caller that takes what there is
  // gets a short count back.
  if (mustFill && done < count) throw EReadError(FormatErrorMessage(VxlErr::EndOfStream, {count - done}));
  return done;
}

void StreamWriteBytes(TStream& stream, std::span<const uint8_t> bytes, int64_t offset, int64_t count) {
  CheckArrayRange(bytes.size(), offset, count);
  if (count > 0) WriteStreamBuffer(stream, bytes.data() + offset, count);
}

void CopyStreamContents(TStream& source, TStream& destination) {
  uint8_t block[4095];
  // A short block does not end the copy; each block is written with the length actually read.
  for (int64_t got; (got = source.Read(block, sizeof block)) > 0;) WriteStreamBuffer(destination, block, got);
}

void StreamWriteInt32(TStream& stream, int32_t value) {
  // Shifting the unsigned form gives the two's complement bytes: -2 is written as FE FF FF FF.
  const auto bits = uint32_t(value);
  const uint8_t bytes[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
  WriteStreamBuffer(stream, bytes, 4);
}

}  // namespace Vexilo
