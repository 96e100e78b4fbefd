#pragma once
// The preset geometry names of the Office Drawing shape types, both ways. Types up to 202 are the
// binary drawing records' own; 1000 and above number the presets that only DrawingML has.

#include <cstdint>
#include <string>
#include <string_view>

namespace Vexilo {

// The preset name of a shape type; empty when the type has none (8, 1005, ...).
std::u16string_view ShapeTypeName(int32_t shapeType);
// The shape type of a preset name, 0 when unknown. "rightArrow", which types 13 and 1021 both
// carry, gives 1021.
int32_t ShapeTypeFromPresetName(std::u16string_view name);
// The block arrows (13, 14, 66 to 70, 93, 94 and 1021), whose head may be longer than the shape.
bool IsBlockArrowShapeType(int32_t shapeType);

}  // namespace Vexilo
