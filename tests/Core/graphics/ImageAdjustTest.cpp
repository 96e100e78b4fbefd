// Crops, colour adjustments and new bitmaps, on pictures made pixel by pixel here.
#include <gtest/gtest.h>

#include "Core/base/VexiloException.h"
#include "Core/graphics/FreeTypeGraphicsFactory.h"
#include "Core/graphics/RasterImage.h"

namespace Vexilo {
namespace {

// Pictures of a few known pixels go through cropping, colour adjustment, conversion and scaling,
// and the resulting pixels are compared exactly, except where resampling makes small differences.
// Sample builds the source picture, each operation returns a new image, and PixelsOf reads that
// image's pixels back. Pixels are 0xAARRGGBB, row by row from the top left. Only the last test
// needs the global graphics factory, and it registers and frees it itself.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kGrey = 0x80404040;

// 2 x 2: red, green / blue, half-transparent dark grey; 150 dpi.
TRasterImage Sample() {
  TDecodedImage image;
  image.Width = 2;
  image.Height = 2;
  // Differs from 96, so a crop that keeps the source's resolution can be told from a scaled copy,
  // which gets 96.
  image.DpiX = image.DpiY = 150;
  image.Format = TXlsImgType::Png;
  image.Pixels = {kRed, kGreen, kBlue, kGrey};
  return TRasterImage(std::move(image));
}

// The reference points into the image, so it is valid only while the image lives. Callers that use
// a temporary image compare or copy within the same expression. The cast throws std::bad_cast if
// the image is not a TRasterImage.
const std::vector<uint32_t>& PixelsOf(const std::unique_ptr<TUIImage>& image) {
  return dynamic_cast<const TRasterImage&>(*image).Data().Pixels;
}

TEST(ImageAdjustTest, CropsTakeTheRectangleAndLeaveWhatLiesOutsideClear) {
  const TRasterImage sample = Sample();
  struct Case {
    TUIRectangle Rect;
    int32_t Width, Height;
    std::vector<uint32_t> Pixels;
  };
  // Rectangles are left, top, width, height. In the third case the crop starts one pixel up and
  // left of the picture, so red lands in the middle of the 3 x 3 result, at index 4, and the first
  // row and column stay clear.
  const Case cases[] = {
      {TUIRectangle::Create(0, 0, 2, 2), 2, 2, {kRed, kGreen, kBlue, kGrey}},
      {TUIRectangle::Create(1, 0, 2, 1), 2, 1, {kGreen, 0}},
      {TUIRectangle::Create(-1, -1, 3, 3), 3, 3, {0, 0, 0, 0, kRed, kGreen, 0, kBlue, kGrey}},
      {TUIRectangle::Create(0.4, 1, 1.5, 0.5), 2, 1, {kBlue, kGrey}},  // 1.5 rounds to 2, 0.5 to 0 then 1
      {TUIRectangle::Create(5, 5, 2, 2), 2, 2, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const auto cropped = sample.DrawImage(c.Rect, TImageAdjustments());
    EXPECT_EQ(cropped->GetWidth(), c.Width);
    EXPECT_EQ(cropped->GetHeight(), c.Height);
    EXPECT_EQ(PixelsOf(cropped), c.Pixels);
    EXPECT_EQ(dynamic_cast<const TRasterImage&>(*cropped).Data().DpiX, 150);
  }
  // 1e12 does not fit a 32-bit size. In the next line each side does fit, but together they ask
  // for 10,000,000,000 pixels, which is a different error.
  EXPECT_THROW(sample.DrawImage(TUIRectangle::Create(0, 0, 1e12, 1), TImageAdjustments()), ERangeError);
  EXPECT_THROW(sample.DrawImage(TUIRectangle::Create(0, 0, 100000, 100000), TImageAdjustments()), EVexiloCoreException);
}

TEST(ImageAdjustTest, PictureSettingsAdjustEveryPixel) {
  const TRasterImage sample = Sample();
  const auto whole = TUIRectangle::Create(0, 0, 2, 2);
  // The lambda returns the vector by value, so the pixels are copied before the temporary image is
  // destroyed. Returning a reference would leave it dangling.
  auto adjusted = [&](TImageAdjustments adjust) { return PixelsOf(sample.DrawImage(whole, adjust)); };
  TImageAdjustments a;
  a.AdjustColors = true;
  EXPECT_EQ(adjusted(a), (std::vector<uint32_t>{kRed, kGreen, kBlue, kGrey}));  // neutral settings
  // Every colour goes to white while alpha is left alone: the grey pixel keeps its 0x80.
  a.Brightness = 32768;
  EXPECT_EQ(adjusted(a), (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x80FFFFFF}));
  a.Brightness = 0;
  a.Contrast = 0;  // everything mid grey
  EXPECT_EQ(adjusted(a)[0], 0xFF808080u);
  a.Contrast = 65536;
  // The colour is replaced outright and the alphas are multiplied: 255 becomes 128 (0x80), and 128
  // * 128 / 255 gives 64 (0x40).
  a.Recolor = TUIColor::FromArgb(128, 10, 20, 30);
  EXPECT_EQ(adjusted(a), (std::vector<uint32_t>{0x800A141E, 0x800A141E, 0x800A141E, 0x400A141E}));

  TImageAdjustments key;
  key.TransparentColor = 0xFF0000;  // blue: red is the lowest byte
  EXPECT_EQ(adjusted(key), (std::vector<uint32_t>{kRed, kGreen, 0, kGrey}));
  // The same byte order makes this value red, so the first pixel is cleared, alpha included.
  key.TransparentColor = 0x0000FF;
  EXPECT_EQ(adjusted(key)[0], 0u);

  TImageAdjustments gamma;
  // 65536 stands for 1, so the exponent is 2: (64 / 255) squared times 255 is about 16, or 0x10.
  // Channels at 0 or 255 would not change, which is why the grey pixel is the one read.
  gamma.Gamma = 2 * 65536;  // 0x40 / 255 squared
  EXPECT_EQ(adjusted(gamma)[3], 0x80101010u);
}

TEST(ImageAdjustTest, ColourMatricesOfTheConversions) {
  const TRasterImage sample = Sample();
  // The weights are about 0.30, 0.59 and 0.11: full red gives 77 (0x4D), green 150 (0x96) and blue
  // 28 (0x1C). Grey stays as it is, and alpha is kept.
  EXPECT_EQ(PixelsOf(sample.ToGrayscale()), (std::vector<uint32_t>{0xFF4D4D4D, 0xFF969696, 0xFF1C1C1C, 0x80404040}));
  // The threshold acts on each channel, not on brightness: pure red stays red, while the grey's
  // 0x40 drops to 0 in all three channels.
  EXPECT_EQ(PixelsOf(sample.ToBlackAndWhite()), (std::vector<uint32_t>{kRed, kGreen, kBlue, 0x80000000}));
  EXPECT_EQ(PixelsOf(sample.ToMonochrome()), PixelsOf(sample.ToBlackAndWhite()));
  EXPECT_EQ(sample.ToGrayscale()->GetImageFormat(), TXlsImgType::Unknown);

  TRasterImageAttributes half;
  half.SetAlphaFactor(0.5);
  EXPECT_EQ(PixelsOf(sample.ConvertToBitmap(&half)), (std::vector<uint32_t>{0x80FF0000, 0x8000FF00, 0x800000FF, 0x40404040}));
  TRasterImageAttributes range;
  // Each channel, alpha included, runs between the two colours by its own value. Red goes from 0
  // to 255 and so stays, green is always 0, and blue runs backwards as 255 minus itself: grey 0x40
  // gives red 0x40 and blue 0xBF. Alpha is 255 at both ends, so the half-transparent pixel turns
  // opaque.
  range.SetColorRange(TUIColor::FromArgb(255, 0, 0, 255), TUIColor::FromArgb(255, 255, 0, 0));  // blue to red
  EXPECT_EQ(PixelsOf(sample.ConvertToBitmap(&range)), (std::vector<uint32_t>{0xFFFF00FF, 0xFF0000FF, 0xFF000000, 0xFF4000BF}));
  EXPECT_EQ(PixelsOf(sample.ConvertToBitmap(nullptr)), (std::vector<uint32_t>{kRed, kGreen, kBlue, kGrey}));
}

TEST(ImageAdjustTest, ScaledCopiesAreTwiceTheWholeRectangle) {
  const TRasterImage sample = Sample();
  struct Case {
    TUIRectangle Rect;
    int32_t Width, Height;
  };
  // Sides are cut to whole numbers before doubling: 2.9 x 1.2 becomes 2 x 1, then 4 x 2. A side of
  // 0.5 is cut to 0 and raised to 1 pixel. The position does not affect the size.
  for (const Case c : {Case{TUIRectangle::Create(0, 0, 2, 2), 4, 4}, Case{TUIRectangle::Create(7, 7, 2.9, 1.2), 4, 2},
                       Case{TUIRectangle::Create(0, 0, 0.5, 3), 1, 6}}) {
    const auto scaled = sample.CreateScaledCopy(c.Rect);
    EXPECT_EQ(scaled->GetWidth(), c.Width);
    EXPECT_EQ(scaled->GetHeight(), c.Height);
    EXPECT_EQ(dynamic_cast<const TRasterImage&>(*scaled).Data().DpiX, 96);
  }
  // Nothing is drawn into a copy narrower than two pixels.
  EXPECT_EQ(PixelsOf(sample.CreateScaledCopy(TUIRectangle::Create(0, 0, 0.5, 3))), std::vector<uint32_t>(6, 0));

  // Each opaque corner keeps its colour (the kernel's small overshoot aside); a plain picture stays
  // plain, transparent pixels lending it no colour.
  const auto doubled = PixelsOf(sample.CreateScaledCopy(TUIRectangle::Create(0, 0, 2, 2)));
  // Compares the four bytes one by one, allowing each to be off by up to 8.
  auto near = [](uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16, 24}) {
      if (std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)) > 8) return false;
    }
    return true;
  };
  // Indexes 0, 3 and 12 are corners of the 4 x 4 copy. The fourth, 15, comes from the
  // half-transparent grey and is not compared.
  EXPECT_TRUE(near(doubled[0], kRed)) << std::hex << doubled[0];
  EXPECT_TRUE(near(doubled[3], kGreen)) << std::hex << doubled[3];
  EXPECT_TRUE(near(doubled[12], kBlue)) << std::hex << doubled[12];
  TDecodedImage plain;
  plain.Width = 3;
  plain.Height = 2;
  // The two clear pixels hold white and black, so mixing them in without regard to alpha would
  // lighten or darken their neighbours.
  plain.Pixels = {0x00FFFFFF, 0xFF336699, 0xFF336699, 0xFF336699, 0xFF336699, 0x00000000};
  const auto scaled = PixelsOf(TRasterImage(plain).CreateScaledCopy(TUIRectangle::Create(0, 0, 7, 5)));
  // 7 x 5 doubles to 14 x 10.
  ASSERT_EQ(scaled.size(), 140u);
  for (uint32_t p : scaled) {
    if (p >> 24 != 0) {
      EXPECT_EQ(p & 0xFFFFFF, 0x336699u);
    }
  }
  // A 1 x 40 000 000 strip would need a row buffer of 40 000 000 x 80 000 000 pixels.
  EXPECT_THROW(sample.CreateScaledCopy(TUIRectangle::Create(0, 0, 40000000, 1)), EVexiloCoreException);
}

