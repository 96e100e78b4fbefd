/*
 * Packs metafile bytes into zlib streams and unpacks stored ones, writing to a TStream through a
 * small fixed buffer instead of building the result in memory. The zlib framing is made by hand
 * around a raw deflate. CompressMetafile picks the start offset and hands over to Compress;
 * WriteMetafile puts a placeable header before a WMF, then either calls Decompress or copies the
 * data. No state is kept between calls.
 */
#include "XlsAdapter/drawing/Compressor.h"

#include <zlib.h>

#include <array>
#include <cstring>

#include "Core/base/VexiloException.h"
#include "Core/streams/Stream.h"

namespace Vexilo {

namespace {

constexpr size_t kOutputBuffer = 4192;
// Counted from the start of the 34-byte metafile header: 4 bytes of size, 16 of bounds, 8 of point
// size and 4 of saved size come before it.
constexpr size_t kCompressionOffset = 32;
constexpr size_t kPlaceableHeaderSize = 22;

void Put(TStream& stream, const void* data, size_t count) { WriteStreamBuffer(stream, data, int64_t(count)); }

// The 22-byte placeable header of a WMF: key, handle 0, bounds, 96 units an inch, checksum.
std::array<uint8_t, kPlaceableHeaderSize> PlaceableHeader(std::span<const uint8_t> bytes, size_t headerOffset) {
  std::array<uint8_t, kPlaceableHeaderSize> header{};
  PutUInt32At(header, 0, kPlaceableMetafileKey);
  const int16_t fallback[4] = {0, 0, 4095, 4095};
  for (size_t i = 0; i < 4; ++i) {
    // The bounds are 32-bit values after the 4-byte size, cut here to their low 16 bits: with
    // headerOffset 0 they come from 4, 8, 12 and 16 and go to 6, 8, 10 and 12. One that would run
    // past the end takes its fallback.
    const size_t at = headerOffset + 4 + 4 * i;
    const uint16_t value = at + 4 <= bytes.size() ? uint16_t(GetUInt32At(bytes, at)) : uint16_t(fallback[i]);
    PutUInt16At(header, 6 + 2 * i, value);
  }
  PutUInt16At(header, 14, 96);
  uint16_t checksum = 0;
  // XOR of the ten 16-bit words in bytes 0 to 19, so the other fields must be set before this.
  for (size_t i = 0; i < 10; ++i) checksum ^= GetUInt16At(header, 2 * i);
  PutUInt16At(header, 20, checksum);
  return header;
}

}  // namespace

void TCompressor::Compress(std::span<const uint8_t> bytes, size_t offset, TStream& stream) {
  if (offset > bytes.size()) throw ERangeError(u"Compress offset out of range");
  const std::span<const uint8_t> data = bytes.subspan(offset);
  const uint8_t zlibHeader[2] = {0x78, 0x9C};
  Put(stream, zlibHeader, 2);
  z_stream z{};
  // Negative window bits ask zlib for a raw deflate, without a header and checksum of its own that
  // would double the ones written here.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw EPlatformError(u"zlib could not start deflating");
  std::array<uint8_t, kOutputBuffer> out{};
  size_t done = 0;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    // zlib counts input in 32 bits: a huge picture is given in pieces.
    const size_t piece = std::min<size_t>(data.size() - done, 1u << 30);
    z.next_in = const_cast<Bytef*>(data.data() + done);
    z.avail_in = uInt(piece);
    // Z_FINISH goes only with the last piece. Empty data finishes on the first pass with a piece
    // of 0, so it still gives a complete stream.
    const int flush = done + piece == data.size() ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      result = deflate(&z, flush);
      if (result == Z_STREAM_ERROR) {
        deflateEnd(&z);
        throw EPlatformError(u"zlib could not deflate");
      }
      Put(stream, out.data(), out.size() - z.avail_out);
    } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    done += piece;
  }
  deflateEnd(&z);
  // Starts the sum at 1, so empty data gets the trailer 0, 0, 0, 1.
  uLong adler = adler32(0L, Z_NULL, 0);
  for (size_t at = 0; at < data.size();) {
    const size_t piece = std::min<size_t>(data.size() - at, 1u << 30);
    adler = adler32(adler, data.data() + at, uInt(piece));
    at += piece;
  }
  const uint8_t trailer[4] = {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)};
  Put(stream, trailer, 4);
}

int64_t TCompressor::Decompress(std::span<const uint8_t> bytes, size_t offset, TStream& stream, int64_t maxSize) {
  // The two zlib header bytes are skipped; a stream too short to hold them inflates to nothing.
  if (offset > bytes.size() || bytes.size() - offset < 2 || maxSize <= 0) return 0;
  const std::span<const uint8_t> data = bytes.subspan(offset + 2);
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return 0;
  std::array<uint8_t, kOutputBuffer> out{};
  int64_t written = 0;
  size_t done = 0;
  int result = Z_OK;
  while (result == Z_OK && written < maxSize) {
    if (z.avail_in == 0) {
      const size_t piece = std::min<size_t>(data.size() - done, 1u << 30);
      if (piece == 0) break;
      z.next_in = const_cast<Bytef*>(data.data() + done);
      z.avail_in = uInt(piece);
      done += piece;
    }
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    result = inflate(&z, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END) break;  // damaged data: what came out so far
    // With maxSize 5000 the first full buffer writes 4192 bytes and the second is cut to 808.
    const int64_t n = std::min<int64_t>(int64_t(out.size() - z.avail_out), maxSize - written);
    Put(stream, out.data(), size_t(n));
    written += n;
  }
  inflateEnd(&z);
  return written;
}

void TCompressor::CompressMetafile(std::span<const uint8_t> bytes, TStream& stream, bool keepPlaceableHeader) {
  const bool placeable = bytes.size() >= 5 && GetUInt32At(bytes, 0) == kPlaceableMetafileKey;
  // Data that has the key but fewer than 22 bytes is compressed whole, which also keeps the offset
  // inside Compress's range check.
  Compress(bytes, placeable && !keepPlaceableHeader && bytes.size() >= kPlaceableHeaderSize ? kPlaceableHeaderSize : 0,
           stream);
}

void TCompressor::WriteMetafile(std::span<const uint8_t> bytes, size_t headerOffset, TStream& stream, bool enhanced) {
  if (!enhanced) {
    const auto header = PlaceableHeader(bytes, headerOffset);
    Put(stream, header.data(), header.size());
  }
  const size_t dataStart = headerOffset + kMetafileHeaderSize;
  // Also keeps the read of the compression byte below in range, since 32 is less than 34.
  if (dataStart > bytes.size()) return;
  const bool compressed = bytes[headerOffset + kCompressionOffset] == 0;
  if (compressed) {
    Decompress(bytes, dataStart, stream, int64_t(GetUInt32At(bytes, headerOffset)));
    return;
  }
  Put(stream, bytes.data() + dataStart, bytes.size() - dataStart);
}

}  // namespace Vexilo
