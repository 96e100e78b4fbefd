#include "Core/streams/FileReadStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Vexilo {

namespace {

// Large enough that a compound file's sectors, which mostly follow each other, cost one read per
// sixteen 4 KiB sectors; small enough to stay out of the open's peak.
constexpr int64_t kBlockSize = 65536;

}  // namespace

std::unique_ptr<TFileReadStream> TFileReadStream::Open(const std::string& path, TFileRead& status) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    status = TFileRead::CannotOpen;
    return nullptr;
  }
  std::unique_ptr<TFileReadStream> stream(new TFileReadStream(descriptor));
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
    status = TFileRead::CannotRead;
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    status = stream->LoadToEnd();
    return status == TFileRead::Done ? std::move(stream) : nullptr;
  }
  stream->size_ = int64_t(info.st_size);
  status = TFileRead::Done;
  return stream;
}

TFileReadStream::~TFileReadStream() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

int64_t TFileReadStream::ReadAt(int64_t offset, uint8_t* out, int64_t count) const {
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(descriptor_, out + done, size_t(count - done), off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

std::span<const uint8_t> TFileReadStream::HeldBytes() const {
  return whole_ ? std::span<const uint8_t>(whole_.data(), size_t(size_)) : std::span<const uint8_t>();
}

TFileRead TFileReadStream::LoadWhole() {
  if (whole_) return TFileRead::Done;
  // A package of megabytes goes into huge pages: read into fresh 4 KiB pages, its copy costs a page
  // fault for every 4 KiB, which on a loaded or virtual machine takes longer than the copy itself.
  TLargeBuffer bytes(size_t(std::max<int64_t>(size_, 1)));
  if (ReadAt(0, bytes.data(), size_) != size_) return TFileRead::CannotRead;
  whole_ = std::move(bytes);
  block_.reset();
  blockSize_ = 0;
  return TFileRead::Done;
}

// A pipe or device: its bytes are what it gives to its end.
TFileRead TFileReadStream::LoadToEnd() {
  TBytes bytes;
  uint8_t block[kBlockSize];
  for (;;) {
    const ssize_t n = ::read(descriptor_, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return TFileRead::CannotRead;
    if (n == 0) break;
    bytes.insert(bytes.end(), block, block + n);
  }
  size_ = int64_t(bytes.size());
  whole_ = TLargeBuffer(std::max<size_t>(bytes.size(), 1));
  std::copy(bytes.begin(), bytes.end(), whole_.data());
  return TFileRead::Done;
}

int64_t TFileReadStream::Read(void* buffer, int64_t count) {
  count = std::min(count, size_ - position_);
  if (count <= 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  if (whole_) {
    std::memcpy(out, whole_.data() + position_, size_t(count));
    position_ += count;
    return count;
  }
  int64_t done = 0;
  while (done < count) {
    const int64_t at = position_ + done;
    if (at >= blockStart_ && at < blockStart_ + blockSize_) {
      const int64_t take = std::min(count - done, blockStart_ + blockSize_ - at);
      std::memcpy(out + done, block_.get() + (at - blockStart_), size_t(take));
      done += take;
      continue;
    }
    if (count - done >= kBlockSize) {
      // A large read goes straight into the caller's buffer.
      const int64_t n = ReadAt(at, out + done, count - done);
      done += n;
      break;
    }
    if (!block_) block_.reset(new uint8_t[kBlockSize]);
    blockStart_ = at;
    blockSize_ = ReadAt(at, block_.get(), std::min(kBlockSize, size_ - at));
    if (blockSize_ == 0) break;  // the file became shorter
  }
  position_ += done;
  return done;
}

int64_t TFileReadStream::Seek(int64_t offset, TSeekOrigin origin) {
  position_ = SeekTarget(offset, origin, position_, size_);
  return position_;
}

}  // namespace Vexilo
