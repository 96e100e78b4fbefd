#include "XlsAdapter/openxml/DecompressStream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "Core/errors/CoreErrors.h"
#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {

constexpr size_t kInputChunk = 64 * 1024;

}  // namespace

struct TXDecompressStream::TInflater {
  z_stream z{};
  bool open = false;
  ~TInflater() {
    if (open) inflateEnd(&z);
  }
};

TXDecompressStream::TXDecompressStream(TStream& archive, int64_t dataStart, int64_t compressedSize,
                                       int64_t uncompressedSize, uint32_t expectedCrc)
    : archive_(archive),
      dataStart_(dataStart),
      compressedSize_(compressedSize),
      size_(uncompressedSize),
      expectedCrc_(expectedCrc),
      inflater_(std::make_unique<TInflater>()) {
  input_.resize(static_cast<size_t>(std::min<int64_t>(kInputChunk, std::max<int64_t>(compressedSize, 1))));
  if (inflateInit2(&inflater_->z, -MAX_WBITS) != Z_OK) throw EPlatformError(u"Decompression error");
  inflater_->open = true;
}

TXDecompressStream::~TXDecompressStream() = default;

void TXDecompressStream::Restart() {
  inflateReset(&inflater_->z);
  inflater_->z.avail_in = 0;
  consumed_ = 0;
  position_ = 0;
  crc_ = 0;
  ended_ = false;
}

// Takes the next piece of compressed data from the archive, where this entry left off.
void TXDecompressStream::ReadInput() {
  const int64_t n = std::min<int64_t>(static_cast<int64_t>(input_.size()), compressedSize_ - consumed_);
  if (archive_.GetPosition() != dataStart_ + consumed_) archive_.SetPosition(dataStart_ + consumed_);
  ReadStreamBuffer(archive_, input_.data(), n);
  consumed_ += n;
  inflater_->z.next_in = input_.data();
  inflater_->z.avail_in = static_cast<uInt>(n);
}

// All declared bytes have been handed out: the deflate data must end here, with nothing more in it,
// and the bytes must match the CRC.
void TXDecompressStream::CheckEnd() {
  z_stream& z = inflater_->z;
  while (!ended_) {
    uint8_t probe;
    z.next_out = &probe;
    z.avail_out = 1;
    // The end marker may already be in hand: inflate is asked once more before more input is read.
    if (z.avail_in == 0 && consumed_ < compressedSize_) ReadInput();
    const int rc = inflate(&z, Z_NO_FLUSH);
    if (z.avail_out == 0 || (rc != Z_OK && rc != Z_STREAM_END)) RaiseCoreError(VxlErr::InvalidZipFile);
    ended_ = rc == Z_STREAM_END;
  }
  if (crc_ != expectedCrc_) RaiseCoreError(VxlErr::InvalidZipFile);
}

int64_t TXDecompressStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || position_ >= size_) return 0;
  count = std::min(count, size_ - position_);
  z_stream& z = inflater_->z;
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    if (ended_) RaiseCoreError(VxlErr::InvalidZipFile);  // ended before its declared size
    // Inflate may still hold output when all input is in: it is asked before more is read.
    if (z.avail_in == 0 && consumed_ < compressedSize_) ReadInput();
    const uInt room = static_cast<uInt>(std::min<int64_t>(count - done, 1 << 30));
    z.next_out = out + done;
    z.avail_out = room;
    const int rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) RaiseCoreError(VxlErr::InvalidZipFile);
    const uInt produced = room - z.avail_out;
    crc_ = static_cast<uint32_t>(crc32(crc_, out + done, produced));
    done += produced;
    ended_ = rc == Z_STREAM_END;
    // No progress although input was there, or none is left: damaged or cut-off data.
    if (rc == Z_BUF_ERROR && (z.avail_in != 0 || consumed_ >= compressedSize_)) RaiseCoreError(VxlErr::InvalidZipFile);
  }
  position_ += done;
  if (position_ == size_) CheckEnd();
  return done;
}

int64_t TXDecompressStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t target = SeekTarget(offset, origin, position_, size_);
  if (target < position_) Restart();
  uint8_t skip[4096];
  while (position_ < target) Read(skip, std::min<int64_t>(sizeof skip, target - position_));
  return position_;
}

}  // namespace Vexilo
