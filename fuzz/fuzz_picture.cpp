// Picture bytes through the decoders of every format; what decodes must come back unchanged from a
// PNG round trip, and is cropped with adjustments taken from the input, scaled, and encoded in a
// format the input picks.
#include <cstddef>
#include <algorithm>
#include <cstdint>

#include "CleanRefusal.h"
#include "Core/base/VexiloException.h"
#include "Core/graphics/ImageCodecs.h"
#include "Core/graphics/RasterImage.h"

using namespace Vexilo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Large enough for every layout, small enough that a fuzzing run is not spent on allocation.
  static const bool limited = [] {
    SetImagePixelLimit(int64_t(1) << 20);
    return true;
  }();
  (void)limited;
  TDecodedImage image;
  if (!RanOrRefused([&] {
    image = DecodeImage({data, size});
  })) return 0;
  if (image.Pixels.size() != size_t(image.Width) * size_t(image.Height)) __builtin_trap();
  const TDecodedImage again = DecodeImage(EncodePng(image));
  if (again.Pixels != image.Pixels) __builtin_trap();

  TImageAdjustments adjust;
  adjust.AdjustColors = size > 0 && (data[0] & 1);
  adjust.Brightness = size > 1 ? (int32_t(data[1]) - 128) * 256 : 0;
  adjust.TransparentColor = size > 2 && (data[2] & 1) ? int64_t(image.Pixels[0] & 0xFFFFFF) : -1;
  const TRasterImage raster(std::move(image));
  const auto cropped = raster.DrawImage(TUIRectangle::Create(-1, 1, raster.GetWidth(), 2), adjust);
  if (cropped->GetWidth() != raster.GetWidth()) __builtin_trap();
  const auto scaled = raster.CreateScaledCopy(
      TUIRectangle::Create(0, 0, std::min(raster.GetWidth(), 9.0), std::min(raster.GetHeight(), 5.0)));
  static constexpr TXlsImgType kEncoders[] = {TXlsImgType::Jpeg, TXlsImgType::Gif, TXlsImgType::Tiff, TXlsImgType::Bmp};
  const TXlsImgType format = kEncoders[size > 3 ? data[3] % 4 : 0];
  const TDecodedImage& pixels = dynamic_cast<const TRasterImage&>(*scaled).Data();
  const TDecodedImage decoded = DecodeImage(EncodeImage(pixels, format));
  if (decoded.Width != pixels.Width || decoded.Height != pixels.Height) __builtin_trap();
  return 0;
}
