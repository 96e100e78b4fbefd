#pragma once
// Raw deflate (no zlib or gzip wrapper) of one piece of a zip entry's data as the continuation of the
// data before it, so that pieces deflated apart join into one deflate stream, by ISA-L: its level 3
// by default, its level 1 at the fast level (DeflateLevel.h).
//
// Also the CRC-32 of zip entries (ISA-L's folded CRC: the same value as zlib's in a tenth of its work).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "XlsAdapter/openxml/DeflateLevel.h"

namespace Vexilo {

class TBlockDeflater {
 public:
  static std::unique_ptr<TBlockDeflater> Create(TDeflateLevel level);
  virtual ~TBlockDeflater() = default;

  // Deflates data as the continuation of dictionary (its last 32 KiB count) into the front of out and
  // returns how many bytes it took. Not last: the output ends on a byte boundary with an empty stored
  // block, more to follow; last: it ends the stream. out only grows: a buffer used again is not
  // cleared for every piece. Raises EPlatformError "Compression error" when the library fails.
  virtual size_t Deflate(std::span<const uint8_t> dictionary, std::span<const uint8_t> data, bool last,
                         std::vector<uint8_t>& out) = 0;
};

// The zip CRC-32 of data continuing crc (0 to start); the reader checks entries with it too.
uint32_t ZipCrc32(uint32_t crc, const void* data, size_t count);

}  // namespace Vexilo
