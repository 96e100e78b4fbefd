// PNG through libpng's simplified interface (which keeps libpng's error jumps inside libpng). The
// chunks are walked first, so that the image header's size is checked against the compressed
// data that is there before any pixel is allocated.
#include <png.h>

#include <algorithm>
#include <bit>

#include "Core/errors/CoreErrors.h"
#include "Core/graphics/ImageCodecs.h"
#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

namespace {

static_assert(std::endian::native == std::endian::little, "PNG_FORMAT_BGRA is read as ARGB words");

// Deflate turns one byte into at most 1032 (a run of a repeated byte at its best).
constexpr int64_t kMaxDeflateRatio = 1032;

uint32_t BigEndian32(std::span<const uint8_t> bytes, size_t at) {
  return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

struct TPngHeader {
  int64_t Width = 0, Height = 0;
  int32_t BitDepth = 0, ColorType = 0;
  int64_t CompressedBytes = 0;
  double DpiX = 96, DpiY = 96;
};

// The header, the physical resolution and the sum of the image data chunks' lengths.
TPngHeader ReadChunks(std::span<const uint8_t> bytes) {
  TPngHeader header;
  bool sawHeader = false;
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint32_t length = BigEndian32(bytes, at);
    if (length > bytes.size() - at - 12) RaiseInvalidImage();
    const std::span<const uint8_t> body = bytes.subspan(at + 8, length);
    const uint32_t type = BigEndian32(bytes, at + 4);
    if (type == 0x49484452 && length >= 13) {  // IHDR
      header.Width = BigEndian32(body, 0);
      header.Height = BigEndian32(body, 4);
      header.BitDepth = body[8];
      header.ColorType = body[9];
      sawHeader = true;
    } else if (type == 0x70485973 && length >= 9 && body[8] == 1) {  // pHYs in pixels per metre
      header.DpiX = BigEndian32(body, 0) * 0.0254;
      header.DpiY = BigEndian32(body, 4) * 0.0254;
    } else if (type == 0x49444154) {  // IDAT
      header.CompressedBytes += length;
    } else if (type == 0x49454E44) {  // IEND
      break;
    }
    at += size_t(length) + 12;
  }
  if (!sawHeader) RaiseInvalidImage();
  return header;
}

int32_t ChannelsOf(int32_t colorType) {
  switch (colorType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

struct TPngImageGuard {
  png_image* Image;
  ~TPngImageGuard() { png_image_free(Image); }
};

}  // namespace

TDecodedImage DecodePng(std::span<const uint8_t> bytes) {
  const TPngHeader header = ReadChunks(bytes);
  CheckImageSize(header.Width, header.Height);
  // Every row holds a filter byte and its packed samples, all of it inflated from the data chunks.
  const int64_t rowBytes = (header.Width * ChannelsOf(header.ColorType) * std::max(header.BitDepth, 1) + 7) / 8 + 1;
  if (rowBytes * header.Height > header.CompressedBytes * kMaxDeflateRatio + kMaxDeflateRatio) RaiseInvalidImage();

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) RaiseInvalidImage();
  TPngImageGuard guard{&image};
  if (image.width != header.Width || image.height != header.Height) RaiseInvalidImage();

  TDecodedImage decoded;
  decoded.Width = int32_t(image.width);
  decoded.Height = int32_t(image.height);
  decoded.Format = TXlsImgType::Png;
  decoded.Indexed8 = header.ColorType == 3 && header.BitDepth == 8;
  if (header.DpiX >= 1 && header.DpiY >= 1) {
    decoded.DpiX = header.DpiX;
    decoded.DpiY = header.DpiY;
  }
  image.format = PNG_FORMAT_BGRA;
  decoded.Pixels.resize(size_t(decoded.Width) * size_t(decoded.Height));
  if (!png_image_finish_read(&image, nullptr, decoded.Pixels.data(), 0, nullptr)) RaiseInvalidImage();
  return decoded;
}

TBytes EncodePng(const TDecodedImage& image) {
  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = png_uint_32(image.Width);
  out.height = png_uint_32(image.Height);
  const bool opaque = std::all_of(image.Pixels.begin(), image.Pixels.end(), [](uint32_t p) { return p >> 24 == 0xFF; });
  std::vector<uint8_t> rgb;
  const void* buffer = image.Pixels.data();
  out.format = PNG_FORMAT_BGRA;
  if (opaque) {
    out.format = PNG_FORMAT_BGR;
    rgb.reserve(image.Pixels.size() * 3);
    for (uint32_t p : image.Pixels) {
      rgb.push_back(uint8_t(p));
      rgb.push_back(uint8_t(p >> 8));
      rgb.push_back(uint8_t(p >> 16));
    }
    buffer = rgb.data();
  }
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&out, nullptr, &size, 0, buffer, 0, nullptr)) RaiseCoreError(VxlErr::InvalidImage);
  TBytes encoded(size);
  if (!png_image_write_to_memory(&out, encoded.data(), &size, 0, buffer, 0, nullptr)) RaiseCoreError(VxlErr::InvalidImage);
  encoded.resize(size);
  return encoded;
}

}  // namespace Vexilo
