#pragma once
// A read-only stream over bytes that someone else owns and keeps alive (embedded data, a buffer
// already in memory): reading it copies nothing up front.

#include <cstdint>

#include "Core/streams/ReadOnlyStream.h"

namespace Vexilo {

class TReadOnlyMemoryStream : public TReadOnlyStream {
 public:
  TReadOnlyMemoryStream(const void* data, int64_t count) : data_(static_cast<const uint8_t*>(data)), size_(count) {}

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return size_; }

 private:
  const uint8_t* data_;
  int64_t size_;
  int64_t position_ = 0;
};

}  // namespace Vexilo
