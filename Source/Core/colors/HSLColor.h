#pragma once
// A colour as hue (degrees, 0 <= hue < 360), saturation and luminance (0..1). The RGB bytes it
// stands for are kept, so converting back is exact.

#include <cstdint>

#include "Core/colors/UIColor.h"

namespace Vexilo {

struct THSLColor {
  double Hue = 0;
  double Saturation = 0;
  double Luminance = 0;
  uint8_t R = 0;
  uint8_t G = 0;
  uint8_t B = 0;

  // Alpha is not kept.
  static THSLColor FromUIColor(TUIColor color);
  static THSLColor FromColor(TUIColor color) { return FromUIColor(color); }
  // Normalises the hue and limits saturation and luminance to 0..1.
  static THSLColor Create(double hue, double saturation, double luminance);
  TUIColor ToUIColor() const { return TUIColor::FromRgb(R, G, B); }
  // Hue, then saturation, then luminance, each with the engine's double tolerance.
  int CompareTo(const THSLColor& other) const;
};

// Hash of three doubles (HSL or scRGB components).
int32_t HashVec3(double x, double y, double z);

}  // namespace Vexilo
