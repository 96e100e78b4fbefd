#pragma once
// The base of the streams through which the zip writer takes an entry's data: each keeps the CRC-32
// and the count of the bytes given to it and knows where its data starts in the archive.

#include <cstdint>

#include "Core/streams/Stream.h"

namespace Vexilo {

class TZipEntryWriteStream : public TStream {
 public:
  uint32_t Crc32() const { return crc_; }
  int64_t UncompressedCount() const { return count_; }
  int64_t DataStart() const { return dataStart_; }
  // Writes out whatever the stream still holds; the entry's data is then complete.
  virtual void Finish() = 0;

  // Entry data is written forward only.
  int64_t Read(void* buffer, int64_t count) override;
  void SetSize(int64_t size) override;

 protected:
  explicit TZipEntryWriteStream(int64_t dataStart) : dataStart_(dataStart) {}
  void AddToCrc(const void* buffer, int64_t count);
  // Allows asking for the position; anything that would move it raises.
  void CheckSeek(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size) const;

  int64_t dataStart_;
  uint32_t crc_ = 0;
  int64_t count_ = 0;
};

}  // namespace Vexilo
