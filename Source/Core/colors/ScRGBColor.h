#pragma once
// A colour in linear light: red, green and blue as doubles, 0..1 when made from a colour.

#include <cstdint>

#include "Core/colors/UIColor.h"

namespace Vexilo {

struct TScRGBColor {
  double Red = 0;
  double Green = 0;
  double Blue = 0;

  static TScRGBColor FromUIColor(TUIColor color);
  static TScRGBColor FromColor(TUIColor color) { return FromUIColor(color); }
  static TScRGBColor Create(double red, double green, double blue) { return {red, green, blue}; }
  uint8_t RedByte() const;
  uint8_t GreenByte() const;
  uint8_t BlueByte() const;
  // Opaque colour of the three bytes.
  TUIColor ToUIColor() const;
  // Red, then green, then blue, each with the engine's double tolerance.
  int CompareTo(const TScRGBColor& other) const;
  int32_t GetHashCode() const;
};

}  // namespace Vexilo
