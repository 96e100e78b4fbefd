/*
 * Converts between RGB bytes and HSL components, keeping both in one value: FromUIColor copies the
 * source bytes, while Create derives them from the components.
 */
#include "Core/colors/HSLColor.h"

#include "Core/colors/ColorMath.h"
#include "Core/text/Hashing.h"
#include "Core/text/NumberHelpers.h"

namespace Vexilo {

THSLColor THSLColor::FromUIColor(TUIColor color) {
  const THslValues hsl = RgbToHsl(color.R(), color.G(), color.B());
  return THSLColor{hsl.Hue, hsl.Saturation, hsl.Luminance, color.R(), color.G(), color.B()};
}

THSLColor THSLColor::Create(double hue, double saturation, double luminance) {
  THSLColor c;
  c.Hue = NormalizeHue(hue);
  c.Saturation = ClampUnit(saturation);
  c.Luminance = ClampUnit(luminance);
  // Runs on the limited components so that bytes and components agree: hue 370 is stored and
  // converted as 10.
  HslToRgb(c.Hue, c.Saturation, c.Luminance, c.R, c.G, c.B);
  return c;
}

int THSLColor::CompareTo(const THSLColor& other) const {
  if (int c = CompareDouble(Hue, other.Hue)) return c;
  if (int c = CompareDouble(Saturation, other.Saturation)) return c;
  return CompareDouble(Luminance, other.Luminance);
}

int32_t HashVec3(double x, double y, double z) {
  return CombineHashCodes({HashDouble(x), HashDouble(y), HashDouble(z)});
}

}  // namespace Vexilo
