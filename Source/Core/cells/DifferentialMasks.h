#pragma once
// What a differential format (conditional formats, table styles) sets of a font and of borders, and
// the inner borders of a table style's format. Binary DXF records and the Open XML styles part
// share these.

#include <cstdint>

#include "Core/cells/VxlBorders.h"

namespace Vexilo {

// Which properties a differential format's font sets. Inactive: a whole font, every property.
struct TVxlApplyFont {
  bool Active = false;
  bool Name = false;
  bool Size = false;
  bool Color = false;
  uint16_t Style = 0;  // the font style bits the format sets
  bool Underline = false;
  bool Family = false;
  bool CharSet = false;
  bool Scheme = false;
  bool operator==(const TVxlApplyFont&) const = default;
};

// Which sides of a differential format's border are set.
struct TBorderApplyMask {
  bool Active = false;
  bool Left = false, Right = false, Top = false, Bottom = false, Diagonal = false;
  bool DiagonalDirection = false;
};

// The inner borders of a differential format (tables and ranges), each with its set flag.
struct TVxlOutsideBorders {
  TVxlOneBorder Horizontal;
  TVxlOneBorder Vertical;
  bool HorizontalSet = false;
  bool VerticalSet = false;
};

}  // namespace Vexilo
