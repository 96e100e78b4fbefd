#pragma once
// zlib streams of metafile pictures in the picture store: compressed with the zlib header 0x78 0x9C
// and the Adler-32 of the data (most significant byte first) around a raw deflate; decompressed as a
// raw inflate after the two header bytes, bounded by the size the metafile says it has.

#include <cstdint>
#include <span>

#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

class TStream;

// The key that opens a placeable (Aldus) metafile header.
constexpr uint32_t kPlaceableMetafileKey = 0x9AC6CDD7;
// The metafile header of a stored metafile: cbSize, rcBounds, ptSize, cbSave, compression, filter.
constexpr size_t kMetafileHeaderSize = 34;

class TCompressor {
 public:
  // The bytes from offset on, as a zlib stream.
  static void Compress(std::span<const uint8_t> bytes, size_t offset, TStream& stream);
  // Inflates the zlib stream at offset into the stream: at most maxSize bytes, stopping at the end of
  // the deflate data or at the first zlib error (what was inflated until then stays written).
  // Returns the bytes written.
  static int64_t Decompress(std::span<const uint8_t> bytes, size_t offset, TStream& stream, int64_t maxSize);
  // A metafile compressed without its placeable header (unless keepPlaceableHeader).
  static void CompressMetafile(std::span<const uint8_t> bytes, TStream& stream, bool keepPlaceableHeader);
  // The metafile of a picture-store entry: headerOffset is where its 34-byte metafile header starts.
  // A WMF gets a placeable header made from the header's bounds first. Compressed data (compression
  // byte 0) is inflated, anything else copied.
  static void WriteMetafile(std::span<const uint8_t> bytes, size_t headerOffset, TStream& stream, bool enhanced);
};

}  // namespace Vexilo
