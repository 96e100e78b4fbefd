/*
 * Checks the conversions between packed ARGB, Windows colour values, HSL, scRGB and Lab, and the
 * tint and colour-difference arithmetic. Expected values are mostly exact, so a change in rounding
 * or range limiting shows up at once.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Core/colors/ColorMath.h"
#include "Core/colors/HSLColor.h"
#include "Core/colors/LabColor.h"
#include "Core/colors/ScRGBColor.h"
#include "Core/colors/UIColor.h"

using namespace Vexilo;

TEST(UIColor, EmptyIsNotWhiteAndWindowsValuesSwapRedAndBlue) {
  EXPECT_TRUE(TUIColor::FromVclColor(0x1FFFFFFF).IsEmpty());
  // The empty colour has its own marker value in the Windows form, so it survives the trip in both
  // directions and is not confused with white.
  EXPECT_EQ(TUIColor::Empty().ToVclColor(), 0x1FFFFFFFu);
  EXPECT_EQ(TUIColor::Create(0xFFFF0000).ToVclColor(), 0x000000FFu);
  EXPECT_EQ(TUIColor::FromVclColor(0x000000FF).Argb, 0xFFFF0000u);
  EXPECT_NE(TUIColor::Empty(), TUIColor::Create(0xFFFFFFFF));
  // The top byte is cleared as well as red and blue being swapped.
  EXPECT_EQ(SwapRedBlue(0xFF123456), 0x00563412u);
  // A Windows system colour value resolves to the default scheme (5 = window, white).
  EXPECT_EQ(TUIColor::FromVclColor(0xFF000005).Argb, 0xFFFFFFFFu);
  // Only the low byte of a channel is kept: 257 becomes 1 rather than being limited to 255.
  EXPECT_EQ(TUIColor::FromArgb(256 + 1, 2, 3, 4).Argb, 0x01020304u);
  // The value passes through a signed 32-bit integer, so a set top bit makes the result negative.
  EXPECT_EQ(TUIColor::Create(0x80000000).ToInt64(), int64_t(int32_t(0x80000000)));
}

TEST(ColorSpaces, RgbToHslMatchesKnownColours) {
  struct Case { uint8_t r, g, b; double hue, sat, lum; };
  const Case cases[] = {
      {255, 0, 0, 0, 1, 0.5},
      {0, 0, 255, 240, 1, 0.5},
      {128, 128, 128, 0, 0, 128 / 255.0},
      {255, 0, 255, 300, 1, 0.5},  // red and blue share the maximum: red wins
  };
  for (const Case& c : cases) {
    const THslValues hsl = RgbToHsl(c.r, c.g, c.b);
    EXPECT_DOUBLE_EQ(hsl.Hue, c.hue) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_DOUBLE_EQ(hsl.Saturation, c.sat);
    EXPECT_DOUBLE_EQ(hsl.Luminance, c.lum);
  }
}

TEST(ColorSpaces, HslCreateNormalisesAndRoundsHalfToEven) {
  // The hue wraps, -30 to 330, while the saturation is limited, 2 to 1.
  const THSLColor c = THSLColor::Create(-30, 2, 0.5);
  EXPECT_DOUBLE_EQ(c.Hue, 330);
  EXPECT_DOUBLE_EQ(c.Saturation, 1);
  EXPECT_DOUBLE_EQ(THSLColor::Create(360, 0.5, 0.5).Hue, 0);
  EXPECT_DOUBLE_EQ(THSLColor::Create(std::nan(""), 0.5, 0.5).Hue, 0);
  // Grey of luminance 0.5: every channel is 127.5, which rounds to the even 128.
  const THSLColor grey = THSLColor::Create(0, 0, 0.5);
  EXPECT_EQ(grey.R, 128);
  EXPECT_EQ(FractionToByteClamped(126.5 / 255), 126);
  EXPECT_EQ(FractionToByteClamped(-3), 0);
  EXPECT_EQ(FractionToByteClamped(7), 255);
  // Round trip through HSL is exact thanks to the kept bytes.
  EXPECT_EQ(THSLColor::FromUIColor(TUIColor::FromRgb(12, 200, 99)).ToUIColor().Argb, 0xFF0CC863u);
}

TEST(ColorSpaces, SrgbTransferAndScRgbRoundTrip) {
  // 0.04045 is the end of the straight part of the sRGB curve, where the value is simply divided
  // by 12.92.
  EXPECT_DOUBLE_EQ(SrgbToLinear(0.04045), 0.04045 / 12.92);
  EXPECT_NEAR(LinearToSrgb(1), 1, 1e-15);
  EXPECT_DOUBLE_EQ(SrgbToLinear(-1), 0);
  for (uint8_t v : {0, 1, 10, 127, 128, 200, 255}) {
    const TUIColor c = TUIColor::FromRgb(v, uint8_t(255 - v), v);
    EXPECT_EQ(TScRGBColor::FromUIColor(c).ToUIColor(), c) << int(v);
  }
  // The mask leaves red and green only: 2 is limited to 255 and -1 to 0.
  EXPECT_EQ(TScRGBColor::Create(2, -1, 0.5).ToUIColor().Argb & 0xFFFF00, 0xFF0000u);
}

TEST(ColorSpaces, LabDistanceWeighsOppositeSignsHeavily) {
  TLabColor a, b;
  a.L = b.L = 50;
  a.A = 1;
  b.A = -1;
  a.B = b.B = 5;
  // The A values 1 and -1 differ by 2, squared 4, and opposite signs multiply that by 100000. Zero
  // against 1 is weighted too, but 1 against 3 gives a plain 4.
  EXPECT_DOUBLE_EQ(a.DistanceSquared(b), 100000 * 4);
  b.A = 0;
  EXPECT_DOUBLE_EQ(a.DistanceSquared(b), 100000 * 1);
  b.A = 3;
  EXPECT_DOUBLE_EQ(a.DistanceSquared(b), 4);
  const TLabColor white = TLabColor::FromColor(TUIColor::FromRgb(255, 255, 255));
  EXPECT_NEAR(white.L, 100, 0.01);
}

TEST(ColorSpaces, TintFromLuminancesInvertsApplyTint) {
  struct Case { double base, target, tint; };
  // Lightening covers a share of the way to 1: from 0.5 to 0.75 is half of it. Darkening scales
  // down: 0.25 / 0.5 - 1 is -0.5. Base 1 with target 1 must give 0 without dividing by the zero
  // distance left.
  const Case cases[] = {{0.5, 0.75, 0.5}, {0.5, 0.25, -0.5}, {1, 1, 0}, {1, 0.5, -0.5}, {0, 0.5, 0.5}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(TintFromLuminances(c.base, c.target), c.tint) << c.base << " " << c.target;
    EXPECT_DOUBLE_EQ(ApplyTintToLuminance(c.base, c.tint), c.target);
  }
  EXPECT_DOUBLE_EQ(ApplyTintToLuminance(0.5, 5), 1);  // tint limited to 1
}

TEST(ColorSpaces, ColorDifferenceIgnoresLuminanceAndGrowsWithHue) {
  EXPECT_DOUBLE_EQ(ColorDifference(120, 1, 120, 1), 0);
  EXPECT_LT(ColorDifference(120, 1, 130, 1), ColorDifference(120, 1, 180, 1));
  EXPECT_NEAR(ColorDifference(0, 1, 90, 1), 100 + 32, 1e-9);
}
