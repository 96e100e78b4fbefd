/*
 * Gathers consecutive small writes in one buffer and sends them to a file descriptor at explicit
 * offsets. The stream's position is its own field, so seeking neither touches the descriptor's
 * offset nor flushes. The buffer covers one unbroken run from bufferStart_; a write elsewhere, a
 * read or a resize sends it out first.
 */
#include "Core/streams/FileWriteStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Core/base/Utf.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {

[[noreturn]] void RaiseWriteError(int error) {
  throw EWriteError(u"Error writing file: " + FromUtf8(std::strerror(error)));
}

}  // namespace

TFileWriteStream::TFileWriteStream(int descriptor) : descriptor_(descriptor) {
  struct stat status {};
  if (fstat(descriptor_, &status) != 0) RaiseWriteError(errno);
  fileSize_ = int64_t(status.st_size);
}

TFileWriteStream::~TFileWriteStream() {
  try {
    Flush();
  } catch (...) {
    // Destructors never throw; callers that need the error call Flush.
  }
}

void TFileWriteStream::WriteAt(int64_t offset, const uint8_t* bytes, int64_t count) {
  while (count > 0) {
    const ssize_t n = pwrite(descriptor_, bytes, size_t(count), off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    // A write that accepts nothing is reported as a full disk, as retrying it could loop forever.
    if (n <= 0) RaiseWriteError(n < 0 ? errno : ENOSPC);
    bytes += n;
    offset += n;
    count -= n;
    // Updated after each part, so the size still counts what was written if a later part fails.
    fileSize_ = std::max(fileSize_, offset);
  }
}

void TFileWriteStream::Flush() {
  if (filled_ == 0) return;
  const int64_t n = filled_;
  // Emptied before writing, so after a failure the destructor's Flush does not try the same bytes
  // again.
  filled_ = 0;
  WriteAt(bufferStart_, buffer_.get(), n);
}

int64_t TFileWriteStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // Keeps position_ + count from overflowing.
  if (count > INT64_MAX - position_) throw ERangeError(u"Stream write past the largest size");
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  // Only bytes that continue the buffer's are gathered; a write elsewhere sends the buffer first.
  if (filled_ > 0 && position_ != bufferStart_ + filled_) Flush();
  // A write that fills the buffer exactly stays in it until the next write or flush.
  if (filled_ + count > kBufferSize) {
    Flush();
    if (count >= kBufferSize) {
      WriteAt(position_, bytes, count);
      position_ += count;
      return count;
    }
  }
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<uint8_t[]>(size_t(kBufferSize));
  if (filled_ == 0) bufferStart_ = position_;
  std::memcpy(buffer_.get() + filled_, bytes, size_t(count));
  filled_ += count;
  position_ += count;
  return count;
}

int64_t TFileWriteStream::Read(void* buffer, int64_t count) {
  // The file must hold the gathered bytes before pread can return them.
  Flush();
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = pread(descriptor_, out + done, size_t(count - done), off_t(position_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  position_ += done;
  return done;
}

int64_t TFileWriteStream::Seek(int64_t offset, TSeekOrigin origin) {
  position_ = SeekedPosition(offset, origin, position_, GetSize());
  return position_;
}

// Counts bytes not yet written: a 100-byte file with 30 buffered from 90 has size 120, with 5
// buffered still 100.
int64_t TFileWriteStream::GetSize() { return filled_ > 0 ? std::max(fileSize_, bufferStart_ + filled_) : fileSize_; }

void TFileWriteStream::SetSize(int64_t size) {
  if (size < 0) throw ERangeError(u"Negative stream size");
  // Buffered bytes written after the cut could lengthen the file again.
  Flush();
  if (ftruncate(descriptor_, off_t(size)) != 0) RaiseWriteError(errno);
  fileSize_ = size;
  if (position_ > size) position_ = size;
}

}  // namespace Vexilo
