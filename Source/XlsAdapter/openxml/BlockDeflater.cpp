#include "XlsAdapter/openxml/BlockDeflater.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {

[[noreturn]] void RaiseCompressionError() { throw EPlatformError(u"Compression error"); }

// The room a piece's output starts with, and what it grows by while the deflater has more to give:
// markup deflates to well under a quarter of itself, and the queued pieces of a large entry each
// keep their output buffer, so it is not sized for data that does not deflate.
size_t OutputRoom(size_t dataSize) { return dataSize / 4 + 1024; }
void GrowOutput(std::vector<uint8_t>& out, size_t used, size_t dataSize) {
  if (out.size() - used < 64) out.resize(out.size() + dataSize / 4 + 64 * 1024);
}

// zlib's raw deflate at its default level, reset for every piece (window bits -15, memory level 8).
class TZlibDeflater final : public TBlockDeflater {
 public:
  TZlibDeflater() {
    if (deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      RaiseCompressionError();
  }
  ~TZlibDeflater() override { deflateEnd(&z_); }
  TZlibDeflater(const TZlibDeflater&) = delete;
  TZlibDeflater& operator=(const TZlibDeflater&) = delete;

  size_t Deflate(std::span<const uint8_t> dictionary, std::span<const uint8_t> data, bool last,
                 std::vector<uint8_t>& out) override {
    if (deflateReset(&z_) != Z_OK) RaiseCompressionError();
    if (!dictionary.empty() && deflateSetDictionary(&z_, dictionary.data(), uInt(dictionary.size())) != Z_OK)
      RaiseCompressionError();
    z_.next_in = const_cast<Bytef*>(data.data());
    z_.avail_in = uInt(data.size());
    if (out.size() < OutputRoom(data.size())) out.resize(OutputRoom(data.size()));
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    size_t used = 0;
    for (;;) {
      GrowOutput(out, used, data.size());
      z_.next_out = out.data() + used;
      z_.avail_out = uInt(out.size() - used);
      const int rc = deflate(&z_, flush);
      if (rc == Z_STREAM_ERROR) RaiseCompressionError();
      used = out.size() - z_.avail_out;
      if (last ? rc == Z_STREAM_END : (z_.avail_in == 0 && z_.avail_out != 0)) break;
    }
    return used;
  }

 private:
  z_stream z_{};
};

// ISA-L's level 1: a hash of recent positions, and Huffman codes made for each run of tokens it
// gathers in its level buffer. The stream's state (about 80 KiB) and that buffer are kept for the
// next piece. The small buffer (84 KiB, 16 Ki tokens) takes the same work as the default one of
// 276 KiB and, its codes made for shorter runs, a few bytes fewer on a chart's points.
class TIgzipDeflater final : public TBlockDeflater {
 public:
  TIgzipDeflater() : z_(std::make_unique<isal_zstream>()), levelBuffer_(ISAL_DEF_LVL1_SMALL) {}

  size_t Deflate(std::span<const uint8_t> dictionary, std::span<const uint8_t> data, bool last,
                 std::vector<uint8_t>& out) override {
    isal_zstream& z = *z_;
    isal_deflate_init(&z);
    z.level = 1;
    z.level_buf = levelBuffer_.data();
    z.level_buf_size = uint32_t(levelBuffer_.size());
    z.gzip_flag = IGZIP_DEFLATE;
    z.flush = SYNC_FLUSH;
    z.end_of_stream = last ? 1 : 0;
    if (!dictionary.empty() &&
        isal_deflate_set_dict(&z, const_cast<uint8_t*>(dictionary.data()), uint32_t(dictionary.size())) != COMP_OK)
      RaiseCompressionError();
    z.next_in = const_cast<uint8_t*>(data.data());
    z.avail_in = uint32_t(data.size());
    if (out.size() < OutputRoom(data.size())) out.resize(OutputRoom(data.size()));
    size_t used = 0;
    for (;;) {
      GrowOutput(out, used, data.size());
      z.next_out = out.data() + used;
      z.avail_out = uint32_t(out.size() - used);
      if (isal_deflate(&z) != COMP_OK) RaiseCompressionError();
      used = out.size() - z.avail_out;
      // A sync flush is complete when all input is taken and the next block's header is due.
      if (last ? z.internal_state.state == ZSTATE_END
               : (z.avail_in == 0 && z.internal_state.state == ZSTATE_NEW_HDR))
        break;
    }
    return used;
  }

 private:
  std::unique_ptr<isal_zstream> z_;
  std::vector<uint8_t> levelBuffer_;
};

}  // namespace

std::unique_ptr<TBlockDeflater> TBlockDeflater::Create(TDeflateLevel level) {
  if (level == TDeflateLevel::Fast) return std::make_unique<TIgzipDeflater>();
  return std::make_unique<TZlibDeflater>();
}

uint32_t ZipCrc32(uint32_t crc, const void* data, size_t count) {
  return crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), uint64_t(count));
}

}  // namespace Vexilo
