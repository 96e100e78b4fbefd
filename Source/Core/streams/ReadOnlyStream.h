#pragma once
// The base of streams that can only be read: writing or resizing raises a platform error, and
// seeking stays within the data ("Trying to read after the end of the stream." past either end).

#include <cstdint>

#include "Core/streams/Stream.h"

namespace Vexilo {

class TReadOnlyStream : public TStream {
 public:
  int64_t Write(const void* buffer, int64_t count) override;
  void SetSize(int64_t size) override;

 protected:
  // The position a seek asks for, checked against 0 .. size.
  static int64_t SeekTarget(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size);
};

}  // namespace Vexilo
