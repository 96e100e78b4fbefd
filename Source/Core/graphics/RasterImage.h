#pragma once
// The picture of this platform's back end: decoded pixels (32-bit ARGB, not premultiplied) with
// the kind and resolution of the data they came from. Crops, colour adjustments and conversions
// make new images; encoding goes through the codecs of ImageCodecs.h.

#include <array>
#include <memory>
#include <optional>

#include "Core/graphics/ImageCodecs.h"
#include "Core/graphics/UIImage.h"

namespace Vexilo {

// A colour matrix over the row (red, green, blue, alpha, 1) of channels from 0 to 1: the result's
// channel j is the sum of channel i times M[i][j]; row 4 adds constants. Then gamma (each colour
// channel raised to it) and a colour key (source colours between Low and High become transparent,
// tested before the matrix).
struct TColorAdjustment {
  std::optional<std::array<std::array<double, 5>, 5>> Matrix;
  double Gamma = 0;  // 0: none
  bool HasColorKey = false;
  uint32_t KeyLow = 0, KeyHigh = 0;  // ARGB; alpha is not compared

  static std::array<std::array<double, 5>, 5> Identity();
  bool IsEmpty() const { return !Matrix && Gamma == 0 && !HasColorKey; }
  uint32_t Apply(uint32_t argb) const;
};

class TRasterImageAttributes : public TUIImageAttributes {
 public:
  void SetAlphaFactor(double factor) override;
  void SetColorRange(TUIColor first, TUIColor second) override;
  const TColorAdjustment& Adjustment() const { return adjustment_; }

 private:
  TColorAdjustment adjustment_;
};

// Pages collect in memory and reach the stream at Finish. Pages must be images of this back end.
class TRasterMultiPageSaver : public TUIMultiPageSaver {
 public:
  TRasterMultiPageSaver(TStream& stream, TTiffCoding coding) : stream_(stream), writer_(coding) {}
  void AddPage(const TUIImage& image) override;
  void Finish() override;

 private:
  TStream& stream_;
  TTiffPageWriter writer_;
};

class TRasterImage : public TUIImage {
 public:
  explicit TRasterImage(TDecodedImage image) : image_(std::move(image)) {}

  double GetWidth() const override { return image_.Width; }
  double GetHeight() const override { return image_.Height; }
  TXlsImgType GetImageFormat() const override { return image_.Format; }
  bool IsMetafile() const override { return false; }
  bool IsIndexed8Bit() const override { return image_.Indexed8; }
  std::unique_ptr<TUIImage> DrawImage(const TUIRectangle& rect, const TImageAdjustments& adjust) const override;
  std::unique_ptr<TUIImage> ConvertToBitmap(const TUIImageAttributes* attributes) const override;
  std::unique_ptr<TUIImage> ToMonochrome() const override { return ToBlackAndWhite(); }
  std::unique_ptr<TUIImage> ToBlackAndWhite() const override;
  std::unique_ptr<TUIImage> ToGrayscale() const override;
  std::unique_ptr<TUIImage> Clone() const override;
  void DrawOnBitmap(cairo_t* device, double scale) const override;
  void SaveToStream(TStream& stream, TXlsImgType format) const override;
  void SaveToFile(const std::u16string& fileName, TXlsImgType format) const override;
  std::unique_ptr<TUIImage> CreateScaledCopy(const TUIRectangle& rect) const override;
  std::unique_ptr<TUIMultiPageSaver> CreateMultiPageSaver(TStream& stream, int32_t exportKind) const override;

  const TDecodedImage& Data() const { return image_; }
  // The pixels, for a graphics context that draws on the image.
  TDecodedImage& MutableData() { return image_; }

 private:
  // A bitmap copy (kind Unknown, 96 dpi) with every pixel through the adjustment.
  std::unique_ptr<TUIImage> Adjusted(const TColorAdjustment& adjustment) const;
  TDecodedImage image_;
};

}  // namespace Vexilo
