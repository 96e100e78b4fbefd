/*
 * Converts RGB colours to L*a*b* and measures how far apart two of them are.
 */
#include "Core/colors/LabColor.h"

#include "Core/colors/ColorMath.h"

namespace Vexilo {

TLabColor TLabColor::FromUIColor(TUIColor color) {
  const TLabValues lab = RgbToLab(color.R(), color.G(), color.B());
  return TLabColor{lab.L, lab.A, lab.B, color.R(), color.G(), color.B()};
}

double TLabColor::DistanceSquared(const TLabColor& other) const {
  // A values 5 and -5 add 100000 * 100; 5 and 15 add only 100.
  const double wa = A * other.A > 0 ? 1 : 100000;
  const double wb = B * other.B > 0 ? 1 : 100000;
  const double dl = other.L - L, da = other.A - A, db = other.B - B;
  return dl * dl + wa * da * da + wb * db * db;
}

}  // namespace Vexilo
