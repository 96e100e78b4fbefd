#pragma once
// A picture of the drawing layer: decoded from the bytes of an image file, cropped and adjusted,
// and encoded again in a picture format. Sizes are in pixels. A back end derives from these
// classes; the graphics factory creates them and the caller owns them.

#include <cstdint>
#include <memory>
#include <string>

#include "Core/colors/UIColor.h"
#include "Core/graphics/UIGeometry.h"

typedef struct _cairo cairo_t;

namespace Vexilo {

class TStream;

// Picture kinds. Where a file name stands instead of a kind, Unknown means "by the extension".
enum class TXlsImgType : int32_t { Emf = 0, Wmf = 1, Jpeg = 2, Png = 3, Bmp = 4, Pict = 5, Tiff = 6, Gif = 7, Unknown = 8 };

// Pixel formats of a new bitmap; every other value is 32-bit ARGB.
namespace ImageColorDepth {
constexpr int32_t Rgb24 = 0;
constexpr int32_t Indexed8 = 5;
constexpr int32_t Indexed1 = 10;
constexpr int32_t Argb32 = 32;
}  // namespace ImageColorDepth

// The picture settings a crop applies: contrast 65536, brightness and gamma 0 and no transparent
// colour (-1) change nothing; Recolor is used only with AdjustColors and when not empty.
struct TImageAdjustments {
  int32_t Brightness = 0;  // -32768 (black) .. 32768 (white)
  bool AdjustColors = false;
  TUIColor Recolor = TUIColor::Empty();
  int32_t Gamma = 0;         // 65536 = 1.0
  int32_t Contrast = 65536;  // 65536 = unchanged
  int64_t TransparentColor = -1;  // red in the lowest byte, then green and blue
};

// Colour adjustments for drawing an image: a colour matrix over red, green, blue and alpha.
class TUIImageAttributes {
 public:
  virtual ~TUIImageAttributes() = default;
  // Multiplies each pixel's alpha by the factor and leaves its colour.
  virtual void SetAlphaFactor(double factor) = 0;
  // Maps each channel of each pixel linearly from the first colour's channel (at 0) to the second's
  // (at 1).
  virtual void SetColorRange(TUIColor first, TUIColor second) = 0;
};

class TUIImage;

// A multi-page TIFF file: the first page is the image that made the saver; the file is complete
// on the stream after Finish.
class TUIMultiPageSaver {
 public:
  virtual ~TUIMultiPageSaver() = default;
  virtual void AddPage(const TUIImage& image) = 0;
  virtual void Finish() = 0;
};

class TUIImage {
 public:
  virtual ~TUIImage() = default;

  virtual double GetWidth() const = 0;
  virtual double GetHeight() const = 0;
  // The kind of the data the image was decoded from; Unknown for bitmaps made in memory.
  virtual TXlsImgType GetImageFormat() const = 0;
  virtual bool IsMetafile() const = 0;
  // The decoded data was 8-bit indexed (palette) colour.
  virtual bool IsIndexed8Bit() const = 0;
  // A new bitmap of the rectangle's size (rounded half to even) holding that part of the image,
  // through the adjustments; parts of the rectangle outside the image stay transparent.
  virtual std::unique_ptr<TUIImage> DrawImage(const TUIRectangle& rect, const TImageAdjustments& adjust) const = 0;
  // A 96-dpi bitmap copy, drawn through the attributes when given.
  virtual std::unique_ptr<TUIImage> ConvertToBitmap(const TUIImageAttributes* attributes) const = 0;
  // Copies reduced to black and white (each channel cut at half intensity) or to grey
  // (0.3 red + 0.59 green + 0.11 blue); alpha is kept. Monochrome is black and white.
  virtual std::unique_ptr<TUIImage> ToMonochrome() const = 0;
  virtual std::unique_ptr<TUIImage> ToBlackAndWhite() const = 0;
  virtual std::unique_ptr<TUIImage> ToGrayscale() const = 0;
  // An independent copy with the same pixels.
  virtual std::unique_ptr<TUIImage> Clone() const = 0;
  // Draws the image at (0, 0) on a device, scaled by the factor.
  virtual void DrawOnBitmap(cairo_t* device, double scale) const = 0;
  // Encodes the image at the stream's position. PICT, metafiles and Unknown have no encoder:
  // engine error 95.
  virtual void SaveToStream(TStream& stream, TXlsImgType format) const = 0;
  // SaveToStream into a new file (an existing one is replaced); Unknown takes the kind from the
  // file name's extension.
  virtual void SaveToFile(const std::u16string& fileName, TXlsImgType format) const = 0;
  // A new 96-dpi bitmap twice the rectangle's width and height (each truncated to a whole number
  // first), the whole image drawn into it with bicubic interpolation when both are at least 1.
  virtual std::unique_ptr<TUIImage> CreateScaledCopy(const TUIRectangle& rect) const = 0;
  // Export kind 15 writes CCITT group 3 pages, 16 group 4 (black and white); others colour pages.
  virtual std::unique_ptr<TUIMultiPageSaver> CreateMultiPageSaver(TStream& stream, int32_t exportKind) const = 0;
};

}  // namespace Vexilo
