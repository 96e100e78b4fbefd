#pragma once
// Numeric helpers shared by the colour types: clamping, hue normalisation, the sRGB transfer curve,
// and the RGB <-> HSL and RGB -> Lab conversions with the rounding that decides saved palette indexes
// and tints.

#include <cstdint>

namespace Vexilo {

// Below 0 or NaN -> 0, above 1 -> 1.
double ClampUnit(double x);
double ClampUnitUpper(double x);
// Below -1 or NaN -> -1, above 1 -> 1.
double ClampSigned(double x);
// Any hue into [0, 360).
double NormalizeHue(double hue);
// Clamp to 0..1, then round x * 255 half to even.
uint8_t FractionToByteClamped(double x);
uint8_t LinearFractionToByte(double x);

double SrgbToLinear(double x);
double LinearToSrgb(double x);

struct THslValues {
  double Hue = 0;
  double Saturation = 0;
  double Luminance = 0;
};
THslValues RgbToHsl(uint8_t red, uint8_t green, uint8_t blue);
void HslToRgb(double hue, double saturation, double luminance, uint8_t& red, uint8_t& green,
              uint8_t& blue);

struct TLabValues {
  double L = 0;
  double A = 0;
  double B = 0;
};
TLabValues RgbToLab(uint8_t red, uint8_t green, uint8_t blue);

// Positive tints lighten towards white, negative ones darken towards black.
double ApplyTintToLuminance(double luminance, double tint);
// The tint that ApplyTintToLuminance needs to turn baseLum into targetLum.
double TintFromLuminances(double baseLum, double targetLum);
// Hue/saturation distance used by the nearest-theme-colour search; A is the candidate.
double ColorDifference(double hueA, double saturationA, double hueB, double saturationB);

}  // namespace Vexilo
