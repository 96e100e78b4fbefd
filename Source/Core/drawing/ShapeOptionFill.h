#pragma once
// A colour option of a shape's property table as the solid fill it stands for. The option's value
// names a system colour when bit 0x08000000 is set (its low byte less 56 is the Windows system
// colour index), else it is a colour with red in the low byte, then green, then blue.

#include <cstdint>

#include "Core/colors/SystemColors.h"
#include "Core/drawing/FillStyle.h"

namespace Vexilo {

class TShapeOptionList;

// The option read with the default; an absent option (-1) gives no fill, and so does a system
// colour the engine does not know when fallback is 0 (otherwise the fallback system colour).
IFillStyle ShapeOptionToSolidFill(const TShapeOptionList& options, int32_t option, TSystemColor fallback,
                                  int64_t defaultValue);

}  // namespace Vexilo
