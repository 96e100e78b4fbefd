// Picture bytes through the decoders of every format; what decodes is cropped with adjustments
// taken from the input and must come back unchanged from a PNG round trip.
#include <cstddef>
#include <cstdint>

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
  try {
    image = DecodeImage({data, size});
  } catch (const EVexiloException&) {
    return 0;
  }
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
  return 0;
}
