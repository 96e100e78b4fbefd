#pragma once
// A write wrapper that gathers the many small writes of a sequential writer into 1024-byte blocks.
// Writes of more than 512 bytes go straight through; every seek writes the block out first.

#include <cstdint>

#include "Core/streams/Stream.h"

namespace Vexilo {

class TBufferedWriteStream : public TStream {
 public:
  // Starts at the stream's position and size; the stream is not owned.
  explicit TBufferedWriteStream(TStream& target);
  // Writes out the block when Flush was not called; errors are lost then, so callers call Flush.
  ~TBufferedWriteStream() override;
  TBufferedWriteStream(const TBufferedWriteStream&) = delete;
  TBufferedWriteStream& operator=(const TBufferedWriteStream&) = delete;

  // Raises "Internal error".
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return size_; }
  void SetSize(int64_t size) override;
  void Flush();

 private:
  static constexpr int64_t kBlockSize = 1024;
  static constexpr int64_t kDirectWrite = 512;

  TStream& target_;
  int64_t size_;
  int64_t position_;
  uint8_t block_[kBlockSize];
  int64_t filled_ = 0;
};

}  // namespace Vexilo