TEST(ImageAdjustTest, NewBitmapsHaveAtLeastOnePixelAndAreCapped) {
  RegisterFreeTypeGraphicsFactory();
  // Zero and negative sides are both raised to 1.
  const auto bitmap = GetGraphicsFactory().CreateBitmap(0, -3, 96, 96, ImageColorDepth::Argb32);
  EXPECT_EQ(bitmap->GetWidth(), 1);
  EXPECT_EQ(bitmap->GetHeight(), 1);
  EXPECT_EQ(PixelsOf(bitmap), std::vector<uint32_t>{0});
  EXPECT_TRUE(GetGraphicsFactory().CreateBitmap(3, 2, 96, 96, ImageColorDepth::Indexed8)->IsIndexed8Bit());
  try {
    // The message checked below names the height first, so 200000 wide by 100000 high reads
    // "100000 x 200000".
    GetGraphicsFactory().CreateBitmap(200000, 100000, 96, 96, ImageColorDepth::Rgb24);
    ADD_FAILURE();
  } catch (const EVexiloCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), 42);
    EXPECT_EQ(e.Message(),
              u"Error trying to create an empty image of dimensions 100000 x 200000 and PixelFormat \"137224\". "
              u"Probably out of memory.");
  }
  FreeGraphicsFactory();
}

}  // namespace
}  // namespace Vexilo
