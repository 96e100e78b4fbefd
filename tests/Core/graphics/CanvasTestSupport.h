#pragma once
// Helpers of the drawing tests: a small bitmap to draw on (72 dpi, so that a point is a pixel, and
// no smoothing, so that edges fall on whole pixels), its pixels, and the same pixels as Pillow
// decodes them from the saved PNG.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Core/base/Utf.h"
#include "Core/graphics/GraphicsFactory.h"
#include "Core/graphics/RasterImage.h"
#include "Core/graphics/UIGraphics.h"
#include "Core/graphics/VxlGraphics.h"
#include "GraphicsTestSupport.h"
#include "support/PeerProgram.h"

namespace Vexilo::Testing {

// The factory of this platform for each test.
class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseProjectFonts();
    RegisterFreeTypeGraphicsFactory();
  }
  void TearDown() override { FreeGraphicsFactory(); }

  static std::unique_ptr<TUIGraphicsCreator> NewBitmap(int32_t width = 100, int32_t height = 100) {
    return GetGraphicsFactory().CreateGraphicsCreator(width, height, 72, TUIColor::Empty(), TUISmoothingMode::None,
                                                      TUIInterpolationMode::NearestNeighbor, false);
  }
};

struct TDrawnPixels {
  int32_t Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;  // ARGB, not premultiplied
  uint32_t At(int32_t x, int32_t y) const { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
  bool Painted(int32_t x, int32_t y) const { return (At(x, y) >> 24) != 0; }
};

inline TDrawnPixels PixelsOf(const TUIImage& image) {
  const TDecodedImage& data = dynamic_cast<const TRasterImage&>(image).Data();
  return TDrawnPixels{data.Width, data.Height, data.Pixels};
}

inline TDrawnPixels Drawn(TUIGraphicsCreator& bitmap) { return PixelsOf(*bitmap.DetachImage()); }

// The image saved as PNG and decoded by Pillow: its pixels as ours are (RRGGBBAA per pixel).
inline TDrawnPixels SavedAndDecoded(const TUIImage& image) {
  const std::string file = Vexilo::testing::ProcessTempName("drawn") + ".png";
  image.SaveToFile(FromUtf8(file), TXlsImgType::Png);
  const std::string text = Vexilo::testing::RunCommand("/usr/bin/python3 " VEXILO_SOURCE_DIR
                                                       "/tests/Core/graphics/pictures.py read " + file + " 2>&1");
  std::remove(file.c_str());
  std::istringstream in(text);
  std::string format;
  TDrawnPixels decoded;
  in >> format >> decoded.Width >> decoded.Height;
  EXPECT_EQ(format, "PNG") << text;
  for (std::string pixel; in >> pixel;) {
    const uint32_t rgba = uint32_t(std::stoul(pixel, nullptr, 16));
    decoded.Pixels.push_back((rgba & 0xFF) << 24 | rgba >> 8);
  }
  return decoded;
}

inline int ChannelDistance(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  }
  return worst;
}

}  // namespace Vexilo::Testing
