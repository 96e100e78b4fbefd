#include "Core/streams/BufferedWriteStream.h"

#include <algorithm>
#include <cstring>

#include "Core/base/VexiloException.h"

namespace Vexilo {

TBufferedWriteStream::TBufferedWriteStream(TStream& target)
    : target_(target), size_(target.GetSize()), position_(target.GetPosition()) {}

TBufferedWriteStream::~TBufferedWriteStream() {
  try {
    Flush();
  } catch (...) {
    // Destructors never throw; callers that need the error call Flush.
  }
}

int64_t TBufferedWriteStream::Read(void*, int64_t) { throw EVexiloException(u"Internal error"); }

void TBufferedWriteStream::Flush() {
  if (filled_ == 0) return;
  const int64_t n = filled_;
  filled_ = 0;
  WriteStreamBuffer(target_, block_, n);
}

// The block only ever holds bytes appended at the end of the data, so the target's position is the
// tracked position less what the block holds. Both the position and the size follow every write.
int64_t TBufferedWriteStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  if (count > kDirectWrite) {
    Flush();
    WriteStreamBuffer(target_, bytes, count);
    position_ += count;
    size_ = std::max(size_, position_);
    return count;
  }
  int64_t done = 0;
  if (position_ < size_) {
    // Bytes that already exist are overwritten in place (the block is empty after the last seek).
    const int64_t n = std::min(count, size_ - position_);
    WriteStreamBuffer(target_, bytes, n);
    position_ += n;
    done = n;
  }
  while (done < count) {
    const int64_t n = std::min(count - done, kBlockSize - filled_);
    std::memcpy(block_ + filled_, bytes + done, static_cast<size_t>(n));
    filled_ += n;
    done += n;
    position_ += n;
    if (filled_ == kBlockSize) Flush();
  }
  size_ = std::max(size_, position_);
  return count;
}

int64_t TBufferedWriteStream::Seek(int64_t offset, TSeekOrigin origin) {
  Flush();
  const int64_t base = origin == TSeekOrigin::Begin ? 0 : origin == TSeekOrigin::Current ? position_ : size_;
  position_ = target_.Seek(base + offset, TSeekOrigin::Begin);
  return position_;
}

void TBufferedWriteStream::SetSize(int64_t size) {
  Flush();
  target_.SetSize(size);
  size_ = size;
  if (position_ > size_) position_ = target_.Seek(size_, TSeekOrigin::Begin);
}

}  // namespace Vexilo
