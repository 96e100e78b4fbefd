#pragma once
// A colour in CIE L*a*b*, used to find the nearest palette entry.

#include <cstdint>

#include "Core/colors/UIColor.h"

namespace Vexilo {

struct TLabColor {
  double L = 0;
  double A = 0;
  double B = 0;
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;

  static TLabColor FromUIColor(TUIColor color);
  static TLabColor FromColor(TUIColor color) { return FromUIColor(color); }
  // Squared distance in which a and b components on different sides of 0 (or at 0) weigh 100000
  // times more, so that the nearest palette entry keeps the colour's hue direction.
  double DistanceSquared(const TLabColor& other) const;
};

}  // namespace Vexilo
