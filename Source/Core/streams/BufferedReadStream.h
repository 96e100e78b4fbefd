#pragma once
// A read wrapper that answers the position and size questions the zip and compound-file readers
// ask very often without going to the caller's stream. Reads go straight through.

#include "Core/streams/Stream.h"

namespace Vexilo {

class TBufferedReadStream : public TStream {
 public:
  // Takes the stream's size and position once; the stream is not owned.
  explicit TBufferedReadStream(TStream& source);

  int64_t Read(void* buffer, int64_t count) override;
  // Raises "Internal Error".
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return size_; }
  void SetSize(int64_t size) override;

 private:
  TStream& source_;
  int64_t size_;
  int64_t position_;
};

}  // namespace Vexilo
