/*
 * Routes picture bytes to the codec of their format. DecodeImage chooses the decoder from the
 * leading bytes, not from a file name, and turns a read past the end into the invalid image error.
 * EncodeImage chooses by the format asked for. The pixel limit behind CheckImageSize is shared by
 * all callers and can be changed at run time.
 */
#include "Core/graphics/ImageCodecs.h"

#include <atomic>
#include <cstring>

#include "Core/base/VexiloException.h"
#include "Core/errors/CoreErrors.h"

namespace Vexilo {

namespace {

// 64 million pixels (256 MB of ARGB): a 9000 x 7000 photograph fits.
std::atomic<int64_t> pixelLimit{int64_t(1) << 26};

// The length is tested first, so memcmp does not read beyond a short input.
bool StartsWith(std::span<const uint8_t> bytes, size_t offset, std::string_view text) {
  return bytes.size() >= offset + text.size() && std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0;
}

}  // namespace

void RaiseInvalidImage() { RaiseCoreError(VxlErr::InvalidImage); }

int64_t GetImagePixelLimit() { return pixelLimit.load(std::memory_order_relaxed); }
void SetImagePixelLimit(int64_t pixels) { pixelLimit.store(pixels, std::memory_order_relaxed); }

void CheckImageSize(int64_t width, int64_t height, uint32_t pixelFormat) {
  // Each side is held to the limit before the multiplication: with the default of 2^26 the product
  // is at most 2^52 and cannot overflow. 65536 x 1024 is exactly the limit and passes; 65536 x
  // 1025 is refused.
  const bool fits = width >= 1 && height >= 1 && width <= GetImagePixelLimit() && height <= GetImagePixelLimit() &&
                    width * height <= GetImagePixelLimit();
  if (!fits) RaiseCoreError(VxlErr::CannotCreateImage, {height, width, pixelFormat});
}

TXlsImgType ImageTypeFromSignature(std::span<const uint8_t> bytes) {
  using namespace std::string_view_literals;
  if (StartsWith(bytes, 0, "\x89PNG\r\n\x1A\n"sv)) return TXlsImgType::Png;
  if (StartsWith(bytes, 0, "\xFF\xD8\xFF"sv)) return TXlsImgType::Jpeg;
  if (StartsWith(bytes, 0, "GIF87a"sv) || StartsWith(bytes, 0, "GIF89a"sv)) return TXlsImgType::Gif;
  // The sv suffix keeps the zero byte in the text; a plain C string would end at it.
  if (StartsWith(bytes, 0, "II*\0"sv) || StartsWith(bytes, 0, "MM\0*"sv)) return TXlsImgType::Tiff;
  if (StartsWith(bytes, 0, "BM"sv)) return TXlsImgType::Bmp;
  // The first four bytes alone are too common to identify an EMF, so the mark at offset 40 must
  // match too, which takes at least 44 bytes.
  if (StartsWith(bytes, 0, "\x01\0\0\0"sv) && StartsWith(bytes, 40, " EMF"sv)) return TXlsImgType::Emf;
  if (StartsWith(bytes, 0, "\xD7\xCD\xC6\x9A"sv)) return TXlsImgType::Wmf;  // placeable metafile key
  return TXlsImgType::Unknown;
}

TDecodedImage DecodeImage(std::span<const uint8_t> bytes) {
  TDecodedImage image;
  try {
    switch (ImageTypeFromSignature(bytes)) {
      case TXlsImgType::Png: image = DecodePng(bytes); break;
      case TXlsImgType::Jpeg: image = DecodeJpeg(bytes); break;
      case TXlsImgType::Gif: image = DecodeGif(bytes); break;
      case TXlsImgType::Tiff: image = DecodeTiff(bytes); break;
      case TXlsImgType::Bmp: image = DecodeBmp(bytes); break;
      default: RaiseInvalidImage();  // metafiles are not drawn on this platform
    }
  } catch (const EVexiloCoreException& e) {
    // A field read past the end of a picture is a damaged picture.
    if (e.ErrorCode() == int32_t(VxlErr::EndOfStream)) RaiseInvalidImage();
    // Other errors, such as a refused size, keep their own code.
    throw;
  }
  // Every decoder must hand back exactly its pixels: checked here once, not trusted.
  if (image.Pixels.size() != size_t(image.Width) * size_t(image.Height)) RaiseCoreError(VxlErr::InternalError);
  return image;
}

TBytes EncodeImage(const TDecodedImage& image, TXlsImgType format) {
  switch (format) {
    case TXlsImgType::Png: return EncodePng(image);
    case TXlsImgType::Jpeg: return EncodeJpeg(image);
    case TXlsImgType::Gif: return EncodeGif(image);
    case TXlsImgType::Tiff: return EncodeTiff(image);
    case TXlsImgType::Bmp: return EncodeBmp(image);
    default: RaiseCoreError(VxlErr::InvalidImageFormat);
  }
}

}  // namespace Vexilo
