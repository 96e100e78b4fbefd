/*
 * Converts between sRGB bytes and linear-light doubles, each channel on its own, and compares and
 * hashes the linear values.
 */
#include "Core/colors/ScRGBColor.h"

#include "Core/colors/ColorMath.h"
#include "Core/colors/HSLColor.h"
#include "Core/text/Hashing.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

// Alpha and Extra are not read, so a translucent colour converts like its opaque one, and the
// empty colour like white.
TScRGBColor TScRGBColor::FromUIColor(TUIColor color) {
  return {SrgbToLinear(color.RedFraction()), SrgbToLinear(color.GreenFraction()),
          SrgbToLinear(color.BlueFraction())};
}

uint8_t TScRGBColor::RedByte() const { return LinearFractionToByte(LinearToSrgb(Red)); }
uint8_t TScRGBColor::GreenByte() const { return LinearFractionToByte(LinearToSrgb(Green)); }
uint8_t TScRGBColor::BlueByte() const { return LinearFractionToByte(LinearToSrgb(Blue)); }

TUIColor TScRGBColor::ToUIColor() const {
  return TUIColor::FromRgb(RedByte(), GreenByte(), BlueByte());
}

// The first channel that differs decides; a later one counts only when those before it compare as
// 0.
int TScRGBColor::CompareTo(const TScRGBColor& other) const {
  if (int c = CompareDouble(Red, other.Red)) return c;
  if (int c = CompareDouble(Green, other.Green)) return c;
  return CompareDouble(Blue, other.Blue);
}

int32_t TScRGBColor::GetHashCode() const { return HashVec3(Red, Green, Blue); }

}  // namespace Vexilo
