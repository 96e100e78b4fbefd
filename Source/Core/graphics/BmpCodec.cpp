// Windows bitmaps, read and written here: the core and info headers with their later versions,
// 1, 4 and 8 bits through a palette (also run-length coded), 16 and 32 bits by masks, 24 bits.
// Every offset and size is checked against the file before it is used.
#include <algorithm>
#include <bit>

#include "Core/errors/CoreErrors.h"
#include "Core/graphics/ImageCodecs.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {

// Turns the bytes of a bitmap file into a picture of 32-bit ARGB pixels, and writes such a picture
// back out. ReadHeaders first fills a TBmpInfo with size, masks, palette and pixel offset;
// DecodeBmp then checks the combination, allocates a cleared pixel buffer and lets
// ReadRunLengthRows or ReadRows fill it. Both row readers rely on ReadHeaders having refused an
// empty size and a pixel offset beyond the file. The decoded picture is held top to bottom, so
// bottom-up files are flipped on the way in and rows are written last to first on the way out.
enum TBmpCompression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

constexpr size_t kFileHeaderSize = 14;

// Carries the header values from ReadHeaders to the row readers. Fields a header does not supply
// keep these defaults, so a file without a resolution counts as 96 dpi and one without masks has
// four zeros.
struct TBmpInfo {
  int64_t Width = 0;
  int64_t Height = 0;  // negative: rows top to bottom
  uint32_t BitCount = 0;
  uint32_t Compression = kRgb;
  uint32_t Masks[4] = {};  // red, green, blue, alpha
  // Opaque ARGB colours; there may be fewer of them than the bit count can index, so look them up
  // through PaletteColor.
  std::vector<uint32_t> Palette;
  size_t PixelOffset = 0;
  double DpiX = 96, DpiY = 96;
};

// One channel of a masked pixel scaled to 8 bits.
uint32_t MaskedChannel(uint32_t pixel, uint32_t mask) {
  // A channel without a mask reads as 0; going on would shift by 32 and divide by zero.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const uint32_t max = mask >> shift;
  // Scales by the largest value the field can hold, so a full field gives 255. With mask 0x7C00
  // the shift is 10 and the maximum 31, and a field of 16 becomes 16 * 255 / 31 = 131.
  return ((pixel & mask) >> shift) * 255 / max;
}

