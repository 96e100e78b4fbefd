#include "XlsAdapter/openxml/BlockDeflater.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include "Core/base/VexiloException.h"

namespace Vexilo {

namespace {

[[noreturn]] void RaiseCompressionError() { throw EPlatformError(u"Compression error"); }

// The room a piece's output starts with, and what it grows by while the deflater has more to give:
// markup deflates to well under a quarter of itself, and the queued pieces of a large entry each
// keep their output buffer, so it is not sized for data that does not deflate. The deflater is
// given this room whatever the buffer already holds: where the data does not deflate, how it cuts
// its stored blocks follows the room it is given, and a buffer used again has the size its earlier
// pieces left, so the same data would give other bytes.
size_t OutputRoom(size_t dataSize) { return dataSize / 4 + 1024; }
void GrowRoom(std::vector<uint8_t>& out, size_t& room, size_t used, size_t dataSize) {
  if (room - used < 64) room += dataSize / 4 + 64 * 1024;
  if (out.size() < room) out.resize(room);
}

// ISA-L's deflate at a level: a hash of recent positions (level 3 searches it harder), and Huffman
// codes made for each run of tokens it gathers in its level buffer. The stream's state (about 80 KiB)
// and that buffer are kept for the next piece.
class TIgzipDeflater final : public TBlockDeflater {
 public:
  TIgzipDeflater(uint32_t level, size_t levelBufferSize)
      : z_(std::make_unique<isal_zstream>()), level_(level), levelBuffer_(levelBufferSize) {}

  size_t Deflate(std::span<const uint8_t> dictionary, std::span<const uint8_t> data, bool last,
                 std::vector<uint8_t>& out) override {
    isal_zstream& z = *z_;
    isal_deflate_init(&z);
    z.level = level_;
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
    size_t room = OutputRoom(data.size());
    size_t used = 0;
    for (;;) {
      GrowRoom(out, room, used, data.size());
      z.next_out = out.data() + used;
      z.avail_out = uint32_t(room - used);
      if (isal_deflate(&z) != COMP_OK) RaiseCompressionError();
      used = room - z.avail_out;
      // A sync flush is complete when all input is taken and the next block's header is due.
      if (last ? z.internal_state.state == ZSTATE_END
               : (z.avail_in == 0 && z.internal_state.state == ZSTATE_NEW_HDR))
        break;
    }
    return used;
  }

 private:
  std::unique_ptr<isal_zstream> z_;
  uint32_t level_;
  std::vector<uint8_t> levelBuffer_;
};

}  // namespace

// The default is ISA-L's level 3, against zlib's level 6 (what saves used before) on a 1,000,000-cell
// sheet part a seventh of the work for 12.7% more bytes, on the parts of real workbooks 5% more.
// The fast level 1 on a chart's cached points: a fourteenth of zlib's work for a tenth more bytes.
// Level 1's small buffer (16 Ki tokens) takes the same work as the default one and, its codes made
// for shorter runs, writes a few bytes fewer on a chart's points; level 3 gains 0.1% with the
// default buffer (64 Ki tokens).
std::unique_ptr<TBlockDeflater> TBlockDeflater::Create(TDeflateLevel level) {
  if (level == TDeflateLevel::Fast) return std::make_unique<TIgzipDeflater>(1, ISAL_DEF_LVL1_SMALL);
  return std::make_unique<TIgzipDeflater>(3, ISAL_DEF_LVL3_DEFAULT);
}

uint32_t ZipCrc32(uint32_t crc, const void* data, size_t count) {
  return crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), uint64_t(count));
}

}  // namespace Vexilo
