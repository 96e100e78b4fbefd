/*
 * Converts colours between 8-bit RGB, HSL and Lab, and clamps, tints and compares their
 * components. Channels are divided by 255 on the way in and return to bytes through
 * FractionToByteClamped, so a result slightly outside 0..1 cannot wrap. Hues are in degrees;
 * saturation and luminance are fractions. The functions share no state.
 */
#include "Core/colors/ColorMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Core/text/NumberHelpers.h"

namespace Vexilo {

namespace {
// Twice the smallest positive subnormal: in effect "the two values are equal".
constexpr double kTiny = 9.88131291682494e-324;
}  // namespace

double ClampUnit(double x) {
  if (!(x >= 0)) return 0;  // also NaN
  return x > 1 ? 1 : x;
}

double ClampUnitUpper(double x) { return ClampUnit(x); }

double ClampSigned(double x) {
  if (!(x >= -1)) return -1;
  return x > 1 ? 1 : x;
}

double NormalizeHue(double hue) {
  if (!std::isfinite(hue)) return 0;
  // Adds whole turns: -30 needs one and becomes 330.
  if (hue < 0) hue += 360 * std::ceil(-hue / 360);
  double turns = hue / 360;
  double result = 360 * (turns - std::floor(turns));
  return result >= 360 ? 0 : result;
}

uint8_t FractionToByteClamped(double x) { return uint8_t(RoundBanker(ClampUnit(x) * 255)); }

uint8_t LinearFractionToByte(double x) { return FractionToByteClamped(x); }

double SrgbToLinear(double x) {
  x = ClampUnit(x);
  return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

double LinearToSrgb(double x) {
  x = ClampUnit(x);
  return x <= 0.0031308 ? x * 12.92 : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
}

THslValues RgbToHsl(uint8_t red, uint8_t green, uint8_t blue) {
  const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
  const double max = std::max({r, g, b}), min = std::min({r, g, b});
  THslValues hsl;
  hsl.Luminance = (max + min) / 2;
  const double d = max - min;
  // Greys keep hue and saturation 0, which also avoids dividing by a zero d below.
  if (d <= kTiny) return hsl;
  hsl.Saturation = hsl.Luminance >= 0.5 ? d / (2 - max - min) : d / (max + min);
  if (max == r) {
    // The added 360 keeps the hue positive when blue exceeds green: magenta gives -60 + 360 = 300.
    // Pure red gives 360, which the next step takes back to 0.
    double x = (g - b) * 60 / d + 360;
    hsl.Hue = x - 360 * std::floor(x / 360);
  } else if (max == g) {
    hsl.Hue = (b - r) * 60 / d + 120;
  } else {
    hsl.Hue = (r - g) * 60 / d + 240;
  }
  return hsl;
}

void HslToRgb(double hue, double saturation, double luminance, uint8_t& red, uint8_t& green,
              uint8_t& blue) {
  const double l = luminance, s = saturation;
  // q and p are the highest and lowest channel values; saturation 0 makes both equal l, a grey.
  const double q = l >= 0.5 ? l + s - l * s : l * (1 + s);
  const double p = 2 * l - q;
  const double h = hue / 360;
  auto channel = [p, q](double t) {
    // For hues in 0..360 the shift of a third leaves 0..1 by less than one turn, so one correction
    // is enough.
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * 6 * (2.0 / 3 - t);
    return p;
  };
  red = FractionToByteClamped(channel(h + 1.0 / 3));
  green = FractionToByteClamped(channel(h));
  blue = FractionToByteClamped(channel(h - 1.0 / 3));
}

TLabValues RgbToLab(uint8_t red, uint8_t green, uint8_t blue) {
  const double r = SrgbToLinear(red / 255.0), g = SrgbToLinear(green / 255.0),
               b = SrgbToLinear(blue / 255.0);
  const double x = 0.412453 * r + 0.357580 * g + 0.180423 * b;
  const double y = 0.212671 * r + 0.715160 * g + 0.072169 * b;
  const double z = 0.019334 * r + 0.119193 * g + 0.950227 * b;
  auto pivot = [](double t) { return t <= 0.008856 ? 7.787 * t + 16.0 / 116 : std::cbrt(t); };
  TLabValues lab;
  lab.L = 116 * pivot(y) - 16;
  // The divisors bring white close to 1 on both axes, so greys get A and B near 0.
  lab.A = 500 * (pivot(x / 0.9505) - pivot(y));
  lab.B = 200 * (pivot(y) - pivot(z / 1.089));
  return lab;
}

double ApplyTintToLuminance(double luminance, double tint) {
  luminance = ClampUnit(luminance);
  tint = ClampSigned(tint);
  // Luminance 0.4 becomes 0.7 with tint 0.5 and 0.2 with tint -0.5.
  return tint >= 0 ? luminance + tint * (1 - luminance) : luminance * (1 + tint);
}

double TintFromLuminances(double baseLum, double targetLum) {
  baseLum = ClampUnit(baseLum);
  targetLum = ClampUnit(targetLum);
  if (baseLum == targetLum) return 0;
  if (targetLum > baseLum) {
    // Solves the lightening formula for the tint: 0.4 to 0.7 gives 0.3 / 0.6 = 0.5.
    return std::fabs(1 - baseLum) < kTiny ? 0 : (targetLum - baseLum) / (1 - baseLum);
  }
  return std::fabs(baseLum) < kTiny ? 0 : targetLum / baseLum - 1;
}

double ColorDifference(double hueA, double saturationA, double hueB, double saturationB) {
  const double delta = std::fabs(hueA - hueB) * std::numbers::pi / 180;
  // The small power lifts low saturations (0.01 becomes about 0.63), so hue still counts for pale
  // colours.
  const double sA = std::pow(saturationA, 0.1);
  const double sB = std::pow(saturationB, 0.1);
  const double across = sB * std::sin(delta);
  const double along = sA - sB * std::cos(delta);
  // Hues 350 and 10 need no wrapping: the squared sine and the cosine are the same for 340 and 20
  // degrees.
  return 100 * across * across + 32 * along * along;
}

}  // namespace Vexilo