TBmpInfo ReadHeaders(std::span<const uint8_t> bytes) {
  // 26 bytes are the file header plus the 12-byte core header, the shortest one accepted.
  if (bytes.size() < kFileHeaderSize + 12) RaiseInvalidImage();
  TBmpInfo info;
  info.PixelOffset = GetUInt32At(bytes, 10);
  const uint32_t headerSize = GetUInt32At(bytes, kFileHeaderSize);
  const size_t header = kFileHeaderSize;
  size_t paletteAt = header + headerSize;
  size_t entrySize = 4;
  if (headerSize == 12) {  // the OS/2 core header
    info.Width = GetUInt16At(bytes, header + 4);
    info.Height = GetUInt16At(bytes, header + 6);
    info.BitCount = GetUInt16At(bytes, header + 10);
    entrySize = 3;
  } else {
    // The fields read below reach up to 36 bytes into the header, so a shorter one is refused, as
    // is one that runs past the end of the file.
    if (headerSize < 40 || headerSize > bytes.size() - header) RaiseInvalidImage();
    info.Width = GetInt32At(bytes, header + 4);
    info.Height = GetInt32At(bytes, header + 8);
    info.BitCount = GetUInt16At(bytes, header + 14);
    info.Compression = GetUInt32At(bytes, header + 16);
    const int32_t ppmX = GetInt32At(bytes, header + 24), ppmY = GetInt32At(bytes, header + 28);
    // Pixels per metre become dots per inch: 3780 * 0.0254 is about 96. Unless both values are
    // positive, the default of 96 stays for both.
    if (ppmX > 0 && ppmY > 0) info.DpiX = ppmX * 0.0254, info.DpiY = ppmY * 0.0254;
    const uint32_t colorsUsed = GetUInt32At(bytes, header + 32);
    if (info.Compression == kBitFields || info.Compression == kAlphaBitFields) {
      // Masks sit in the later headers, or follow the 40-byte one.
      const size_t masks = info.Compression == kAlphaBitFields || headerSize >= 56 ? 4 : 3;
      for (size_t i = 0; i < masks; ++i) info.Masks[i] = GetUInt32At(bytes, header + 40 + i * 4);
      // After a 40-byte header the masks stand where the palette would begin, so the palette moves
      // on by 12 or 16 bytes.
      if (headerSize == 40) paletteAt += masks * 4;
    }
    if (info.BitCount <= 8 && colorsUsed != 0) {
      // Bounds the allocation, since 8 bits cannot index more than 256 colours.
      if (colorsUsed > 256) RaiseInvalidImage();
      info.Palette.resize(colorsUsed);
    }
  }
  // A colour count of zero means a full palette, such as 16 entries for 4 bits.
  if (info.BitCount <= 8 && info.Palette.empty()) info.Palette.resize(size_t(1) << std::min<uint32_t>(info.BitCount, 8));
  // The inner minimum keeps the unsigned subtraction from wrapping when the palette would start
  // beyond the file. Dividing the remaining bytes by the entry size avoids multiplying values
  // taken from the file.
  if (info.Palette.size() > (bytes.size() - std::min(paletteAt, bytes.size())) / entrySize) RaiseInvalidImage();
  for (size_t i = 0; i < info.Palette.size(); ++i) {
    const uint8_t* entry = bytes.data() + paletteAt + i * entrySize;
    // Entries are stored blue, green, red; a fourth byte, where present, is ignored and the colour
    // made opaque.
    info.Palette[i] = 0xFF000000u | uint32_t(entry[2]) << 16 | uint32_t(entry[1]) << 8 | entry[0];
  }
  if (info.PixelOffset >= bytes.size() || info.Width <= 0 || info.Height == 0) RaiseInvalidImage();
  return info;
}

uint32_t PaletteColor(const TBmpInfo& info, uint32_t index) {
  // An index beyond a short palette gives opaque black instead of an error.
  return index < info.Palette.size() ? info.Palette[index] : 0xFF000000u;
}

