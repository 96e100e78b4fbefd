#pragma once
// Decoding and encoding of the picture formats workbooks carry, into and out of 32-bit ARGB pixels
// (alpha in the top byte, not premultiplied), rows top to bottom. Every size a file declares is
// checked against the bytes that are there and against the pixel limit before pixels are
// allocated; a damaged or cut file is engine error 41 "Image is invalid.", never an over-read.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Core/graphics/UIImage.h"
#include "Core/streams/ByteHelpers.h"

namespace Vexilo {

struct TDecodedImage {
  int32_t Width = 0;
  int32_t Height = 0;
  double DpiX = 96;
  double DpiY = 96;
  TXlsImgType Format = TXlsImgType::Unknown;
  bool Indexed8 = false;
  std::vector<uint32_t> Pixels;  // Width x Height
};

// The kind of picture bytes by their signature (PNG, JPEG, GIF, TIFF, BMP, EMF, WMF); Unknown else.
TXlsImgType ImageTypeFromSignature(std::span<const uint8_t> bytes);

// Pixel format numbers as error messages name them.
inline constexpr uint32_t kPixelFormat32bppArgb = 0x26200A;
inline constexpr uint32_t kPixelFormat24bppRgb = 0x21808;
inline constexpr uint32_t kPixelFormat8bppIndexed = 0x30803;
inline constexpr uint32_t kPixelFormat1bppIndexed = 0x30101;

// The most pixels one image may have. Images of more are refused before anything is allocated.
int64_t GetImagePixelLimit();
void SetImagePixelLimit(int64_t pixels);
// Refuses sizes outside 1 .. the limit: engine error 42 naming the height, the width and the pixel
// format number of the bitmap asked for.
void CheckImageSize(int64_t width, int64_t height, uint32_t pixelFormat = kPixelFormat32bppArgb);

// Decodes by signature; the first frame of a multi-frame GIF or TIFF. Metafiles and unknown data:
// error 41.
TDecodedImage DecodeImage(std::span<const uint8_t> bytes);
// Encodes in a format with an encoder (JPEG, PNG, BMP, TIFF, GIF); others: error 95.
TBytes EncodeImage(const TDecodedImage& image, TXlsImgType format);

[[noreturn]] void RaiseInvalidImage();

// The codecs behind them, one file each.
TDecodedImage DecodePng(std::span<const uint8_t> bytes);
TDecodedImage DecodeJpeg(std::span<const uint8_t> bytes);
TDecodedImage DecodeGif(std::span<const uint8_t> bytes);
TDecodedImage DecodeTiff(std::span<const uint8_t> bytes);
TDecodedImage DecodeBmp(std::span<const uint8_t> bytes);
TBytes EncodePng(const TDecodedImage& image);
TBytes EncodeJpeg(const TDecodedImage& image);
TBytes EncodeGif(const TDecodedImage& image);
TBytes EncodeTiff(const TDecodedImage& image);
TBytes EncodeBmp(const TDecodedImage& image);

// A TIFF file of several pages, written page by page into memory.
enum class TTiffCoding { Lzw, FaxGroup3, FaxGroup4 };
class TTiffPageWriter {
 public:
  explicit TTiffPageWriter(TTiffCoding coding);
  ~TTiffPageWriter();
  void AddPage(const TDecodedImage& image);
  // The whole file; no page may be added after it.
  TBytes Finish();

 private:
  struct TState;
  TTiffCoding coding_;
  std::unique_ptr<TState> state_;
};

}  // namespace Vexilo
