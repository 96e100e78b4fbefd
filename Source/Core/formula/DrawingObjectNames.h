#pragma once
// The names a drawing object is known by when a file gives it none: its OBJ type's name ("Picture",
// "Rectangle"), or for an Office Drawing shape (OBJ type 30) the name of its shape type
// ("IsocelesTriangle"). The preset geometry names of the shape types ("triangle") are another table
// (Core/drawing/ShapeTypeNames.h); these live in a namespace of their own.

#include <cstdint>
#include <string_view>

namespace Vexilo::ObjectNames {

// The name of an OBJ type (-1 "Undefined"); empty for a type without one.
std::u16string_view ObjectTypeName(int32_t objectType);
// The name of an Office Drawing shape type (0..202, 1000..1047, 4095); empty for one without.
std::u16string_view ShapeTypeName(int32_t shapeType);

}  // namespace Vexilo::ObjectNames
