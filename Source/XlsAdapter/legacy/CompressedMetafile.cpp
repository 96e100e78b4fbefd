#include "XlsAdapter/legacy/CompressedMetafile.h"

#include <zlib.h>

#include <algorithm>
#include <array>

#include "Core/base/VexiloException.h"
#include "Core/streams/Stream.h"

namespace Vexilo::UVxlMessages {

namespace {

constexpr size_t kPlaceableHeaderSize = 22;
constexpr size_t kOutputBufferSize = 2048;
constexpr size_t kEmfFieldsEnd = 40;  // the EMF header up to the end of its frame
constexpr size_t kWmfBoundsEnd = 14;  // the placeable header up to the end of its bounds

[[noreturn]] void RaiseInvalid() { throw EPlatformError(u"Wmf file is invalid"); }

bool HasPlaceableHeader(const ByteArray& data) {
  return data.size() >= 5 && data[0] == 0xD7 && data[1] == 0xCD && data[2] == 0xC6 && data[3] == 0x9A;
}

// A field of the metafile's own header; bytes beyond the data read as 0.
uint32_t Read32(const ByteArray& data, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= uint32_t(at + i < data.size() ? data[at + i] : 0) << (8 * i);
  return value;
}

uint16_t Read16(const ByteArray& data, size_t at) { return uint16_t(Read32(data, at) & 0xFFFF); }

void Write32(TStream& stream, uint32_t value) {
  const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  WriteStreamBuffer(stream, bytes, 4);
}

}  // namespace

void DeflateMetafile(const ByteArray& data, TStream& stream, bool wholeData) {
  const size_t skip = !wholeData && HasPlaceableHeader(data) ? std::min(kPlaceableHeaderSize, data.size()) : 0;
  z_stream z{};
  if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) RaiseInvalid();
  std::array<uint8_t, kOutputBufferSize> buffer;
  z.next_in = const_cast<Bytef*>(data.data() + skip);
  z.avail_in = uInt(data.size() - skip);
  int flush = Z_NO_FLUSH;
  for (;;) {
    if (z.avail_in == 0) flush = Z_FINISH;
    z.next_out = buffer.data();
    z.avail_out = uInt(buffer.size());
    const int result = deflate(&z, flush);
    // Any other answer, a buffer error included, would leave the loop waiting for an end that
    // never comes.
    if (result != Z_OK && result != Z_STREAM_END) {
      deflateEnd(&z);
      RaiseInvalid();
    }
    const size_t produced = buffer.size() - z.avail_out;
    if (produced > 0) WriteStreamBuffer(stream, buffer.data(), int64_t(produced));
    if (result == Z_STREAM_END) break;
  }
  if (deflateEnd(&z) != Z_OK) RaiseInvalid();
}

void WriteCompressedMetafile(const ByteArray& data, TXlsImgTypes picType, TStream& stream) {
  const bool emf = picType == TXlsImgTypes::xli_Emf;
  Write32(stream, uint32_t(data.size()));
  if (emf) {
    // The EMF header's bounds, then its frame (1/100 mm) turned into EMU; all zero for data too
    // short to hold the header's fields.
    const bool whole = data.size() >= kEmfFieldsEnd;
    for (size_t at = 8; at < 24; at += 4) Write32(stream, whole ? Read32(data, at) : 0);
    const auto emu = [&](size_t high, size_t low) {
      return whole ? uint32_t((int64_t(int32_t(Read32(data, high))) - int32_t(Read32(data, low))) * 360) : 0u;
    };
    Write32(stream, emu(32, 24));
    Write32(stream, emu(36, 28));
  } else {
    // The placeable header's left, top, right and bottom widened to 32 bits (zero for data too
    // short to hold them), and a fixed size.
    const bool whole = data.size() >= kWmfBoundsEnd;
    for (size_t at = 6; at < 14; at += 2) Write32(stream, whole ? Read16(data, at) : 0);
    Write32(stream, 16773144);
    Write32(stream, 16773144);
  }
  const int64_t sizeAt = stream.GetPosition();
  const uint8_t placeholder[6] = {0, 0, 0, 0, 0x00, 0xFE};  // size, deflate, no filter
  WriteStreamBuffer(stream, placeholder, 6);
  DeflateMetafile(data, stream, emf);
  const int64_t end = stream.GetSize();
  stream.SetPosition(sizeAt);
  Write32(stream, uint32_t(end - sizeAt - 6));
  stream.Seek(0, TSeekOrigin::End);
}

}  // namespace Vexilo::UVxlMessages
