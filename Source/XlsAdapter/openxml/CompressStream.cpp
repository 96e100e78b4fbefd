#include "XlsAdapter/openxml/CompressStream.h"

#include <zlib.h>

#include <algorithm>

#include "Core/base/VexiloException.h"

namespace Vexilo {

struct TXCompressStream::TDeflater {
  z_stream z{};
  bool open = false;
  ~TDeflater() {
    if (open) deflateEnd(&z);
  }
};

TXCompressStream::TXCompressStream(TStream& archive, int64_t dataStart)
    : TZipEntryWriteStream(dataStart), archive_(archive), deflater_(std::make_unique<TDeflater>()) {
  output_.resize(64 * 1024);
  if (deflateInit2(&deflater_->z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw EPlatformError(u"Compression error");
  }
  deflater_->open = true;
}

TXCompressStream::~TXCompressStream() = default;

// Runs deflate over the pending input and appends what it produces to the archive.
void TXCompressStream::Deflate(int flush) {
  z_stream& z = deflater_->z;
  for (;;) {
    z.next_out = output_.data();
    z.avail_out = static_cast<uInt>(output_.size());
    const int rc = deflate(&z, flush);
    if (rc == Z_STREAM_ERROR) throw EPlatformError(u"Compression error");
    const int64_t produced = static_cast<int64_t>(output_.size() - z.avail_out);
    if (produced > 0) {
      if (archive_.GetPosition() != dataStart_ + written_) archive_.SetPosition(dataStart_ + written_);
      WriteStreamBuffer(archive_, output_.data(), produced);
      written_ += produced;
    }
    if (flush == Z_FINISH ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0)) return;
  }
}

int64_t TXCompressStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  if (finished_) throw EPlatformError(u"Stream write error");
  AddToCrc(buffer, count);
  z_stream& z = deflater_->z;
  auto* bytes = static_cast<const Bytef*>(buffer);
  int64_t left = count;
  while (left > 0) {
    const uInt n = static_cast<uInt>(std::min<int64_t>(left, 1 << 30));
    z.next_in = const_cast<Bytef*>(bytes);
    z.avail_in = n;
    Deflate(Z_NO_FLUSH);
    bytes += n;
    left -= n;
  }
  count_ += count;
  return count;
}

int64_t TXCompressStream::Seek(int64_t offset, TSeekOrigin origin) {
  CheckSeek(offset, origin, written_, written_);
  return written_;
}

void TXCompressStream::Finish() {
  if (finished_) return;
  finished_ = true;
  deflater_->z.avail_in = 0;
  Deflate(Z_FINISH);
}

}  // namespace Vexilo
