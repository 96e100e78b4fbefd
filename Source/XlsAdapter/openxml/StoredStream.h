#pragma once
// A stored (uncompressed) zip entry read as a window onto the archive stream. Several entry streams
// may be read alternately: each read puts the archive back where this entry left off. Read from
// start to end in one pass, the data is checked against the entry's CRC-32.

#include <cstdint>

#include "Core/streams/ReadOnlyStream.h"

namespace Vexilo {

class TStoredStream : public TReadOnlyStream {
 public:
  TStoredStream(TStream& archive, int64_t dataStart, int64_t size, uint32_t expectedCrc);

  int64_t Read(void* buffer, int64_t count) override;
  // Seeks within 0 .. size; outside "Trying to read after the end of the stream.".
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return size_; }

 private:
  TStream& archive_;
  int64_t dataStart_;
  int64_t size_;
  int64_t offset_ = 0;
  uint32_t expectedCrc_;
  uint32_t crc_ = 0;
  int64_t checkedUpTo_ = 0;  // the CRC covers bytes 0 .. checkedUpTo_
};

}  // namespace Vexilo