// Uncompressed rows; the last row may lack its padding.
void ReadRows(std::span<const uint8_t> bytes, const TBmpInfo& info, TDecodedImage& image) {
  const int64_t width = image.Width, height = image.Height;
  const int64_t rowBits = width * info.BitCount;
  // Rows are padded to whole 32-bit units: 3 pixels of 24 bits are 72 bits, which round up to 3
  // units or 12 bytes.
  const int64_t stride = (rowBits + 31) / 32 * 4;
  // Counts full strides for all rows but the last, which needs its used bytes alone. Two rows of
  // three 24-bit pixels need 12 + 9 = 21 bytes.
  if ((height - 1) * stride + (rowBits + 7) / 8 > int64_t(bytes.size() - info.PixelOffset)) RaiseInvalidImage();
  uint32_t masks[4] = {info.Masks[0], info.Masks[1], info.Masks[2], info.Masks[3]};
  // Without masks in the file, 16-bit pixels hold five bits per channel. The zero alpha mask makes
  // them opaque below.
  if (info.Compression == kRgb && info.BitCount == 16) masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F, masks[3] = 0;
  if (info.Compression == kRgb && info.BitCount == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0;
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* row = bytes.data() + info.PixelOffset + size_t(y * stride);
    const int64_t target = info.Height > 0 ? height - 1 - y : y;
    uint32_t* out = image.Pixels.data() + size_t(target * width);
    for (int64_t x = 0; x < width; ++x) {
      switch (info.BitCount) {
        // The leftmost pixel sits in the highest bit of its byte.
        case 1: out[x] = PaletteColor(info, (row[x / 8] >> (7 - x % 8)) & 1); break;
        case 4: out[x] = PaletteColor(info, (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF); break;
        case 8: out[x] = PaletteColor(info, row[x]); break;
        case 24: out[x] = 0xFF000000u | uint32_t(row[x * 3 + 2]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3]; break;
        default: {
          const uint32_t p = info.BitCount == 16 ? uint32_t(row[x * 2] | row[x * 2 + 1] << 8)
                                                 : GetUInt32At(std::span(row + x * 4, 4), 0);
          const uint32_t alpha = masks[3] ? MaskedChannel(p, masks[3]) : 255;
          out[x] = alpha << 24 | MaskedChannel(p, masks[0]) << 16 | MaskedChannel(p, masks[1]) << 8 |
                   MaskedChannel(p, masks[2]);
        }
      }
    }
  }
}

// Run-length coded rows, bottom to top; pixels the runs skip stay transparent.
void ReadRunLengthRows(std::span<const uint8_t> bytes, const TBmpInfo& info, TDecodedImage& image) {
  const bool four = info.Compression == kRle4;
  int64_t x = 0, y = 0;
  auto put = [&](uint32_t index) {
    // Indexes beyond the right edge or above the top line are dropped, yet x still advances.
    if (x < image.Width && y < image.Height) {
      image.Pixels[size_t((image.Height - 1 - y) * image.Width + x)] = PaletteColor(info, index);
    }
    ++x;
  };
  size_t at = info.PixelOffset;
  // Data that ends without an end-of-bitmap code stops the loop without an error, leaving the
  // remaining pixels transparent.
  while (at + 2 <= bytes.size() && y < image.Height) {
    const uint8_t count = bytes[at], value = bytes[at + 1];
    at += 2;
    if (count > 0) {  // a run of one index (two alternating ones in 4-bit files)
      // The test on x ends a run once it has passed the right edge, where put would write nothing
      // more. In a 4-bit file, count 5 with value 0x3A gives 3, A, 3, A, 3.
      for (int i = 0; i < count && x <= image.Width; ++i) put(four ? (i % 2 ? value & 0xF : value >> 4) : value);
    } else if (value == 0) {  // end of line
      x = 0, ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // move right and up
      if (at + 2 > bytes.size()) RaiseInvalidImage();
      x += bytes[at], y += bytes[at + 1];
      at += 2;
    } else {  // a literal run of `value` indexes, padded to a 16-bit boundary
      // Five 4-bit indexes take 3 bytes, the last of them half used; the padding then moves the
      // position on by 4.
      const size_t length = four ? (value + 1) / 2 : value;
      if (length > bytes.size() - at) RaiseInvalidImage();
      for (int i = 0; i < value && x <= image.Width; ++i) {
        const uint8_t b = bytes[at + size_t(four ? i / 2 : i)];
        put(four ? (i % 2 ? b & 0xF : b >> 4) : b);
      }
      at += length + (length & 1);
    }
  }
}

void PutUInt16(TBytes& out, uint16_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void PutUInt32(TBytes& out, uint32_t v) {
  out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

}  // namespace

TDecodedImage DecodeBmp(std::span<const uint8_t> bytes) {
  const TBmpInfo info = ReadHeaders(bytes);
  const bool runLength = (info.Compression == kRle8 && info.BitCount == 8) || (info.Compression == kRle4 && info.BitCount == 4);
  const bool masked = info.Compression == kBitFields || info.Compression == kAlphaBitFields;
  const bool plain = info.Compression == kRgb && (info.BitCount <= 8 ? std::has_single_bit(info.BitCount)
                                                                     : info.BitCount % 8 == 0 && info.BitCount <= 32);
  if (!runLength && !plain && !(masked && (info.BitCount == 16 || info.BitCount == 32))) RaiseInvalidImage();
  if (runLength && info.Height < 0) RaiseInvalidImage();  // run-length rows are always bottom-up
  // Height is held in 64 bits, so even the lowest 32-bit value can be negated.
  const int64_t height = info.Height < 0 ? -info.Height : info.Height;
  // Comes before the allocation below, because the size is taken from the file.
  CheckImageSize(info.Width, height, info.BitCount == 8 ? kPixelFormat8bppIndexed : kPixelFormat32bppArgb);

  TDecodedImage image;
  image.Width = int32_t(info.Width);
  image.Height = int32_t(height);
  image.Format = TXlsImgType::Bmp;
  image.Indexed8 = info.BitCount == 8;
  image.DpiX = info.DpiX;
  image.DpiY = info.DpiY;
  // Zero is fully transparent, which ReadRunLengthRows counts on for the pixels it skips.
  image.Pixels.assign(size_t(image.Width) * size_t(image.Height), 0);
  if (runLength) {
    ReadRunLengthRows(bytes, info, image);
  } else {
    ReadRows(bytes, info, image);
  }
  return image;
}

// Opaque pictures as 24-bit rows; others as 32 bits with an alpha mask in a version 4 header.
TBytes EncodeBmp(const TDecodedImage& image) {
  const bool opaque = std::all_of(image.Pixels.begin(), image.Pixels.end(), [](uint32_t p) { return p >> 24 == 0xFF; });
  // 108 bytes are the 40 common ones, 16 for the masks, 4 for the colour space and 48 for the
  // zeros after it. The fields appended below must add up to this size, since the pixel offset is
  // computed from it.
  const uint32_t headerSize = opaque ? 40 : 108;
  const uint32_t bits = opaque ? 24 : 32;
  const uint64_t stride = (uint64_t(image.Width) * bits + 31) / 32 * 4;
  const uint64_t pixelBytes = stride * uint64_t(image.Height);
  const uint64_t fileSize = kFileHeaderSize + headerSize + pixelBytes;
  // The size field in the file header has 32 bits.
  if (fileSize > 0xFFFFFFFFu) RaiseCoreError(VxlErr::InvalidImage);
  const uint32_t ppm = uint32_t(std::clamp(RoundToInt(image.DpiX / 0.0254), 0, INT32_MAX));
  TBytes out;
  out.reserve(size_t(fileSize));
  out.insert(out.end(), {'B', 'M'});
  PutUInt32(out, uint32_t(fileSize));
  PutUInt32(out, 0);
  PutUInt32(out, kFileHeaderSize + headerSize);
  PutUInt32(out, headerSize);
  PutUInt32(out, uint32_t(image.Width));
  PutUInt32(out, uint32_t(image.Height));  // bottom-up
  PutUInt16(out, 1);
  PutUInt16(out, uint16_t(bits));
  PutUInt32(out, opaque ? kRgb : kBitFields);
  PutUInt32(out, uint32_t(pixelBytes));
  PutUInt32(out, ppm);
  PutUInt32(out, ppm);
  PutUInt32(out, 0);
  PutUInt32(out, 0);
  if (!opaque) {
    // In the order red, green, blue, alpha these masks describe an ARGB pixel as it is held in
    // memory, so the loop below can write pixels unchanged.
    for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) PutUInt32(out, mask);
    PutUInt32(out, 0x73524742);  // colour space "sRGB"
    out.resize(out.size() + 36 + 12, 0);  // end points and gamma, unused for sRGB
  }
  for (int64_t y = image.Height - 1; y >= 0; --y) {
    const uint32_t* row = image.Pixels.data() + size_t(y) * size_t(image.Width);
    for (int32_t x = 0; x < image.Width; ++x) {
      if (opaque) {
        out.insert(out.end(), {uint8_t(row[x]), uint8_t(row[x] >> 8), uint8_t(row[x] >> 16)});
      } else {
        PutUInt32(out, row[x]);
      }
    }
    // Fills the row up to the stride: 3 opaque pixels use 9 of 12 bytes and get 3 zeros. Rows of
    // 32 bits need none.
    out.resize(out.size() + size_t(stride - uint64_t(image.Width) * bits / 8), 0);
  }
  return out;
}

}  // namespace Vexilo
