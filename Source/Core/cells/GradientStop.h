#pragma once
// One colour stop of a gradient fill: a position from 0 to 1 along the gradient and its colour.

#include <cstdint>
#include <vector>

#include "Core/colors/ExcelColor.h"

namespace Vexilo {

struct TGradientStop {
  double Position = 0;
  TExcelColor Color;

  // Raises VxlErr 5 naming "Position" for a position outside 0..1 or NaN.
  static TGradientStop Create(const TExcelColor& color, double position);
  void SetPosition(double position);
  // Positions with the engine's double tolerance, then the colours.
  int CompareTo(const TGradientStop& other) const;
  bool operator==(const TGradientStop& other) const { return CompareTo(other) == 0; }
  bool Equals(const TGradientStop& other) const { return *this == other; }
  // Agrees with ==: the position, compared with a tolerance, is not hashed.
  int32_t GetHashCode() const;
  void Clear() { *this = TGradientStop(); }
};

using TGradientStops = std::vector<TGradientStop>;

// Copies of the stops 0..highIndex.
TGradientStops CopyGradientStops(const TGradientStops& stops, int32_t highIndex);

}  // namespace Vexilo
