/*
 * Puts a single byte into a stream, raising EPlatformError unless exactly one was written.
 */
#include "Core/base/Stream.h"

#include "Core/base/VexiloException.h"

namespace Vexilo {

void WriteByteToStream(TStream& stream, uint8_t value) {
  if (stream.Write(&value, 1) != 1) throw EPlatformError(u"Stream write error");
}

}  // namespace Vexilo
